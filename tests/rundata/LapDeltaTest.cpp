#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "rundata/LapDelta.h"
#include "rundata/LapState.h"
#include "rundata/Model.h"
#include "rundata/RunTestData.h"

using rundatatest::Sample;

namespace {

constexpr long double OriginLat = 35, OriginLon = 139;
constexpr long double MetresPerDegree = EarthRadius * Pi / 180;
const long double MetresPerDegreeLon = MetresPerDegree * std::cos(OriginLat * Pi / 180);

// A stadium circuit, anticlockwise: 300 m east, a hairpin of radius r, 300 m back west 2r beside
// the first straight, and a hairpin back to the start line. With a small r the straights pass close
// by. A place is given by its distance s from the start line and its offset to the left (inwards).
struct TCircuit {
    long double Radius;
    long double Straight = 300;
    long double Length() const { return 2 * Straight + 2 * Pi * Radius; }
    void At(long double s, long double offset, long double& x, long double& y) const {
        s = std::fmod(s, Length());
        const long double arc = Pi * Radius;
        long double nx = 0, ny = 0;  // the left normal
        if (s < Straight) {
            x = s;
            y = 0;
            ny = 1;
        } else if (s < Straight + arc) {
            const long double a = (s - Straight) / Radius;
            x = Straight + Radius * std::sin(a);
            y = Radius - Radius * std::cos(a);
            nx = -std::sin(a);
            ny = std::cos(a);
        } else if (s < 2 * Straight + arc) {
            x = Straight - (s - Straight - arc);
            y = 2 * Radius;
            ny = -1;
        } else {
            const long double a = (s - 2 * Straight - arc) / Radius;
            x = -Radius * std::sin(a);
            y = Radius + Radius * std::cos(a);
            nx = std::sin(a);
            ny = -std::cos(a);
        }
        x += offset * nx;
        y += offset * ny;
    }
};

using TProfile = std::function<long double(long double)>;

// A run along the circuit that is distance(t) from the start line at time t, offset(s) to the left
// of the centre line, sampled `rate` times a second until it has covered `laps` laps.
TLapDtRec Drive(const TCircuit& circuit, const TProfile& distance, const TProfile& offset,
                long double rate, long double laps) {
    TLapDtRec run;
    for (int i = 0;; ++i) {
        const long double t = i / rate;
        const long double s = distance(t);
        long double x = 0, y = 0;
        circuit.At(s, offset(s), x, y);
        run.Samples.push_back(
            Sample(t, OriginLat + y / MetresPerDegree, OriginLon + x / MetresPerDegreeLon, 100));
        if (s >= laps * circuit.Length()) break;
    }
    run.Count = static_cast<std::int32_t>(run.Samples.size());
    run.Duration = run.Samples.back().ElapsedDays;
    run.TimesNonDecreasing = TimesNonDecreasing(run.Samples);
    return run;
}

// The time at which a run with the increasing distance(t) reached `s`.
long double TimeAt(const std::function<long double(long double)>& distance, long double s) {
    long double lo = 0, hi = 1000;
    for (int i = 0; i < 200; ++i) {
        const long double mid = (lo + hi) / 2;
        (distance(mid) < s ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

// Both runs go on past the start line; the reference a little further, so that it has passed
// every place the other run reaches.
constexpr long double Laps = 1.15L;
constexpr long double ReferenceLaps = 1.2L;

// The reference speeds up and slows down; the other run in another rhythm, so the gap swings both
// ways.
long double ReferenceDistance(long double t) { return 25 * t + 20 * std::sin(0.5L * t); }
long double RunDistance(long double t) {
    return 26 * t + 30 * (std::sin(0.3L * t + 1) - std::sin(1.0L));
}

// Two laps on one circuit. With a line apart, the other run keeps `apart` metres inside the centre
// line all the way; the reference keeps to the centre line on its first lap up to the back
// straight, where it moves over to the other run's line. After the start line the reference is
// right on the other run's line, where the other run passed `apart` beside its first pass: only
// the window of the search keeps the start of the run on that first pass.
struct TLaps {
    TLapDtRec Reference, Run;
};
TLaps DriveLaps(const TCircuit& c, long double referenceRate, long double apart) {
    const TProfile referenceOffset = [c, apart](long double s) {
        const long double from = c.Straight + Pi * c.Radius + 50, to = from + 200;
        return std::clamp((s - from) / (to - from), 0.0L, 1.0L) * apart;
    };
    const TProfile runOffset = [apart](long double) { return apart; };
    return {Drive(c, ReferenceDistance, referenceOffset, referenceRate, ReferenceLaps),
            Drive(c, RunDistance, runOffset, 10, Laps)};
}

TLapDtRec MakeRun(std::vector<TLapDtSample> samples) {
    TLapDtRec run;
    run.Samples = std::move(samples);
    run.Count = static_cast<std::int32_t>(run.Samples.size());
    run.TimesNonDecreasing = TimesNonDecreasing(run.Samples);
    return run;
}

}  // namespace

// At every sample of the run, the gap is the time the run took to that place minus the time the
// reference took, to the millisecond: on the straights, through hairpins whose two sides lie 4, 8
// or 30 m apart, and after the start line, where the run is back on the first straight.
TEST(LapDelta, KnownSpeedProfilesToTheMillisecond) {
    struct TCase {
        long double Radius, ReferenceRate, Apart;
    };
    // A reference line apart from the run's bends the reference's trace off the run's path, by
    // more where its samples lie further apart: 100 samples a second keep that well within 1 ms.
    for (const TCase c : {TCase{2, 50, 0}, TCase{15, 50, 0}, TCase{4, 100, 0.5L}}) {
        SCOPED_TRACE(testing::Message() << "radius " << static_cast<double>(c.Radius) << ", apart "
                                        << static_cast<double>(c.Apart));
        const TCircuit circuit{c.Radius};
        const TLaps laps = DriveLaps(circuit, c.ReferenceRate, c.Apart);
        TLapDeltas deltas;
        long double least = 0, most = 0;
        int pastTheLine = 0;
        for (const TLapDtSample& s : laps.Run.Samples) {
            const long double t = s.ElapsedSec;
            const long double travelled = RunDistance(t);
            const long double expected = t - TimeAt(ReferenceDistance, travelled);
            const long double gap = deltas.Gap(laps.Reference, laps.Run, 1, t);
            ASSERT_NEAR(static_cast<double>(gap), static_cast<double>(expected), 0.001)
                << "at " << static_cast<double>(t) << " s, " << static_cast<double>(travelled)
                << " m";
            least = std::min(least, gap);
            most = std::max(most, gap);
            if (travelled > circuit.Length()) ++pastTheLine;
        }
        EXPECT_GT(pastTheLine, 20);  // the end of the run lies on the first straight again
        EXPECT_LT(least, -0.5);      // the run is ahead at times and behind at others
        EXPECT_GT(most, 0.5);
    }
}

// The gap depends on the time alone: asked in order, in random order (a time earlier than the one
// before starts the search again) or afresh, it is the same value.
TEST(LapDelta, SameGapWhateverTheOrderOfTimes) {
    const TLaps laps = DriveLaps(TCircuit{4}, 50, 0.5L);
    const TLapDtRec& reference = laps.Reference;
    const TLapDtRec& run = laps.Run;
    const long double end = run.Samples.back().ElapsedSec;
    std::vector<long double> times;
    for (long double t = 0; t <= end + 1; t += 0.066L) times.push_back(t);

    TLapDeltas inOrder;
    std::vector<long double> gaps;
    for (long double t : times) gaps.push_back(inOrder.Gap(reference, run, 1, t));

    std::vector<std::size_t> order(times.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::mt19937 random(16);
    std::shuffle(order.begin(), order.end(), random);
    TLapDeltas shuffled;
    for (std::size_t n = 0; n < order.size(); ++n) {
        const std::size_t i = order[n];
        ASSERT_EQ(shuffled.Gap(reference, run, 2, times[i]), gaps[i])
            << static_cast<double>(times[i]);
        if (n % 25 == 0) {
            ASSERT_EQ(LapDelta(reference, run, times[i]), gaps[i]);
        }
    }
    // After its last sample the run stands there, and so does its gap.
    EXPECT_EQ(gaps.back(), LapDelta(reference, run, end));
}

// A run replaced in its slot (loaded, or moved down by a removal) is matched afresh, and so is a
// new reference.
TEST(LapDelta, ReplacedRunsAreMatchedAfresh) {
    const TCircuit circuit{15};
    const TLaps laps = DriveLaps(circuit, 50, 0);
    const TLapDtRec& reference = laps.Reference;
    const TLapDtRec& slow = laps.Run;
    const TProfile centre = [](long double) { return 0.0L; };
    const TLapDtRec same = Drive(circuit, ReferenceDistance, centre, 10, Laps);
    TLapDeltas deltas;
    EXPECT_LT(std::fabs(deltas.Gap(reference, slow, 1, 20) - LapDelta(reference, slow, 20)), 1e-12);
    EXPECT_NEAR(static_cast<double>(deltas.Gap(reference, same, 1, 25)), 0, 0.001);
    EXPECT_NEAR(static_cast<double>(deltas.Gap(same, reference, 1, 26)), 0, 0.001);
    EXPECT_EQ(deltas.Gap(same, slow, 1, 27), LapDelta(same, slow, 27));
}

TEST(LapDelta, RunsWithoutUsableData) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const TLapDtRec empty;
    const TLapDtRec one = MakeRun({Sample(2, 35, 139, 50)});
    const TLapDtRec line = MakeRun(
        {Sample(0, 35, 139, 50), Sample(1, 35, 139.0001L, 50), Sample(2, 35, 139.0002L, 50)});
    EXPECT_TRUE(std::isnan(LapDelta(empty, line, 1)));
    EXPECT_TRUE(std::isnan(LapDelta(line, empty, 1)));
    EXPECT_TRUE(std::isnan(LapDelta(line, line, nan)));
    EXPECT_EQ(LapDelta(one, line, 1.5L), -0.5L);  // a reference of one place
    EXPECT_NEAR(static_cast<double>(LapDelta(line, line, 1.5L)), 0, 1e-9);
    // Unusable positions are passed over; where nothing is usable there is no gap.
    const TLapDtRec holes = MakeRun({Sample(0, 35, 139, 50), Sample(1, nan, 139.0001L, 50),
                                     Sample(2, 35, 139.0001L, 50), Sample(3, 35, 139.0002L, 50),
                                     Sample(4, 35, 1e4000L, 50)});
    EXPECT_EQ(LapDelta(holes, line, 2), -1);
    EXPECT_TRUE(std::isnan(LapDelta(line, MakeRun({Sample(0, nan, nan, 0)}), 0)));
    const TLapDtRec allNan = MakeRun({Sample(0, nan, 139, 0), Sample(1, 35, nan, 0)});
    EXPECT_TRUE(std::isnan(LapDelta(allNan, line, 1)));
    // A standing reference (every segment of zero length) gives its start time.
    const TLapDtRec standing = MakeRun({Sample(0, 35, 139, 0), Sample(5, 35, 139, 0)});
    EXPECT_EQ(LapDelta(standing, line, 2), 2);
}
