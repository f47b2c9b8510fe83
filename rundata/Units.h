#pragma once

// The units the program shows speeds and lengths in: km/h with metres (as it always has), or mph
// with feet and miles. Runs keep km/h and metres inside; only what is shown is converted.
enum class TUnits { Kmh, Mph };

inline constexpr long double KmPerMile = 1.609344L;
inline constexpr long double MetresPerFoot = 0.3048L;
inline constexpr long double FeetPerMile = 5280;

// A speed in km/h in the shown unit; km/h passes through untouched, so its digits stay as they
// were.
inline long double SpeedIn(TUnits units, long double kmh) {
    return units == TUnits::Mph ? kmh / KmPerMile : kmh;
}

// "km/h" or "mph", as the frame and the window write it.
inline const char* SpeedUnitText(TUnits units) { return units == TUnits::Mph ? "mph" : "km/h"; }

// "kmh" or "mph": the command line's value and the report's field names.
inline const char* SpeedUnitKey(TUnits units) { return units == TUnits::Mph ? "mph" : "kmh"; }
