#include "coursemap/NumberText.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace {

constexpr char Space = ' ';
constexpr char DecimalPoint = '.';

// Exponent digits beyond this only push a number further past the extended range; capping them
// keeps the sums below from overflowing however long the digit string is.
constexpr long long ExponentCap = 1'000'000'000'000LL;

// Up to 19 significant digits fit a 64-bit integer exactly.
constexpr int FastPathDigits = 19;
// Powers of ten up to 10^27 are exact in a 64-bit significand (5^27 < 2^64).
constexpr int FastPathMaxPower = 27;

constexpr std::array<long double, FastPathMaxPower + 1> PowersOfTen = [] {
    std::array<long double, FastPathMaxPower + 1> p{};
    long double v = 1;
    for (long double& e : p) {
        e = v;
        v *= 10;
    }
    return p;
}();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What the scanner learnt about a well-formed number.
struct TScan {
    bool Negative = false;
    std::string_view Unsigned;   // the number without sign and surrounding spaces
    std::uint64_t Mantissa = 0;  // the first significant digits as an integer
    int MantissaDigits = 0;      // significant digits taken into Mantissa
    bool Truncated = false;      // more significant digits followed than Mantissa holds
    long long Power = 0;         // the value is Mantissa * 10^Power (when not truncated)
    long long Magnitude = 0;     // decimal exponent of the leading significant digit
};

// Checks the grammar and gathers the digits in one pass; false for anything that is not a number.
bool Scan(std::string_view text, TScan& scan) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == Space) ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        scan.Negative = text[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    long long intDigits = 0;     // digits before the point, leading zeros excluded
    long long leadingZeros = 0;  // zeros after the point before the first significant digit
    long long droppedInt = 0;    // significant integer digits that did not fit Mantissa
    long long fracTaken = 0;     // fraction digits taken into Mantissa
    bool anyDigit = false;
    bool significant = false;
    auto take = [&](char c, bool fraction) {
        anyDigit = true;
        if (!significant && c == '0') {
            if (fraction) ++leadingZeros;
            return;
        }
        significant = true;
        if (!fraction) ++intDigits;
        if (scan.MantissaDigits < FastPathDigits) {
            scan.Mantissa = scan.Mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            ++scan.MantissaDigits;
            if (fraction) ++fracTaken;
        } else {
            if (c != '0') scan.Truncated = true;
            if (!fraction) ++droppedInt;
        }
    };
    while (i < n && IsDigit(text[i])) take(text[i++], false);
    if (i < n && text[i] == DecimalPoint) {
        ++i;
        while (i < n && IsDigit(text[i])) take(text[i++], true);
    }
    if (!anyDigit) return false;
    long long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        if (i >= n || !IsDigit(text[i])) return false;
        while (i < n && IsDigit(text[i])) {
            if (exponent < ExponentCap) exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (negativeExponent) exponent = -exponent;
    }
    const std::size_t end = i;
    while (i < n && text[i] == Space) ++i;
    if (i != n) return false;

    scan.Unsigned = text.substr(start, end - start);
    scan.Power = exponent + droppedInt - fracTaken - leadingZeros;
    scan.Magnitude = intDigits > 0 ? exponent + intDigits - 1 : exponent - leadingZeros - 1;
    return true;
}

long double Signed(bool negative, long double v) { return negative ? -v : v; }

}  // namespace

long double SafeStrToFloat(std::string_view text) {
    TScan scan;
    if (!Scan(text, scan)) return 0;
    if (scan.Mantissa == 0 && !scan.Truncated) return Signed(scan.Negative, 0);

    // An exact integer and an exact power of ten give a correctly rounded quotient or product.
    constexpr bool exactPowers = std::numeric_limits<long double>::digits >= 64;
    if (exactPowers && !scan.Truncated && scan.Power >= -FastPathMaxPower &&
        scan.Power <= FastPathMaxPower) {
        const long double m = static_cast<long double>(scan.Mantissa);
        const long double p =
            PowersOfTen[static_cast<std::size_t>(scan.Power < 0 ? -scan.Power : scan.Power)];
        return Signed(scan.Negative, scan.Power < 0 ? m / p : m * p);
    }

    // std::from_chars never looks at the locale; it rejects a leading "+", which Unsigned lacks.
    long double value = 0;
    const char* first = scan.Unsigned.data();
    const char* last = first + scan.Unsigned.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Beyond the range on one side or the other: the leading digit's place tells which.
        value = scan.Magnitude > 0 ? std::numeric_limits<long double>::infinity() : 0.0L;
    } else if (ec != std::errc() || ptr != last) {
        return 0;  // cannot happen after the scan; refuse rather than guess
    }
    return Signed(scan.Negative, value);
}
