#include "rundata/LapDelta.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rundata/Gallop.h"
#include "rundata/LapState.h"  // CalcLapDtState
#include "rundata/Model.h"

namespace {

constexpr double NoDistance = std::numeric_limits<double>::infinity();
constexpr long double DegreesToRadians = Pi / 180.0L;
constexpr double SkipMargin = 1e-6;  // metres

bool Same(long double a, long double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Plain Pythagoras: metres within a circuit neither overflow nor underflow, and hypot's care
// costs more than the rest of a search.
double Distance(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// The number of leading samples whose time is not after t, knowing that the first `known` are not.
// Gallops forward from there over ordered times: a bisection of the whole run would read a cache
// line per step, and a playback moves only a few samples a frame.
int SamplesUpTo(const TLapDtRec& run, long double t, int known) {
    const std::vector<TLapDtSample>& samples = run.Samples;
    const int size = static_cast<int>(samples.size());
    int n = std::clamp(known, 0, size);
    if (run.TimesNonDecreasing) {
        const auto after =
            GallopPartitionPoint(samples.begin() + n, samples.end(),
                                 [t](const TLapDtSample& s) { return s.ElapsedSec <= t; });
        return static_cast<int>(after - samples.begin());
    }
    while (n < size && samples[static_cast<std::size_t>(n)].ElapsedSec <= t) ++n;
    return n;
}

bool Usable(const TLapDtSample& s) { return std::isfinite(s.Lat) && std::isfinite(s.Lon); }

}  // namespace

bool TLapDeltaTrace::TRunKey::operator==(const TRunKey& o) const {
    return Data == o.Data && Size == o.Size && Same(FirstTime, o.FirstTime) &&
           Same(FirstLat, o.FirstLat) && Same(FirstLon, o.FirstLon) && Same(LastTime, o.LastTime) &&
           Same(LastLat, o.LastLat) && Same(LastLon, o.LastLon);
}

// The same array of the same size with the same ends is the same run: runs are replaced as a
// whole (loading, removing a slot), never edited in place.
TLapDeltaTrace::TRunKey TLapDeltaTrace::KeyOf(const TLapDtRec& run) {
    TRunKey key;
    key.Data = run.Samples.data();
    key.Size = run.Samples.size();
    if (key.Size > 0) {
        const TLapDtSample& first = run.Samples.front();
        const TLapDtSample& last = run.Samples.back();
        key.FirstTime = first.ElapsedSec;
        key.FirstLat = first.Lat;
        key.FirstLon = first.Lon;
        key.LastTime = last.ElapsedSec;
        key.LastLat = last.Lat;
        key.LastLon = last.Lon;
    }
    return key;
}

bool TLapDeltaTrace::Follow(const TLapDtRec& reference) {
    const TRunKey key = KeyOf(reference);
    if (built_ && key == key_) return false;
    key_ = key;
    built_ = true;
    const std::vector<TLapDtSample>& samples = reference.Samples;
    const std::size_t n = samples.size();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    points_.assign(n, TPoint{nan, nan, 0});
    const auto first = std::find_if(samples.begin(), samples.end(), Usable);
    originLat_ = first != samples.end() ? first->Lat : 0;
    originLon_ = first != samples.end() ? first->Lon : 0;
    const long double metresPerDegree = EarthRadius * DegreesToRadians;
    metresPerLat_ = metresPerDegree;
    metresPerLon_ = metresPerDegree * std::cos(originLat_ * DegreesToRadians);
    // The length of track between usable samples, unusable ones skipped: the straight distance of
    // two samples is never more than the track between them, which lets a search skip ahead.
    double track = 0;
    bool havePrevious = false;
    double px = 0, py = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double x = 0, y = 0;
        Project(samples[i].Lat, samples[i].Lon, x, y);
        if (std::isfinite(x) && std::isfinite(y)) {
            if (havePrevious) track += Distance(x - px, y - py);
            havePrevious = true;
            px = x;
            py = y;
            points_[i].X = x;
            points_[i].Y = y;
        }
        points_[i].Track = track;
    }
    const auto start = std::find_if(points_.begin(), points_.end(),
                                    [](const TPoint& p) { return !std::isnan(p.X); });
    startX_ = start != points_.end() ? start->X : 0;
    startY_ = start != points_.end() ? start->Y : 0;
    return true;
}

void TLapDeltaTrace::Project(long double lat, long double lon, double& x, double& y) const {
    x = static_cast<double>((lon - originLon_) * metresPerLon_);
    y = static_cast<double>((lat - originLat_) * metresPerLat_);
}

int TLapDeltaTrace::SegmentReaching(int from, double track) const {
    const int segments = static_cast<int>(points_.size()) - 1;
    if (from >= segments) return from;
    // The segment before the first sample beyond `track`.
    const auto beyond = GallopPartitionPoint(points_.begin() + from + 1, points_.end(),
                                             [track](const TPoint& p) { return p.Track <= track; });
    return static_cast<int>(beyond - points_.begin()) - 1;
}

double TLapDeltaTrace::SegmentDistance(int i, double x, double y, double& along) const {
    const double ax = points_[i].X, ay = points_[i].Y;
    const double vx = points_[i + 1].X - ax, vy = points_[i + 1].Y - ay;
    const double wx = x - ax, wy = y - ay;
    const double length2 = vx * vx + vy * vy;
    along = std::clamp(length2 > 0 ? (wx * vx + wy * vy) / length2 : 0.0, 0.0, 1.0);
    return Distance(wx - along * vx, wy - along * vy);
}

TLapDeltaTrace::TPlace TLapDeltaTrace::Nearest(double x, double y, int from, double window,
                                               double ahead) const {
    const int segments = static_cast<int>(points_.size()) - 1;
    TPlace place;
    if (from < 0 || from >= segments) return place;
    const double limit = points_[from].Track + window;
    // A first guess where the run has got to bounds the search from its start; it only lets
    // segments be skipped, never decides which one is nearest.
    double bound = NoDistance;
    if (ahead > 0 && ahead <= window) {
        const int guessed =
            std::min(SegmentReaching(from, points_[from].Track + ahead), segments - 1);
        double along = 0;
        const double guess = SegmentDistance(guessed, x, y, along);
        if (guess < bound) bound = guess;
    }
    double best = NoDistance;
    for (int i = from; i < segments && points_[i].Track <= limit;) {
        double along = 0;
        const double d = SegmentDistance(i, x, y, along);
        if (d < best) {  // strict: the first of equal distances stays
            best = d;
            place = {i, along};
        }
        // No point of the track s metres beyond sample i lies nearer than (distance to sample i)
        // - s, so a segment that ends before `reach` cannot come as near as the best so far; the
        // margin keeps rounding from skipping a segment that would tie.
        const double reach = points_[i].Track + Distance(x - points_[i].X, y - points_[i].Y) -
                             (std::min(best, bound) + SkipMargin);
        i = reach > points_[i + 1].Track ? std::max(SegmentReaching(i + 1, reach), i + 1) : i + 1;
    }
    return place;
}

long double TLapDeltaTrace::TimeAt(const TLapDtRec& reference, TPlace place) {
    const TLapDtSample& a = reference.Samples[static_cast<std::size_t>(place.Segment)];
    const TLapDtSample& b = reference.Samples[static_cast<std::size_t>(place.Segment) + 1];
    if (!(place.Along > 0)) return a.ElapsedSec;
    if (place.Along >= 1) return b.ElapsedSec;  // at the end itself its own time
    return a.ElapsedSec + static_cast<long double>(place.Along) * (b.ElapsedSec - a.ElapsedSec);
}

double TLapDeltaTrace::TrackAt(TPlace place) const {
    if (place.Segment < 0 || static_cast<std::size_t>(place.Segment) + 1 >= points_.size())
        return std::numeric_limits<double>::quiet_NaN();
    const double a = points_[static_cast<std::size_t>(place.Segment)].Track;
    const double b = points_[static_cast<std::size_t>(place.Segment) + 1].Track;
    return a + place.Along * (b - a);
}

void TLapDeltaMatch::Restart(const TLapDeltaTrace& trace) {
    nextSample_ = 0;
    segment_ = 0;
    // Before any match the run is taken to be where the trace starts.
    matchX_ = trace.StartX();
    matchY_ = trace.StartY();
}

long double TLapDeltaMatch::Gap(const TLapDeltaTrace& trace, const TLapDtRec& reference,
                                const TLapDtRec& run, long double time) {
    const std::vector<TLapDtSample>& samples = run.Samples;
    if (reference.Samples.empty() || samples.empty() || std::isnan(time))
        return std::numeric_limits<long double>::quiet_NaN();
    // The run's time within its own span: after its last sample it stands there.
    const long double first = samples.front().ElapsedSec, last = samples.back().ElapsedSec;
    long double t = time;
    if (t > last) t = last;
    if (t < first) t = first;

    const TLapDeltaTrace::TRunKey key = TLapDeltaTrace::KeyOf(run);
    if (!(key == key_)) {
        key_ = key;
        // The run's path in the trace's frame, once: a replay passes every sample.
        runX_.resize(samples.size());
        runY_.resize(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            trace.Project(samples[i].Lat, samples[i].Lon, runX_[i], runY_[i]);
        Restart(trace);
    } else if (!(t >= lastTime_)) {
        Restart(trace);
    }
    lastTime_ = t;

    if (reference.Samples.size() == 1) {
        lastPlace_ = {};
        return t - reference.Samples.front().ElapsedSec;
    }

    // Carry the match forward along the run's path up to t.
    const int end = SamplesUpTo(run, t, nextSample_);
    for (; nextSample_ < end; ++nextSample_) {
        const double x = runX_[static_cast<std::size_t>(nextSample_)];
        const double y = runY_[static_cast<std::size_t>(nextSample_)];
        const double moved = Distance(x - matchX_, y - matchY_);
        if (!(moved >= LapDeltaStrideMetres)) continue;  // NaN positions too
        const TLapDeltaTrace::TPlace found =
            trace.Nearest(x, y, segment_, LapDeltaWindowMetres + 2 * moved, moved);
        if (found.Segment < 0) continue;
        segment_ = found.Segment;
        matchX_ = x;
        matchY_ = y;
    }

    TLapDtState state;
    CalcLapDtStateNear(run, t, end - 1, state);
    double x = 0, y = 0;
    trace.Project(state.Lat, state.Lon, x, y);
    const double moved = Distance(x - matchX_, y - matchY_);
    const TLapDeltaTrace::TPlace found =
        trace.Nearest(x, y, segment_, LapDeltaWindowMetres + 2 * moved, moved);
    lastPlace_ = found;
    if (found.Segment < 0) return std::numeric_limits<long double>::quiet_NaN();
    return t - TLapDeltaTrace::TimeAt(reference, found);
}

long double TLapDeltas::Gap(const TLapDtRec& reference, const TLapDtRec& run, int slot,
                            long double time) {
    if (slot < 0 || slot >= MaxSlotsLimit) return std::numeric_limits<long double>::quiet_NaN();
    if (trace_.Follow(reference))
        for (TLapDeltaMatch& m : matches_) m.Reset();
    return matches_[static_cast<std::size_t>(slot)].Gap(trace_, reference, run, time);
}

long double LapDelta(const TLapDtRec& reference, const TLapDtRec& run, long double time) {
    TLapDeltaTrace trace;
    trace.Follow(reference);
    TLapDeltaMatch match;
    return match.Gap(trace, reference, run, time);
}
