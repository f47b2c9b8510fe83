#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Text helpers shared by the readers: lines, fields, numbers in the "C" form whatever the user's
// locale, and calendar dates.

namespace sessiontext {

// Walks the text line by line: lines end at LF, CR LF or a CR alone, and a last line without an
// end counts too.
class TLines {
  public:
    explicit TLines(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line);
    std::size_t Number() const { return number_; }  // of the line Next last gave, from 1

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t newline_ = 0;  // of the next LF at or after pos_ once looked up
    std::size_t number_ = 0;
};

// Lines in the text (at most: a CR LF counts once, a CR alone where no LF is), to reserve room for
// one sample a line at once rather than growing into twice the room.
std::size_t CountLines(std::string_view text);

std::string_view Trim(std::string_view s);

// Cuts at the separator; quoted fields ("a,b") keep their separators and lose their quotes.
void SplitFields(std::string_view line, char separator, std::vector<std::string_view>& fields);
// Cuts at runs of spaces and tabs.
void SplitWords(std::string_view line, std::vector<std::string_view>& words);

bool StartsWithNoCase(std::string_view s, std::string_view prefix);
bool EqualsNoCase(std::string_view a, std::string_view b);

// A decimal number with an optional sign, point and exponent, surrounded by nothing but spaces.
// False for anything else, including "nan" and "inf"; an out-of-range value is false too.
bool ParseDouble(std::string_view s, double& value);
bool ParseInt(std::string_view s, long long& value);
// Seconds such as Unix times with a fraction: the whole seconds and the fraction are parsed apart,
// so that milliseconds survive the size of the number.
bool ParseSeconds(std::string_view s, long double& value);

// Days since 1970-01-01 of a proleptic Gregorian date; false for a date that does not exist.
bool DaysFromCivil(int year, int month, int day, long long& days);

// "hhmmss[.s...]" as seconds of the day; the fraction keeps all its digits (".3" = ".300").
bool ParseTimeOfDay(std::string_view s, long double& seconds);

// ISO 8601 "YYYY-MM-DDThh:mm:ss[.s...][Z|+hh:mm|-hh:mm|+hhmm|+hh]" as UTC seconds since 1970; a
// time without a zone is UTC.
bool ParseIsoTime(std::string_view s, long double& seconds);

inline constexpr long double SecondsPerDay = 86400.0L;

}  // namespace sessiontext
