/*
 * Builds gates across the track and the flat metric frame in which crossings are tested.
 * GateAcross sets the ends half the width either side of the point, at right angles to the
 * bearing. TGateFrame projects positions onto a plane centred at the gate's middle, derives unit
 * vectors along and across the segment, and turns the normal toward the bearing.
 */
#include "rundata/Gate.h"

#include <algorithm>

#include "rundata/Model.h"

namespace {
constexpr double DegToRad = static_cast<double>(Pi) / 180.0;
constexpr double MetresPerDegree = static_cast<double>(EarthRadius) * DegToRad;
}  // namespace

TGate GateAcross(double lat, double lon, double bearing, double width) {
    const double b = bearing * DegToRad;
    const double eastPerDegree = MetresPerDegree * std::cos(lat * DegToRad);
    // The gate runs from the left of the travel to its right.
    const double rightX = std::cos(b) * width / 2, rightY = -std::sin(b) * width / 2;
    auto toLatLon = [&](double x, double y, double& outLat, double& outLon) {
        outLat = lat + y / MetresPerDegree;
        // At a pole the east scale is 0, so the east offset is dropped rather than divided.
        outLon = lon + (eastPerDegree != 0 ? x / eastPerDegree : 0);
    };
    TGate gate;
    toLatLon(-rightX, -rightY, gate.Lat1, gate.Lon1);
    toLatLon(rightX, rightY, gate.Lat2, gate.Lon2);
    gate.Bearing = bearing;
    return gate;
}

TGateFrame::TGateFrame(const TGate& g)
    : lat0_((g.Lat1 + g.Lat2) / 2),
      lon0_((g.Lon1 + g.Lon2) / 2),
      eastPerDegree_(MetresPerDegree * std::cos(lat0_ * DegToRad)),
      northPerDegree_(MetresPerDegree) {
    const TPoint a = At(g.Lat1, g.Lon1), b = At(g.Lat2, g.Lon2);
    const double length = std::hypot(b.X - a.X, b.Y - a.Y);
    // Coincident or non-finite ends leave the frame invalid, with its vectors at their defaults.
    Valid = length > 0 && std::isfinite(length);
    if (!Valid) return;
    HalfLength = length / 2;
    Along = {(b.X - a.X) / length, (b.Y - a.Y) / length};
    Normal = {-Along.Y, Along.X};
    Directed = std::isfinite(g.Bearing);
    if (Directed) {
        const double rad = g.Bearing * DegToRad;
        if (Dot(Normal, {std::sin(rad), std::cos(rad)}) < 0) Normal = {-Normal.X, -Normal.Y};
    }
}

double TGateFrame::Distance(TPoint p) const {
    // Clamping the projection measures to the nearest end beyond the segment.
    const double t = std::clamp(Dot(p, Along), -HalfLength, HalfLength);
    return std::hypot(p.X - t * Along.X, p.Y - t * Along.Y);
}
