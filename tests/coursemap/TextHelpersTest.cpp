/*
 * Table tests for two text helpers: SplitStr, which appends to a list the pieces of a string cut
 * at each separator character, and SafeStrToFloat, which reads a long double from text and gives 0
 * for every text the tables treat as not a number. The splitting rows cover empty pieces, zero
 * bytes and non-ASCII bytes. The number rows cover accepted and rejected forms, rounding to the
 * nearest extended value, overflow to infinity, underflow to zero, and texts millions of
 * characters long.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "coursemap/NumberText.h"
#include "coursemap/SplitText.h"

TEST(SplitStr, KSeparatorsGiveKPlusOnePieces) {
    struct Row {
        std::string text;
        char separator;
        std::vector<std::string> pieces;
    };
    // Each separator ends one piece and starts the next, so ",,a,," with four commas gives five
    // pieces, and the empty string gives one empty piece rather than none. The separator is a
    // single char, so "139.7;35.6" stays whole when cut at ','.
    const Row rows[] = {
        {"", ',', {""}},
        {"a", ',', {"a"}},
        {"a,b", ',', {"a", "b"}},
        {"a,b,", ',', {"a", "b", ""}},
        {",", ',', {"", ""}},
        {",,a,,", ',', {"", "", "a", "", ""}},
        {"139.7, 35.6,0", ',', {"139.7", " 35.6", "0"}},
        {"139.7;35.6", ',', {"139.7;35.6"}},
        {"139.7;35.6", ';', {"139.7", "35.6"}},
        {std::string("a\0b,c", 5), ',', {std::string("a\0b", 3), "c"}},
        {"\xE6\x97\xA5,\xFF", ',', {"\xE6\x97\xA5", "\xFF"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        std::vector<std::string> list;
        // The list starts empty here, so the comparison sees only the pieces of this text.
        SplitStr(list, r.text, r.separator);
        EXPECT_EQ(list, r.pieces);
    }
}

// SplitStr adds to the end of the list without clearing it first.
TEST(SplitStr, AppendsToWhatTheListHeld) {
    std::vector<std::string> list{"kept"};
    SplitStr(list, "x,y", ',');
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "x", "y"}));
}

TEST(SafeStrToFloat, NumbersAndNonNumbers) {
    struct Row {
        std::string text;
        long double value;
    };
    // Spaces around a number are accepted but tabs are not. Text after the number rejects the
    // whole text, so "12abc" gives 0 rather than 12. Hex, inf, nan and an embedded zero byte are
    // also rejected.
    const Row rows[] = {
        // numbers
        {"0", 0.0L},
        {"35.65002", 35.65002L},
        {"139.70001", 139.70001L},
        {"-33.5", -33.5L},
        {"+12", 12.0L},
        {"  35.6", 35.6L},
        {"35.6   ", 35.6L},
        {" -0.25 ", -0.25L},
        {".5", 0.5L},
        {"5.", 5.0L},
        {"1e3", 1000.0L},
        {"1E3", 1000.0L},
        {"2.5e-2", 0.025L},
        {"2.5E+2", 250.0L},
        {"-1.5e1", -15.0L},
        {"000123.4500", 123.45L},
        {"0.000001", 0.000001L},
        {"12345678901234567890123", 12345678901234567890123.0L},
        {"1e-30", 1e-30L},
        {"1e40", 1e40L},
        // conversion errors
        {"", 0.0L},
        {" ", 0.0L},
        {"-", 0.0L},
        {"+", 0.0L},
        {".", 0.0L},
        {"-.", 0.0L},
        {"e5", 0.0L},
        {"1e", 0.0L},
        {"1e+", 0.0L},
        {"abc", 0.0L},
        {"12abc", 0.0L},
        {"35,6", 0.0L},
        {"1.2.3", 0.0L},
        {"1 2", 0.0L},
        {"\t35.6", 0.0L},
        {"35.6\t", 0.0L},
        {"- 5", 0.0L},
        {"--5", 0.0L},
        {"+-5", 0.0L},
        {"0x1A", 0.0L},
        {"inf", 0.0L},
        {"nan", 0.0L},
        {"1e5e5", 0.0L},
        {"1.5e2.5", 0.0L},
        {std::string("35\0", 3), 0.0L},
        {"\xEF\xBC\x93\xEF\xBC\x95", 0.0L},  // full-width digits are letters here
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("text: [" + r.text + "]");
        EXPECT_EQ(SafeStrToFloat(r.text), r.value);
    }
}

TEST(SafeStrToFloat, EveryFormOfANumberGivesTheNearestValue) {
    // Short forms take the exact integer path, long ones the general conversion; each lands on the
    // extended value nearest to the number, as the compiler's own literal does.
    struct Row {
        long double value;
        std::vector<std::string> forms;
    };
    // "-0." followed by 49 zeros and "25" is -25e-51, and the exponent 47 brings it to -25e-4 =
    // -2.5e-3. Likewise 3565002000000000000000000e-23 is 3565002e-5 = 35.65002.
    const Row rows[] = {
        {139.7L, {"139.7", "139.70000000000000000000000000000", "1397e-1", "0.1397e3"}},
        {35.65002L, {"35.65002", "3565002000000000000000000e-23", "0.0000003565002E8"}},
        {0.1L, {"0.1", "0.1000000000000000000000000000000000000000000000000", ".1e0"}},
        {-2.5e-3L, {"-2.5e-3", "-0." + std::string(49, '0') + "25e47", "-0.0025"}},
        {0.0012L, {"0.0012", "12e-4", "0.00120000000000000000000000000"}},
        {-0.00000375L, {"-0.00000375", "-375e-8", "-0.000003750000000000000000000000000000"}},
        {1e30L, {"1e30", "1000000000000000000000000000000", "0.000001e36"}},
    };
    for (const Row& r : rows) {
        for (const std::string& form : r.forms) {
            SCOPED_TRACE(form);
            EXPECT_EQ(SafeStrToFloat(form), r.value);
        }
    }
}

// Out-of-range exponents give a signed infinity or a signed zero, and signbit checks that
// "-1e-99999" keeps its minus. A zero mantissa gives 0 even with a huge exponent, and 1e4000 and
// 1e-4000 must equal the compiler's own literals.
TEST(SafeStrToFloat, HugeAndTinyExponentsGiveInfinityOrZero) {
    constexpr long double inf = std::numeric_limits<long double>::infinity();
    struct Row {
        std::string text;
        long double value;
    };
    const Row rows[] = {
        {"1e99999", inf},
        {"-1e99999", -inf},
        {"1e5000", inf},
        {"1e999999999999999999999999999999", inf},
        {"0.0000001e99999", inf},
        {"1e-99999", 0.0L},
        {"-1e-99999", -0.0L},
        {"1e-999999999999999999999999999999", 0.0L},
        {"123456789012345678901234567890e-99999", 0.0L},
        {"0e99999", 0.0L},
        {"1e4000", 1e4000L},
        {"1e-4000", 1e-4000L},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const long double v = SafeStrToFloat(r.text);
        EXPECT_EQ(v, r.value);
        EXPECT_EQ(std::signbit(v), std::signbit(r.value));
    }
    // "1" and 6000 zeros is 1e6000, so it gives infinity; "0." with 6000 zeros and then "1" is
    // 1e-6001, so it gives zero.
    EXPECT_EQ(SafeStrToFloat("1" + std::string(6000, '0')), inf);
    EXPECT_EQ(SafeStrToFloat("0." + std::string(6000, '0') + "1"), 0.0L);
}

TEST(SafeStrToFloat, VeryLongNumbersAreReadInFull) {
    // Ten million digits: the value is 7.77...e9999999, beyond the range.
    EXPECT_EQ(SafeStrToFloat(std::string(10'000'000, '7')),
              std::numeric_limits<long double>::infinity());
    // 5,000,000 zeros after the point put the 5 at 5e-5000001, and the exponent 5000001 scales it
    // back to exactly 5.
    std::string text = "0." + std::string(5'000'000, '0') + "5e5000001";
    EXPECT_EQ(SafeStrToFloat(text), 5.0L);
    // The exponent now ends in a letter, so the whole text is rejected and gives 0.
    text.back() = 'x';
    EXPECT_EQ(SafeStrToFloat(text), 0.0L);
}
