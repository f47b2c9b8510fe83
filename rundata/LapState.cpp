#include "rundata/LapState.h"

#include <cmath>

#include "rundata/Gallop.h"

bool TimesNonDecreasing(const std::vector<TLapDtSample>& samples) {
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (!(samples[i].ElapsedSec >= samples[i - 1].ElapsedSec)) return false;  // NaN too
    return true;
}

int FirstSampleNotBeforeByScan(const TLapDtRec& run, long double time) {
    const int n = static_cast<int>(run.Samples.size());
    for (int i = 0; i < n; ++i)
        if (!(time > run.Samples[i].ElapsedSec)) return i;
    return n;
}

int FirstSampleNotBefore(const TLapDtRec& run, long double time) {
    if (!run.TimesNonDecreasing) return FirstSampleNotBeforeByScan(run, time);
    // With ordered times the scan's "first sample whose time is not earlier" is a lower bound.
    int lo = 0, hi = static_cast<int>(run.Samples.size());
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (time > run.Samples[mid].ElapsedSec)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int FirstSampleNotBeforeNear(const TLapDtRec& run, long double time, int guess) {
    if (!run.TimesNonDecreasing) return FirstSampleNotBeforeByScan(run, time);
    const std::vector<TLapDtSample>& s = run.Samples;
    const int n = static_cast<int>(s.size());
    if (guess <= 0 || guess > n) return FirstSampleNotBefore(run, time);
    // The answer lies before the guess: bisect as without one.
    if (!(time > s[guess - 1].ElapsedSec)) return FirstSampleNotBefore(run, time);
    const auto at = GallopPartitionPoint(
        s.begin() + guess, s.end(), [time](const TLapDtSample& x) { return time > x.ElapsedSec; });
    return static_cast<int>(at - s.begin());
}

long double InterpLin(long double t, long double t0, long double t1, long double v0,
                      long double v1) {
    const long double f = (t - t0) / (t1 - t0);
    return v0 + f * (v1 - v0);
}

void InterpLin(long double t, long double t0, long double t1, long double lat0, long double lon0,
               long double lat1, long double lon1, long double& lat, long double& lon) {
    const long double f = (t - t0) / (t1 - t0);
    lat = lat0 + f * (lat1 - lat0);
    lon = lon0 + f * (lon1 - lon0);
}

long double InterpDeg(long double t, long double t0, long double t1, long double h0,
                      long double h1) {
    const long double f = (t - t0) / (t1 - t0);
    if (std::fabs(h1 - h0) <= 180) return h0 + f * (h1 - h0);
    if (h1 - h0 > 180) {  // the short way runs down through 0; exactly 0 stays 0
        long double h = h0 - f * (h0 + 360 - h1);
        if (h < 0) h += 360;
        return h;
    }
    if (h0 - h1 > 180) {  // the short way runs up through 360; exactly 360 becomes 0
        long double h = h0 + f * (h1 + 360 - h0);
        if (h >= 360) h -= 360;
        return h;
    }
    return h0 + f * (h1 - h0);  // NaN headings: no rule applies
}

long double Dist2D(long double x1, long double y1, long double x2, long double y2) {
    const long double dx = x2 - x1, dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

namespace {
void TakeSample(const TLapDtSample& s, TLapDtState& state) {
    state.Lat = s.Lat;
    state.Lon = s.Lon;
    state.Speed = s.Speed;
    state.Heading = s.Heading;
}
}  // namespace

namespace {
// The state at `time` given i, the first sample not earlier than it.
void StateFrom(const TLapDtRec& run, long double time, int i, TLapDtState& state) {
    const int n = static_cast<int>(run.Samples.size());
    if (i >= n) {  // only when times are unordered or NaN: no sample is at or after the time
        TakeSample(run.Samples[n - 1], state);
        return;
    }
    const TLapDtSample& b = run.Samples[i];
    if (time == b.ElapsedSec || i == 0) {  // before the first sample: the first sample's values
        TakeSample(b, state);
        return;
    }
    const TLapDtSample& a = run.Samples[i - 1];
    InterpLin(time, a.ElapsedSec, b.ElapsedSec, a.Lat, a.Lon, b.Lat, b.Lon, state.Lat, state.Lon);
    state.Speed = InterpLin(time, a.ElapsedSec, b.ElapsedSec, a.Speed, b.Speed);
    state.Heading = InterpDeg(time, a.ElapsedSec, b.ElapsedSec, a.Heading, b.Heading);
}
}  // namespace

void CalcLapDtState(const TLapDtRec& run, long double time, TLapDtState& state) {
    CalcLapDtStateNear(run, time, 0, state);  // no guess: a bisection
}

void CalcLapDtStateNear(const TLapDtRec& run, long double time, int guess, TLapDtState& state) {
    if (run.Samples.empty()) return;
    const TLapDtSample& last = run.Samples.back();
    if (time > last.ElapsedSec) {
        TakeSample(last, state);
        return;
    }
    StateFrom(run, time, FirstSampleNotBeforeNear(run, time, guess), state);
}
