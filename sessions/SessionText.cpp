/*
 * Text helpers that the session readers share: walking a file's lines, splitting fields and words,
 * ASCII case-insensitive comparison, strict number parsing and turning times into seconds. The
 * number parsers trim space, tab and CR and refuse anything left over. ParseSeconds builds on
 * ParseDouble and ParseInt. The two time parsers build on Digits and Fraction, and ParseIsoTime
 * counts days through DaysFromCivil.
 */
#include "sessions/SessionText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace sessiontext {

// pos_ is where the next line starts, newline_ caches the LF that ends the current stretch, and
// number_ counts the lines returned. The LF is searched for on the first call, and again only once
// pos_ has passed the cached one, because a lone CR can end a line before it.
bool TLines::Next(std::string_view& line) {
    // A text ending in a newline gives no empty last line.
    if (pos_ >= text_.size()) return false;
    if (number_ == 0 || newline_ < pos_) {
        newline_ = text_.find('\n', pos_);
        if (newline_ == std::string_view::npos) newline_ = text_.size();
    }
    line = text_.substr(pos_, newline_ - pos_);
    std::size_t next = newline_ + 1;
    // A CR alone ends a line too (old Mac files); a CR before the LF belongs to it.
    const std::size_t cr = line.find('\r');
    // For "a\rb\nc" the first call gives "a" and stops at "b", the second reuses the cached LF to
    // give "b", and the third gives "c". A CR that is the last character before the LF is just
    // removed.
    if (cr != std::string_view::npos && cr + 1 < line.size()) {
        line = line.substr(0, cr);
        next = pos_ + cr + 1;
    } else if (cr != std::string_view::npos) {
        line.remove_suffix(1);
    }
    pos_ = next;
    ++number_;
    return true;
}

std::size_t CountLines(std::string_view text) {
    const auto lf = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    // With no LF the CRs count as line ends. The piece after the last end counts as a line, so
    // "a\nb\n" gives 3 and an empty text gives 1.
    return 1 + (lf > 0 ? lf : static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r')));
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

void SplitFields(std::string_view line, char separator, std::vector<std::string_view>& fields) {
    fields.clear();
    std::size_t pos = 0;
    while (true) {
        std::string_view field;
        // A field that begins with a quote runs to the next quote, with no escaping of quotes
        // inside it, and anything between that quote and the next separator is dropped. The line
        // "a,b",c (the first field quoted) gives a,b and c.
        if (pos < line.size() && line[pos] == '"') {
            const std::size_t close = line.find('"', pos + 1);
            if (close == std::string_view::npos) {  // an open quote runs to the end
                fields.push_back(line.substr(pos + 1));
                return;
            }
            field = line.substr(pos + 1, close - pos - 1);
            pos = line.find(separator, close + 1);
        } else {
            const std::size_t next = line.find(separator, pos);
            field = line.substr(
                pos, next == std::string_view::npos ? std::string_view::npos : next - pos);
            pos = next;
        }
        fields.push_back(field);
        // An empty line gives one empty field, and a trailing separator gives a trailing empty
        // field.
        if (pos == std::string_view::npos) return;
        ++pos;
    }
}

void SplitWords(std::string_view line, std::vector<std::string_view>& words) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
}

namespace {
// Handles ASCII only, so the result does not depend on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(s[i]) != Lower(prefix[i])) return false;
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

bool ParseDouble(std::string_view s, double& value) {
    s = Trim(s);
    // One leading '+' is dropped because from_chars does not take it.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    // from_chars would also take "inf", "nan" and hexadecimal forms: only decimal digits here.
    const char c = s[0] == '-' && s.size() > 1 ? s[1] : s[0];
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
    const auto r =
        std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // The whole text must be used, so "1.5x" fails; an out-of-range value fails through the error
    // code.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(value);
}

bool ParseInt(std::string_view s, long long& value) {
    s = Trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    // Reads base 10 only; a value beyond long long fails through the error code.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseSeconds(std::string_view s, long double& value) {
    double whole = 0;
    if (!ParseDouble(s, whole)) return false;
    value = static_cast<long double>(whole);
    s = Trim(s);
    const std::size_t dot = s.find('.');
    long long seconds = 0;
    double fraction = 0;
    // A double keeps about 16 significant digits, too few for epoch seconds with fine fractions.
    // So when the text is plain digits with a point, the whole and fractional parts are read apart
    // and added in long double. The double stays as the value for exponent forms and for a text
    // like ".5". For "-12.5" this gives -12 plus -0.5.
    if (dot != std::string_view::npos && dot > 0 &&
        s.find_first_of("eE") == std::string_view::npos && ParseInt(s.substr(0, dot), seconds) &&
        ParseDouble(s.substr(dot), fraction))
        value = static_cast<long double>(seconds) +
                (s.front() == '-' ? -1.0L : 1.0L) * static_cast<long double>(fraction);
    return true;
}

// Gives the days from the Unix epoch for a checked civil date, so the epoch's own day gives 0 and
// earlier days are negative. Only years 1 to 9999 are taken, and a day past the month's end fails,
// with February 29 allowed only in leap years.
bool DaysFromCivil(int y, int m, int d, long long& days) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int MonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > MonthDays[m - 1] + (m == 2 && leap ? 1 : 0)) return false;
    // Howard Hinnant's days_from_civil.
    const long long yy = m <= 2 ? y - 1 : y;
    const long long era = (yy >= 0 ? yy : yy - 399) / 400;
    const long long yoe = yy - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    days = era * 146097 + doe - 719468;
    return true;
}

namespace {

bool Digits(std::string_view s, std::size_t at, std::size_t count, int& value) {
    if (at + count > s.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

// ".ddd" at `at`: its value, and where it ends. No digits after the point is an error.
bool Fraction(std::string_view s, std::size_t& at, long double& value) {
    value = 0;
    // No point or comma means no fraction, which is not an error; a comma is taken as the decimal
    // separator too.
    if (at >= s.size() || (s[at] != '.' && s[at] != ',')) return true;
    ++at;
    std::size_t digits = 0;
    long double scale = 1;
    unsigned long long n = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
        // Only the first 18 digits count, which keeps n below 10^18 and inside unsigned long long;
        // the rest are still passed over.
        if (digits < 18) {  // beyond a nanosecond nothing matters
            n = n * 10 + static_cast<unsigned>(s[at] - '0');
            scale *= 10;
        }
        ++digits;
        ++at;
    }
    if (digits == 0) return false;
    value = static_cast<long double>(n) / scale;
    return true;
}

}  // namespace

// Reads compact hhmmss[.fff] with nothing after it, so "123519.25" gives 45319.25. A second of 60
// is let through for a leap second.
bool ParseTimeOfDay(std::string_view s, long double& seconds) {
    s = Trim(s);
    int hh = 0, mm = 0, ss = 0;
    if (!Digits(s, 0, 2, hh) || !Digits(s, 2, 2, mm) || !Digits(s, 4, 2, ss)) return false;
    if (hh > 23 || mm > 59 || ss > 60) return false;
    std::size_t at = 6;
    long double fraction = 0;
    if (!Fraction(s, at, fraction) || at != s.size()) return false;
    seconds = hh * 3600.0L + mm * 60.0L + ss + fraction;
    return true;
}

bool ParseIsoTime(std::string_view s, long double& seconds) {
    s = Trim(s);
    int y = 0, mo = 0, d = 0, hh = 0, mm = 0, ss = 0;
    if (!Digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !Digits(s, 5, 2, mo) ||
        s[7] != '-' || !Digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != 't' && s[10] != ' ') ||
        !Digits(s, 11, 2, hh) || s[13] != ':' || !Digits(s, 14, 2, mm) || s[16] != ':' ||
        !Digits(s, 17, 2, ss))
        return false;
    if (hh > 24 || mm > 59 || ss > 60) return false;
    long long days = 0;
    if (!DaysFromCivil(y, mo, d, days)) return false;
    std::size_t at = 19;
    long double fraction = 0;
    if (!Fraction(s, at, fraction)) return false;
    long long offset = 0;  // seconds east of UTC
    if (at < s.size()) {
        const char z = s[at];
        if (z == 'Z' || z == 'z') {
            ++at;
        } else if (z == '+' || z == '-') {
            int oh = 0, om = 0;
            if (!Digits(s, at + 1, 2, oh)) return false;
            at += 3;
            if (at < s.size() && s[at] == ':') ++at;
            if (at < s.size()) {
                if (!Digits(s, at, 2, om)) return false;
                at += 2;
            }
            if (oh > 18 || om > 59) return false;
            offset = (oh * 3600LL + om * 60LL) * (z == '-' ? -1 : 1);
        } else {
            return false;
        }
    }
    if (at != s.size()) return false;
    seconds = static_cast<long double>(days) * SecondsPerDay + hh * 3600.0L + mm * 60.0L + ss +
              fraction - static_cast<long double>(offset);
    return true;
}

}  // namespace sessiontext
