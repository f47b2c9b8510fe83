#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "rundata/Gate.h"
#include "rundata/LapData.h"
#include "rundata/Model.h"

// Laps along a straight 400 m stretch due east whose sector times are known exactly: each lap is
// driven at one speed up to a point and at another after it, sampled every `Step` seconds with a
// last sample at the end, and the sector lines stand across the track at 100, 200 and 300 m. Away
// from the point of the change the path is straight and even, so a crossing interpolated between
// two samples lands on the exact time.
namespace knownlaps {

inline constexpr double Lat0 = 35.0, Lon0 = 139.0;
inline constexpr double LapMetres = 400;
inline constexpr double Step = 0.3;  // seconds between samples
inline const double MetresPerDegree = static_cast<double>(EarthRadius * Pi / 180.0L);

inline double LonAt(double x) {
    return Lon0 + x / (MetresPerDegree * std::cos(Lat0 * Pi / 180.0L));
}
inline double LatAt(double y) { return Lat0 + y / MetresPerDegree; }

// A lap at `speed1` metres a second up to `change` metres, `speed2` after it. `aside(x)` moves the
// path sideways (metres north) at x.
struct TLapPlan {
    double Speed1 = 20, Speed2 = 20, Change = 200;
    double (*Aside)(double x) = nullptr;
    std::string Name = "lap";

    double TimeAt(double x) const {
        return x <= Change ? x / Speed1 : Change / Speed1 + (x - Change) / Speed2;
    }
    double XAt(double t) const {
        const double tc = Change / Speed1;
        return t <= tc ? t * Speed1 : Change + (t - tc) * Speed2;
    }
    // The time through the stretch [a, b].
    double Through(double a, double b) const { return TimeAt(b) - TimeAt(a); }
};

inline TLapDtSample SampleAt(const TLapPlan& plan, double t) {
    const double x = plan.XAt(t);
    TLapDtSample s;
    s.ElapsedSec = t;
    s.ElapsedDays = t / 86400.0;
    s.Lat = LatAt(plan.Aside ? plan.Aside(x) : 0);
    s.Lon = LonAt(x);
    s.Speed = (x < plan.Change ? plan.Speed1 : plan.Speed2) * 3.6;
    s.Heading = 270;  // due east in the run convention
    s.Distance = x / 1000;
    s.SatCount = 8;
    return s;
}

inline TLapDtRec MakeLap(const TLapPlan& plan) {
    TLapDtRec run;
    const double end = plan.TimeAt(LapMetres);
    for (int k = 0; k * Step < end - 1e-9; ++k) run.Samples.push_back(SampleAt(plan, k * Step));
    run.Samples.push_back(SampleAt(plan, end));
    run.Count = static_cast<std::int32_t>(run.Samples.size());
    run.Duration = run.Samples.back().ElapsedDays;
    run.TimesNonDecreasing = true;
    run.Name = plan.Name;
    for (const TLapDtSample& s : run.Samples) {
        run.MaxSpeed = std::max(run.MaxSpeed, s.Speed);
        run.MinSpeed = std::min(run.MinSpeed, s.Speed);
    }
    return run;
}

// The sector lines at 100, 200 and 300 m, across the track, for travel east.
inline std::vector<TGate> Lines() {
    return {GateAcross(Lat0, LonAt(100), 90), GateAcross(Lat0, LonAt(200), 90),
            GateAcross(Lat0, LonAt(300), 90)};
}

// Around the line at 200 m, 40 m to the north: beyond the reach of its 30 m gate.
inline double AroundTheMiddle(double x) {
    if (x <= 170 || x >= 230) return 0;
    return x < 185 ? (x - 170) / 15 * 40 : x > 215 ? (230 - x) / 15 * 40 : 40;
}

}  // namespace knownlaps
