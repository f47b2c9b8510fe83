#pragma once

#include <cmath>
#include <vector>

#include "rundata/LapData.h"
#include "rundata/Model.h"

// Small builders of runs for the driving-data tests.
namespace rundatatest {

inline constexpr long double Step = 1e-5L;  // degrees between neighbouring test positions

inline TLapDtSample Sample(long double t, long double lat, long double lon, long double speed,
                           long double heading = 0) {
    TLapDtSample s;
    s.ElapsedSec = t;
    s.ElapsedDays = static_cast<double>(t / 86400.0L);
    s.Lat = lat;
    s.Lon = lon;
    s.Speed = speed;
    s.Heading = heading;
    s.SatCount = 8;
    return s;
}

// The unit step whose derived heading is `heading` (north 180, east 270, south 0, west 90).
inline void Direction(long double heading, long double& dLat, long double& dLon) {
    const long double theta = (270.0L - heading) * Pi / 180.0L;
    dLat = std::sin(theta) * Step;
    dLon = std::cos(theta) * Step;
}

// A run near latitude 0 whose consecutive steps have the given derived headings, all samples at
// `speed`, recorded headings all `recorded`, one sample per 0.1 s.
inline std::vector<TLapDtSample> Path(const std::vector<long double>& stepHeadings,
                                      long double speed, long double recorded = 0) {
    std::vector<TLapDtSample> out;
    long double lat = 0, lon = 0;
    out.push_back(Sample(0, lat, lon, speed, recorded));
    for (long double h : stepHeadings) {
        long double dLat = 0, dLon = 0;
        Direction(h, dLat, dLon);
        lat += dLat;
        lon += dLon;
        out.push_back(Sample(static_cast<long double>(out.size()) / 10, lat, lon, speed, recorded));
    }
    return out;
}

// Distance of two headings around the circle.
inline long double AngleApart(long double a, long double b) {
    const long double d = std::fmod(std::fabs(a - b), 360.0L);
    return std::min(d, 360.0L - d);
}

}  // namespace rundatatest
