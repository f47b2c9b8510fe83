#pragma once

// One input of the course-map fuzz target. The input is the course-map file. ParseCourseMap is
// checked against a plain reading of the format built from SplitStr and SafeStrToFloat,
// LoadCourseMap against ParseCourseMap on the same bytes written to a file, SplitStr against its
// piece-count rule, and SafeStrToFloat against the C library's strtold in the "C" locale wherever
// the text is a number in the accepted grammar.

#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "coursemap/CourseMap.h"
#include "coursemap/NumberText.h"
#include "coursemap/SplitText.h"
#include "editions/Edition.h"

namespace pthinput {

using fuzzsupport::Check;
using fuzzsupport::SameValue;

// What an input reached, so that a replay of the corpus can tell it still covers the paths.
struct TSummary {
    std::size_t Paths = 0;       // polylines read
    std::size_t Points = 0;      // points read
    std::size_t Numbers = 0;     // texts in the number grammar compared with strtold
    std::size_t OutOfRange = 0;  // of them, beyond the extended range either way
};

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number grammar, written out on its own: spaces, a sign, digits with at most one point and at
// least one digit, an optional exponent with at least one digit, spaces.
inline bool IsNumber(std::string_view t) {
    std::size_t i = 0;
    const std::size_t n = t.size();
    while (i < n && t[i] == ' ') ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && IsDigit(t[i])) ++i, ++digits;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && IsDigit(t[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && IsDigit(t[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    while (i < n && t[i] == ' ') ++i;
    return i == n;
}

inline void CheckNumber(std::string_view text, TSummary& summary) {
    const long double value = SafeStrToFloat(text);
    Check(!std::isnan(value), "a text never reads as NaN");
    if (!IsNumber(text)) {
        Check(value == 0, "a text that is no number reads as 0");
        return;
    }
    ++summary.Numbers;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string copy(text);
    errno = 0;
    const long double expected = strtold_l(copy.c_str(), nullptr, cLocale);
    if (errno == ERANGE) {
        // Overflow is an infinity and underflow (below the normal range) a zero, both signed.
        const bool tiny = std::fabs(expected) < 1;
        Check(tiny ? value == 0 : std::isinf(value), "out of range reads as 0 or infinity");
        Check(std::signbit(value) == std::signbit(expected), "out of range keeps its sign");
        ++summary.OutOfRange;
        return;
    }
    Check(SameValue(value, expected), "a number reads as the C library reads it");
}

// The format read line by line the plain way: lines end at CR LF, CR or LF, NUL ends the text,
// fields are cut with SplitStr.
inline std::vector<TPathRec> ReferenceParse(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));

    std::vector<TPathRec> paths;
    bool inside = false;
    for (const std::string_view line : lines) {
        if (!inside) {
            if (line == "<path>") {
                paths.emplace_back();
                inside = true;
            }
            continue;
        }
        if (line == "</path>") {
            inside = false;
            continue;
        }
        std::vector<std::string> fields;
        SplitStr(fields, line, ',');
        if (fields.size() < 2) continue;
        paths.back().Points.push_back({SafeStrToFloat(fields[1]), SafeStrToFloat(fields[0])});
        ++paths.back().Count;
    }
    return paths;
}

inline bool SamePaths(const std::vector<TPathRec>& a, const std::vector<TPathRec>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t p = 0; p < a.size(); ++p) {
        if (a[p].Count != b[p].Count || a[p].Points.size() != b[p].Points.size()) return false;
        for (std::size_t i = 0; i < a[p].Points.size(); ++i) {
            if (!SameValue(a[p].Points[i].Lat, b[p].Points[i].Lat) ||
                !SameValue(a[p].Points[i].Lon, b[p].Points[i].Lon))
                return false;
        }
    }
    return true;
}

inline void CheckSplit(std::string_view text, char separator) {
    std::vector<std::string> pieces{"kept"};
    SplitStr(pieces, text, separator);
    std::size_t separators = 0;
    for (const char c : text) separators += c == separator;
    Check(pieces.size() == separators + 2, "k separators give k + 1 pieces after what was there");
    Check(pieces.front() == "kept", "what the list held stays");
    std::string joined;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (i > 1) joined += separator;
        joined += pieces[i];
    }
    Check(joined == text, "the pieces joined by the separator give the text");
}

// Runs one input; a broken invariant throws fuzzsupport::TBrokenInvariant.
inline TSummary RunInput(const std::uint8_t* data, std::size_t size,
                         const fuzzsupport::TScratch& scratch) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TSummary summary;

    const std::vector<TPathRec> parsed = ParseCourseMap(text);
    Check(SamePaths(parsed, ReferenceParse(text)), "the reader follows the plain reading");
    summary.Paths = parsed.size();
    for (const TPathRec& p : parsed) summary.Points += p.Points.size();

    TModel model(EditionHD2);
    model.PathRecs.resize(1);  // an old map, which the load must replace
    model.PathCount = 1;
    const TCourseMapLoad load = LoadCourseMap(model, scratch.Write("map.pth", text));
    Check(load.Status == TCourseMapStatus::Loaded, "a readable file loads");
    Check(model.PathCount == static_cast<std::int32_t>(model.PathRecs.size()), "PathCount");
    Check(SamePaths(model.PathRecs, parsed), "the file reads as its text");

    CheckSplit(text, ',');
    if (size > 0) CheckSplit(text.substr(1), static_cast<char>(data[0]));
    CheckNumber(text, summary);
    // Every line, and every comma-separated field of the first lines, as a number on its own.
    std::vector<std::string> lines;
    SplitStr(lines, text, '\n');
    constexpr std::size_t FieldLines = 64;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        CheckNumber(lines[i], summary);
        if (i >= FieldLines) continue;
        std::vector<std::string> fields;
        SplitStr(fields, lines[i], ',');
        for (const std::string& f : fields) CheckNumber(f, summary);
    }
    return summary;
}

}  // namespace pthinput
