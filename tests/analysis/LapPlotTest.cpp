/*
 * Checks the lap plot data built from three synthetic laps, A, B and Slow, together with the
 * shared sector lines. Each point of the gap curve is compared with SlotLapDelta at that point's
 * time and with the plans' own times at that distance. The reference slot must follow
 * DeltaReference, and mph must change only the speed values. The reference cursor must convert
 * time and distance both ways, and DecimateSeries must keep each column's least and greatest
 * values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/LapPlot.h"
#include "analysis/Sectors.h"
#include "editions/Edition.h"
#include "rundata/RunLoader.h"
#include "rundata/StatesAtTime.h"
#include "support/KnownLaps.h"

namespace {

using knownlaps::MakeLap;
using knownlaps::TLapPlan;

const TLapPlan A{20, 10, 150, nullptr, "A"};
const TLapPlan B{10, 20, 150, nullptr, "B"};
const TLapPlan Slow{12, 12, 400, nullptr, "Slow"};

TModel ThreeLaps() {
    TModel model(EditionHD2);
    for (const TLapPlan& plan : {A, B, Slow}) AddRun(model, MakeLap(plan));
    model.SectorLines = knownlaps::Lines();
    return model;
}

// The curve at distance x: the points on either side joined by a straight line.
double CurveAt(const TPlotSeries& s, double x) {
    // This takes the first segment whose ends bracket x and interpolates along it. A zero-length
    // segment gives its left value, and x outside the series gives NaN.
    for (std::size_t i = 1; i < s.X.size(); ++i)
        if (s.X[i - 1] <= x && x <= s.X[i]) {
            const double f = s.X[i] > s.X[i - 1] ? (x - s.X[i - 1]) / (s.X[i] - s.X[i - 1]) : 0;
            return s.Y[i - 1] + f * (s.Y[i] - s.Y[i - 1]);
        }
    return NAN;
}

TEST(LapPlot, TheGapCurveIsTheLiveGapAtEachDistance) {
    TModel model = ThreeLaps();
    const TLapPlotData data = MakeLapPlotData(model);
    ASSERT_EQ(data.ReferenceSlot, 0);
    EXPECT_NEAR(data.LapMetres, 400, 0.01);
    ASSERT_EQ(data.Gap.size(), 3u);
    for (const int slot : {1, 2}) {
        const TPlotSeries& gap = data.Gap[static_cast<std::size_t>(slot)];
        const TLapPlan& plan = slot == 1 ? B : Slow;
        ASSERT_GT(gap.X.size(), 50u);
        // Every seventh point is checked, which keeps the test short while still covering the
        // whole lap.
        for (std::size_t i = 0; i < gap.X.size(); i += 7) {
            // The live gap at the run's time, and the run's own place then.
            const long double live = SlotLapDelta(model, slot, gap.T[i]);
            EXPECT_NEAR(gap.Y[i], static_cast<double>(live), 1e-9) << slot << " " << i;
            const double x = plan.XAt(static_cast<double>(gap.T[i]));
            EXPECT_NEAR(gap.X[i], x, 0.01);
            // Against the laps' own times at that distance, and along the curve between points.
            EXPECT_NEAR(gap.Y[i], plan.TimeAt(x) - A.TimeAt(x), 0.001);
            // Points inside 5 to 395 m are also probed 0.37 m ahead, between samples, with a
            // looser 0.02 s tolerance.
            if (x > 5 && x < 395) {
                const double between = x + 0.37;
                EXPECT_NEAR(CurveAt(gap, between), plan.TimeAt(between) - A.TimeAt(between), 0.02);
            }
        }
    }
    // The sector lines where the reference crosses them.
    ASSERT_EQ(data.SectorMetres.size(), 3u);
    // With three sector lines, the middle one is crossed at 200 m by reference A.
    EXPECT_NEAR(data.SectorMetres[1], 200, 0.01);
}

TEST(LapPlot, TheFastestLapAsReference) {
    TModel model = ThreeLaps();
    model.DeltaReference = TDeltaReference::Best;
    EXPECT_EQ(DeltaReferenceSlot(model), 1);  // B: 27.5 s against A's 32.5 s
    const TLapPlotData data = MakeLapPlotData(model);
    EXPECT_EQ(data.ReferenceSlot, 1);
    const TPlotSeries& a = data.Gap[0];
    for (std::size_t i = 0; i < a.X.size(); i += 11)
        EXPECT_NEAR(a.Y[i], static_cast<double>(SlotLapDelta(model, 0, a.T[i])), 1e-9);
    // SlotLapDelta of the reference slot itself is NaN at any time.
    EXPECT_TRUE(std::isnan(SlotLapDelta(model, 1, 10)));  // the reference has no gap
}

TEST(LapPlot, SpeedsInMphWithTheGapsAndDistancesAsInKmh) {
    TModel model = ThreeLaps();
    const TLapPlotData kmh = MakeLapPlotData(model);
    model.Units = TUnits::Mph;
    const TLapPlotData mph = MakeLapPlotData(model);
    ASSERT_EQ(mph.Speed.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(mph.Gap[k].Y, kmh.Gap[k].Y);
        EXPECT_EQ(mph.Speed[k].X, kmh.Speed[k].X);
        ASSERT_EQ(mph.Speed[k].Y.size(), kmh.Speed[k].Y.size());
        ASSERT_FALSE(mph.Speed[k].Y.empty());
        for (std::size_t i = 0; i < mph.Speed[k].Y.size(); ++i)
            EXPECT_NEAR(mph.Speed[k].Y[i], kmh.Speed[k].Y[i] / 1.609344, 1e-9);
    }
    EXPECT_EQ(mph.SectorMetres, kmh.SectorMetres);
}

TEST(LapPlot, CursorAndSeekGoBetweenTimeAndDistance) {
    const TLapPlotData data = MakeLapPlotData(ThreeLaps());
    for (const double x : {0.0, 37.5, 150.0, 333.0}) {
        const long double t = ReferenceTimeAt(data, x);
        EXPECT_NEAR(static_cast<double>(t), A.TimeAt(x), 1e-6);
        EXPECT_NEAR(ReferenceMetresAt(data, t), x, 1e-6);
    }
    EXPECT_TRUE(std::isnan(ReferenceMetresAt(data, NAN)));
}

TEST(DecimateSeries, KeepsTheLeastAndGreatestOfEachColumn) {
    TPlotSeries s;
    for (int i = 0; i < 1000; ++i) {
        s.X.push_back(i * 0.1);
        // Each run of ten samples, one unit of X, starts at 0 and holds one 50 and one -50, which
        // is what every one of the 100 columns must show. The NaN at index 500 must leave its
        // column's figures unchanged.
        s.Y.push_back(i % 10 == 3 ? 50 : i % 10 == 7 ? -50 : 0);
    }
    s.Y[500] = NAN;
    std::vector<TPlotColumn> columns;
    DecimateSeries(s, 0, 100, 100, columns);
    ASSERT_EQ(columns.size(), 100u);
    for (const TPlotColumn& c : columns) {
        ASSERT_TRUE(c.Any);
        EXPECT_EQ(c.Min, -50);
        EXPECT_EQ(c.Max, 50);
        EXPECT_EQ(c.First, 0);
    }
    // The columns vector is reused, and every column must come back with Any false.
    DecimateSeries(s, 10, 10, 100, columns);  // an empty stretch
    for (const TPlotColumn& c : columns) EXPECT_FALSE(c.Any);
}

}  // namespace
