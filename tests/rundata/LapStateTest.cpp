#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "rundata/LapState.h"
#include "rundata/RunTestData.h"

using namespace rundatatest;

namespace {

TLapDtRec MakeRun(const std::vector<TLapDtSample>& samples) {
    TLapDtRec run;
    run.Samples = samples;
    run.Count = static_cast<std::int32_t>(samples.size());
    run.TimesNonDecreasing = TimesNonDecreasing(samples);
    return run;
}

TLapDtState StateAt(const TLapDtRec& run, long double t) {
    TLapDtState s;
    CalcLapDtState(run, t, s);
    return s;
}

bool SameState(const TLapDtState& a, const TLapDtState& b) {
    auto same = [](long double x, long double y) {
        return x == y || (std::isnan(x) && std::isnan(y));
    };
    return same(a.Lat, b.Lat) && same(a.Lon, b.Lon) && same(a.Speed, b.Speed) &&
           same(a.Heading, b.Heading);
}

}  // namespace

TEST(LapState, StateAtTimes) {
    // Times 0, 1, 1, 2 with values that tell the samples apart.
    const TLapDtRec run = MakeRun({
        Sample(0, 10, 20, 30, 40),
        Sample(1, 11, 21, 31, 41),
        Sample(1, 12, 22, 32, 42),
        Sample(2, 14, 24, 36, 46),
    });
    struct Case {
        long double t;
        long double lat, lon, speed, heading;
    };
    const Case cases[] = {
        {0, 10, 20, 30, 40},                 // exact first sample
        {-5, 10, 20, 30, 40},                // before the first sample: its values
        {0.5L, 10.5L, 20.5L, 30.5L, 40.5L},  // halfway: arithmetic means
        {1, 11, 21, 31, 41},                 // equal times: the first of them
        {1.5L, 13, 23, 34, 44},              // between the third and the fourth sample
        {2, 14, 24, 36, 46},                 // the last sample exactly
        {2.0001L, 14, 24, 36, 46},           // after the end: the last sample
        {1e30L, 14, 24, 36, 46},
        {std::numeric_limits<long double>::infinity(), 14, 24, 36, 46},
    };
    for (const Case& c : cases) {
        const TLapDtState s = StateAt(run, c.t);
        EXPECT_EQ(s.Lat, c.lat) << static_cast<double>(c.t);
        EXPECT_EQ(s.Lon, c.lon) << static_cast<double>(c.t);
        EXPECT_EQ(s.Speed, c.speed) << static_cast<double>(c.t);
        EXPECT_EQ(s.Heading, c.heading) << static_cast<double>(c.t);
    }
}

TEST(LapState, HeadingAlongTheShorterArc) {
    struct Case {
        long double h0, h1, f, heading;
    };
    const Case cases[] = {
        {350, 10, 0.5L, 0},   // 360 becomes 0
        {10, 350, 0.5L, 0},   // 0 stays 0
        {0, 180, 0.25L, 45},  // exactly 180 apart: linear
        {180, 0, 0.25L, 135}, {340, 20, 0.25L, 350}, {20, 340, 0.25L, 10},
        {350, 10, 0.75L, 5},  {10, 350, 0.75L, 355}, {90, 100, 0.5L, 95},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InterpDeg(c.f, 0, 1, c.h0, c.h1), c.heading)
            << static_cast<double>(c.h0) << " " << static_cast<double>(c.h1);
        // The same through a run: an exact sample time is not interpolated.
        const TLapDtRec run = MakeRun({Sample(0, 0, 0, 0, c.h0), Sample(1, 0, 0, 0, c.h1)});
        EXPECT_EQ(StateAt(run, c.f).Heading, c.heading);
        EXPECT_EQ(StateAt(run, 1).Heading, c.h1);
    }
    long double lat = 0, lon = 0;
    InterpLin(3, 2, 6, 10, 20, 30, 60, lat, lon);
    EXPECT_EQ(lat, 15);
    EXPECT_EQ(lon, 30);
    EXPECT_EQ(Dist2D(1, 2, 4, 6), 5);
}

TEST(LapState, EmptyRunLeavesTheStateAlone) {
    TLapDtState s{1, 2, 3, 4};
    CalcLapDtState(TLapDtRec{}, 0, s);
    EXPECT_EQ(s.Lat, 1);
    EXPECT_EQ(s.Heading, 4);
}

// The bisection over ordered times must find what the scan finds, repeated times included; the
// search from a guess finds the same whatever the guess (before, at, after the answer, outside).
TEST(LapState, BisectionAndGuessedSearchAgreeWithTheScan) {
    std::mt19937_64 rng(4242);
    for (int r = 0; r < 300; ++r) {
        const int n = 1 + static_cast<int>(rng() % 60);
        std::vector<TLapDtSample> samples;
        long double t = static_cast<long double>(rng() % 3);
        for (int i = 0; i < n; ++i) {
            if (rng() % 3 != 0) t += static_cast<long double>(rng() % 4) / 4;  // often repeated
            samples.push_back(Sample(t, rng() % 1000, rng() % 1000, rng() % 300, rng() % 360));
        }
        TLapDtRec bisect = MakeRun(samples);
        ASSERT_TRUE(bisect.TimesNonDecreasing);
        TLapDtRec scan = bisect;
        scan.TimesNonDecreasing = false;
        for (int q = 0; q < 50; ++q) {
            // Exact sample times, quarter steps between them and beyond both ends.
            const long double time =
                q % 2 == 0 ? samples[rng() % n].ElapsedSec
                           : static_cast<long double>(static_cast<int>(rng() % 100) - 10) / 4;
            const int expected = FirstSampleNotBeforeByScan(bisect, time);
            ASSERT_EQ(FirstSampleNotBefore(bisect, time), expected);
            ASSERT_TRUE(SameState(StateAt(bisect, time), StateAt(scan, time)))
                << "run " << r << " time " << static_cast<double>(time);
            for (int guess = -1; guess <= n + 1; ++guess) {
                ASSERT_EQ(FirstSampleNotBeforeNear(bisect, time, guess), expected)
                    << "run " << r << " time " << static_cast<double>(time) << " guess " << guess;
                TLapDtState near;
                CalcLapDtStateNear(bisect, time, guess, near);
                ASSERT_TRUE(SameState(near, StateAt(scan, time))) << "guess " << guess;
            }
        }
    }
}

TEST(LapState, UnorderedAndNaNTimesUseTheScan) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const std::vector<TLapDtSample> backwards = {Sample(0, 0, 0, 0), Sample(5, 5, 0, 0),
                                                 Sample(3, 3, 0, 0), Sample(10, 10, 0, 0)};
    EXPECT_FALSE(TimesNonDecreasing(backwards));
    const TLapDtRec run = MakeRun(backwards);
    EXPECT_EQ(StateAt(run, 4).Lat, 4);  // the first sample not earlier is the one at 5
    EXPECT_EQ(StateAt(run, 11).Lat, 10);
    EXPECT_FALSE(TimesNonDecreasing({Sample(0, 0, 0, 0), Sample(nan, 0, 0, 0)}));
    const TLapDtRec withNaN =
        MakeRun({Sample(0, 1, 0, 0), Sample(nan, 2, 0, 0), Sample(2, 3, 0, 0)});
    // A NaN time is not earlier than any time: the interpolation towards it gives NaN, not UB.
    EXPECT_TRUE(std::isnan(StateAt(withNaN, 1).Lat));
    EXPECT_EQ(StateAt(withNaN, nan).Lat, 1);  // a NaN time matches nothing: the first sample
}
