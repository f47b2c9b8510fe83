#pragma once

#include <algorithm>
#include <cmath>

#include "rundata/Model.h"

// Positions on a plane tangent to the earth at a reference point, in metres: ample for a circuit
// and for the steps between samples.

namespace sessiongeo {

inline constexpr double DegToRad = static_cast<double>(Pi) / 180.0;
inline constexpr double MetresPerDegree = static_cast<double>(EarthRadius) * DegToRad;

struct TPoint {
    double X = 0;  // east
    double Y = 0;  // north
};

class TPlane {
  public:
    TPlane(double lat, double lon)
        : lat_(lat), lon_(lon), eastPerDegree_(MetresPerDegree * std::cos(lat * DegToRad)) {}
    TPoint At(double lat, double lon) const {
        return {(lon - lon_) * eastPerDegree_, (lat - lat_) * MetresPerDegree};
    }
    void ToLatLon(TPoint p, double& lat, double& lon) const {
        lat = lat_ + p.Y / MetresPerDegree;
        lon = lon_ + (eastPerDegree_ != 0 ? p.X / eastPerDegree_ : 0);
    }

  private:
    double lat_, lon_, eastPerDegree_;
};

// Metres between two nearby positions.
inline double Metres(double lat1, double lon1, double lat2, double lon2) {
    const double east = (lon2 - lon1) * MetresPerDegree * std::cos((lat1 + lat2) / 2 * DegToRad);
    const double north = (lat2 - lat1) * MetresPerDegree;
    return std::hypot(east, north);
}

// Metres between two positions however far apart, along the earth's surface.
inline double GreatCircleMetres(double lat1, double lon1, double lat2, double lon2) {
    const double dLat = (lat2 - lat1) * DegToRad, dLon = (lon2 - lon1) * DegToRad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * DegToRad) * std::cos(lat2 * DegToRad) * std::sin(dLon / 2) *
                         std::sin(dLon / 2);
    return 2 * static_cast<double>(EarthRadius) * std::asin(std::sqrt(std::clamp(a, 0.0, 1.0)));
}

// Compass bearing (north 0, east 90) of the step between two nearby positions; false when they
// are the same.
inline bool Bearing(double lat1, double lon1, double lat2, double lon2, double& bearing) {
    const double east = (lon2 - lon1) * std::cos((lat1 + lat2) / 2 * DegToRad);
    const double north = lat2 - lat1;
    if (east == 0 && north == 0) return false;
    bearing = std::atan2(east, north) / DegToRad;
    if (bearing < 0) bearing += 360;
    return true;
}

}  // namespace sessiongeo
