#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

// A line across the track (a start/finish or sector line) and its crossings, shared by the lap
// splitting of sessions and by the sector timing of runs.

// A segment across the track. Crossing it in the direction of travel `Bearing` (compass degrees)
// counts; with no bearing, the first crossing's direction counts.
struct TGate {
    double Lat1 = 0, Lon1 = 0, Lat2 = 0, Lon2 = 0;
    double Bearing = std::numeric_limits<double>::quiet_NaN();
};

inline constexpr double DefaultGateWidth = 30.0;  // metres

// A lap is cut into at most 50 sectors: 49 sector lines.
inline constexpr int MaxSectors = 50;
inline constexpr int MaxSectorLines = MaxSectors - 1;

// The gate across the track at a point, at right angles to the direction of travel.
TGate GateAcross(double lat, double lon, double bearing, double width = DefaultGateWidth);

// A crossing counts only after the path has been this far from the gate since the one before.
inline constexpr double GateRearmMetres = 50.0;

// The gate on the plane tangent at its middle, in metres (x east, y north).
struct TGateFrame {
    struct TPoint {
        double X = 0, Y = 0;
    };
    explicit TGateFrame(const TGate& gate);
    TPoint At(double lat, double lon) const {
        return {(lon - lon0_) * eastPerDegree_, (lat - lat0_) * northPerDegree_};
    }
    static double Dot(TPoint a, TPoint b) { return a.X * b.X + a.Y * b.Y; }
    // Metres from the gate segment.
    double Distance(TPoint p) const;

    bool Valid = false;
    bool Directed = false;
    double HalfLength = 0;
    TPoint Along, Normal;  // unit vectors; Normal points in the direction of travel when Directed

  private:
    double lat0_ = 0, lon0_ = 0, eastPerDegree_ = 0, northPerDegree_ = 0;
};

// One point of a path for the crossing search.
struct TGatePathPoint {
    long double Time = 0;
    double Lat = 0, Lon = 0;
};

// Crossings of `gate` in its direction along a path of `count` points (`point(i)` gives point i),
// their times interpolated between the points on either side. After a crossing the gate counts
// again once the path has been GateRearmMetres away from it.
template <class TPointOf>
std::vector<long double> GateCrossingsOf(const TGate& gate, std::size_t count, TPointOf point) {
    std::vector<long double> crossings;
    const TGateFrame frame(gate);
    if (!frame.Valid || count < 2) return crossings;
    double direction = 1;  // for a gate without a bearing: fixed by its first crossing
    bool directed = frame.Directed;
    bool armed = true;
    TGatePathPoint a = point(std::size_t{0});
    TGateFrame::TPoint p = frame.At(a.Lat, a.Lon);
    for (std::size_t i = 1; i < count; ++i) {
        const TGatePathPoint b = point(i);
        const TGateFrame::TPoint q = frame.At(b.Lat, b.Lon);
        if (armed) {
            double sp = TGateFrame::Dot(p, frame.Normal), sq = TGateFrame::Dot(q, frame.Normal);
            if (!directed && sp > 0 && sq <= 0) {
                sp = -sp;
                sq = -sq;
                direction = -1;
            } else {
                sp *= direction;
                sq *= direction;
            }
            if (sp < 0 && sq >= 0) {
                const double f = sp / (sp - sq);
                const double pa = TGateFrame::Dot(p, frame.Along);
                const double along = pa + f * (TGateFrame::Dot(q, frame.Along) - pa);
                if (std::fabs(along) <= frame.HalfLength) {
                    crossings.push_back(a.Time + static_cast<long double>(f) * (b.Time - a.Time));
                    armed = false;
                    directed = true;
                } else if (!directed) {
                    direction = 1;  // not a crossing of the segment: no direction taken
                }
            } else if (!directed) {
                direction = 1;
            }
        }
        if (!armed && frame.Distance(q) > GateRearmMetres) armed = true;
        p = q;
        a = b;
    }
    return crossings;
}
