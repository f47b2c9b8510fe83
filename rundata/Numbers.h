#pragma once

#include <cmath>
#include <cstdint>

// Truncation toward zero of an extended value to a pixel coordinate. Casting NaN, infinities or
// values beyond the int range is undefined, so every pixel coordinate goes through here: results
// are kept within +-2^30 so that the small offsets added to them (marker corners, margins) cannot
// overflow, and NaN maps to the far negative end, which lies outside every bitmap.
inline constexpr int PixelLimit = 1 << 30;

inline int TruncToInt(long double v) {
    if (std::isnan(v)) return -PixelLimit;
    if (v >= static_cast<long double>(PixelLimit)) return PixelLimit;
    if (v <= -static_cast<long double>(PixelLimit)) return -PixelLimit;
    return static_cast<int>(v);  // truncates toward zero
}
