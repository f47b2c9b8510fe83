#pragma once

#include <string_view>

// The number written in `text`, or 0 when the text is not a number.
//
// Accepted: spaces (only the space character) before and after, an optional sign "+" or "-",
// digits with at most one decimal point and at least one digit, and an optional exponent ("E" or
// "e", an optional sign, at least one digit). Anything else - letters, tabs, two numbers, an empty
// text, hexadecimal, "inf" or "nan" - gives 0.
//
// The decimal separator is always ".", whatever the user's locale: course-map fields are separated
// by commas, so a comma can never be part of a number there. Nothing here reads the locale.
//
// A number beyond the extended range is what it says: an infinity with its sign. One below the
// smallest normal extended magnitude becomes zero with its sign.
long double SafeStrToFloat(std::string_view text);
