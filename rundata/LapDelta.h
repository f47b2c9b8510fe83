#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "rundata/LapData.h"

// The gap of a run to the reference run (slot 0's) at a run time t: t minus the time at which the
// reference passed the same place. The place is the point of the reference's trace nearest to the
// run's position at t, its time interpolated within that segment as a click on the map does: the
// foot point splits the segment, and the times of its ends, in that proportion. Distances are
// measured in metres (a flat frame around the reference's start), not in plain degrees as the
// click measures them: at 35 degrees of latitude plain degrees shift the foot point of a run
// half a metre beside the reference by some centimetres, milliseconds of gap. The search moves
// forward along the reference's trace from the last match and looks only at a window of track ahead
// of it, so that a stretch of the circuit that passes close by (the other side of a hairpin, the
// straight beyond the start line) is never taken.
//
// Matches are made along the run's own path: every few metres of it (at its samples) the match is
// carried forward, and the position at t is matched from the last of those. The gap at t therefore
// depends on t alone, never on which times were asked before, so a playback, an export and a
// single frame agree; a time earlier than the one before starts the search again at the trace's
// start. After the run's last sample the gap stays at its value there.

// Track ahead of the last match that a search looks at, in metres, besides twice the distance the
// run has moved since that match.
inline constexpr double LapDeltaWindowMetres = 30;
// A match is carried forward once the run has moved this far from the place of the last one.
inline constexpr double LapDeltaStrideMetres = 5;

// Slot 0's trace in a flat frame of metres around its first usable sample, with the length of
// track from the start to each sample.
class TLapDeltaTrace {
  public:
    // Rebuilds the frame when `reference` is not the run it was made from; true when it did.
    bool Follow(const TLapDtRec& reference);

    std::size_t Size() const { return points_.size(); }
    void Project(long double lat, long double lon, double& x, double& y) const;
    // A point of the trace: its segment (from sample Segment to the next) and how far along it,
    // 0 to 1.
    struct TPlace {
        int Segment = -1;
        double Along = 0;
    };
    // The point nearest to (x, y) on the segments from `from` on that start within `window` metres
    // of track beyond segment `from`, the first of equal distances; Segment -1 when no segment has
    // a usable distance. `ahead`, the metres the run has moved since its match on `from`, is a
    // guess that speeds the search up and does not change its result.
    TPlace Nearest(double x, double y, int from, double window, double ahead) const;
    // The time at which `reference` passed the place.
    static long double TimeAt(const TLapDtRec& reference, TPlace place);
    // Metres of track from the first usable sample to the place, and to sample i.
    double TrackAt(TPlace place) const;
    double Track(std::size_t i) const { return points_[i].Track; }
    // Whether sample i has a usable position.
    bool UsableAt(std::size_t i) const { return !std::isnan(points_[i].X); }
    // The trace's first usable position (where a search starts).
    double StartX() const { return startX_; }
    double StartY() const { return startY_; }

  private:
    struct TRunKey {
        const TLapDtSample* Data = nullptr;
        std::size_t Size = 0;
        long double FirstTime = 0, FirstLat = 0, FirstLon = 0;
        long double LastTime = 0, LastLat = 0, LastLon = 0;
        bool operator==(const TRunKey& other) const;
    };
    static TRunKey KeyOf(const TLapDtRec& run);
    friend class TLapDeltaMatch;

    // The first segment from `from` on that ends beyond `track` metres (the last one if none).
    int SegmentReaching(int from, double track) const;
    // Distance of (x, y) from segment i, and how far along it its nearest point lies.
    double SegmentDistance(int i, double x, double y, double& along) const;

    TRunKey key_;
    bool built_ = false;
    long double originLat_ = 0, originLon_ = 0;
    long double metresPerLat_ = 0, metresPerLon_ = 0;
    double startX_ = 0, startY_ = 0;
    // One per sample: its place, NaN where its position is unusable, and the metres of track from
    // the first usable sample. Kept together: a search reads all three of each point it visits.
    struct TPoint {
        double X = 0, Y = 0, Track = 0;
    };
    std::vector<TPoint> points_;
};

// The search state of one run's gap, carried from one time to the next.
class TLapDeltaMatch {
  public:
    // The gap of `run` at `time` to the run `trace` was made from (`reference`); NaN when either
    // run has no samples, the time is not a number, or no segment of the trace has a usable
    // distance.
    long double Gap(const TLapDeltaTrace& trace, const TLapDtRec& reference, const TLapDtRec& run,
                    long double time);
    // Forget the matches (the reference changed).
    void Reset() { key_ = {}; }
    // The place of the reference the last gap was measured at (Segment -1 when it had none).
    TLapDeltaTrace::TPlace LastPlace() const { return lastPlace_; }

  private:
    void Restart(const TLapDeltaTrace& trace);

    TLapDeltaTrace::TRunKey key_;
    long double lastTime_ = 0;
    int nextSample_ = 0;               // the run's samples before this one have been matched
    int segment_ = 0;                  // the segment of the last match
    double matchX_ = 0, matchY_ = 0;   // the run's position at the last match
    std::vector<double> runX_, runY_;  // the run's samples in the trace's frame
    TLapDeltaTrace::TPlace lastPlace_;
};

// The gaps of every slot to slot 0, with their search state kept between frames.
class TLapDeltas {
  public:
    // The gap of `run`, shown in `slot` (1 and up), at `time` to `reference`.
    long double Gap(const TLapDtRec& reference, const TLapDtRec& run, int slot, long double time);

  private:
    TLapDeltaTrace trace_;
    std::array<TLapDeltaMatch, MaxSlotsLimit> matches_;
};

// The gap of `run` at `time` to `reference`, searched afresh.
long double LapDelta(const TLapDtRec& reference, const TLapDtRec& run, long double time);
