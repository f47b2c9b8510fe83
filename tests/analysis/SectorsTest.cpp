#include <gtest/gtest.h>

#include <cmath>

#include "analysis/Sectors.h"
#include "editions/Edition.h"
#include "rundata/RunLoader.h"
#include "rundata/StatesAtTime.h"
#include "support/KnownLaps.h"

namespace {

using knownlaps::MakeLap;
using knownlaps::TLapPlan;

constexpr double Ms = 0.001;

// A: quick to 150 m, then slow; B: slow to 160 m, then quick; C: even, and around the line at
// 200 m.
const TLapPlan A{20, 10, 150, nullptr, "A"};
const TLapPlan B{10, 20, 160, nullptr, "B"};
const TLapPlan C{15, 15, 400, knownlaps::AroundTheMiddle, "C"};

TEST(SectorTimes, CrossingsInterpolatedToTheMillisecond) {
    for (const TLapPlan& plan : {A, B}) {
        const std::vector<long double> t = SectorTimes(MakeLap(plan), knownlaps::Lines());
        ASSERT_EQ(t.size(), 4u);
        const double bounds[] = {0, 100, 200, 300, 400};
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(static_cast<double>(t[k]), plan.Through(bounds[k], bounds[k + 1]), Ms)
                << plan.Name << " sector " << k + 1;
    }
}

TEST(SectorTimes, AMissedLineLeavesBothSectorsBesideItWithoutATime) {
    const std::vector<long double> t = SectorTimes(MakeLap(C), knownlaps::Lines());
    ASSERT_EQ(t.size(), 4u);
    EXPECT_NEAR(static_cast<double>(t[0]), 100 / 15.0, Ms);
    EXPECT_TRUE(std::isnan(t[1]));
    EXPECT_TRUE(std::isnan(t[2]));
    EXPECT_NEAR(static_cast<double>(t[3]), 100 / 15.0, Ms);
}

TEST(SectorTable, BestOfEachSectorAndTheTheoreticalBestTheirSum) {
    TModel model(EditionHD2);
    for (const TLapPlan& plan : {A, B, C})
        ASSERT_EQ(AddRun(model, MakeLap(plan)).Status, TLoadStatus::Added);
    const TSectorTable table = MakeSectorTable(model, knownlaps::Lines());
    ASSERT_EQ(table.SectorCount, 4);
    ASSERT_EQ(table.Rows.size(), 3u);
    // S1: A 5, B 10, C 6.667; S2: A 7.5, B 8; S3 and S4: B 5.
    const double best[] = {5, 7.5, 5, 5};
    const int bestSlot[] = {0, 0, 1, 1};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(static_cast<double>(table.Best[k]), best[k], Ms) << k;
        EXPECT_EQ(table.BestSlot[k], bestSlot[k]) << k;
    }
    long double sum = 0;
    for (const long double b : table.Best) sum += ToTheMillisecond(b);
    EXPECT_EQ(table.TheoreticalBest, sum);
    EXPECT_NEAR(static_cast<double>(table.TheoreticalBest), 22.5, Ms);
    // Losses: A loses 5 s in S3, B 0.5 s in S2; the lap of B (28 s) is 5.5 s off the theoretical
    // best.
    EXPECT_NEAR(static_cast<double>(table.Rows[0].Losses[2]), 5, Ms);
    EXPECT_NEAR(static_cast<double>(table.Rows[0].Losses[0]), 0, Ms);
    EXPECT_NEAR(static_cast<double>(table.Rows[1].Losses[1]), 0.5, Ms);
    EXPECT_NEAR(static_cast<double>(table.Rows[1].LossToTheoretical), 28 - 22.5, Ms);
    EXPECT_TRUE(std::isnan(table.Rows[2].Losses[1]));
    EXPECT_TRUE(std::isnan(table.Rows[2].LossToTheoretical));  // C missed a sector
}

// Sectors of 5.0004 s each: printed 5.000, four of them 20.000, never the 20.002 of their sum.
TEST(SectorTable, TheTheoreticalBestIsTheSumOfTheBestSectorsAsPrinted) {
    const double speed = 100 / 5.0004;
    TModel model(EditionHD2);
    ASSERT_EQ(AddRun(model, MakeLap({speed, speed, 400, nullptr, "even"})).Status,
              TLoadStatus::Added);
    const TSectorTable table = MakeSectorTable(model, knownlaps::Lines());
    for (const long double best : table.Best) EXPECT_NEAR(static_cast<double>(best), 5.0004, Ms);
    EXPECT_EQ(static_cast<double>(table.TheoreticalBest), 4 * 5.0);
    EXPECT_NEAR(static_cast<double>(table.Rows[0].LossToTheoretical), 0.0016, 1e-6);
    for (const auto& [value, printed] :
         {std::pair{1.0005L, 1.0}, std::pair{2.0015L, 2.002}, std::pair{-0.0004L, 0.0}})
        EXPECT_EQ(static_cast<double>(ToTheMillisecond(value)), printed) << printed;
    EXPECT_TRUE(std::isnan(ToTheMillisecond(NAN)));
}

// A session taken whole (a clip without a lap) has its row, but no best of its own, no loss, and
// it is neither the fastest lap nor the gaps' best reference, however short it is.
TEST(SectorTable, ASessionTakenWholeIsNoLap) {
    TModel model(EditionHD2);
    TLapDtRec whole = MakeLap({40, 40, 400, nullptr, "clip"});  // 10 s: shorter than any lap
    whole.WholeSession = true;
    for (TLapDtRec run : {MakeLap(A), whole, MakeLap(B)})
        ASSERT_EQ(AddRun(model, std::move(run)).Status, TLoadStatus::Added);
    const TSectorTable table = MakeSectorTable(model, knownlaps::Lines());
    const double best[] = {5, 7.5, 5, 5};  // A and B alone
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(static_cast<double>(table.Best[k]), best[k], Ms) << k;
        EXPECT_NE(table.BestSlot[k], 1) << k;
    }
    EXPECT_NEAR(static_cast<double>(table.TheoreticalBest), 22.5, Ms);
    ASSERT_EQ(table.Rows.size(), 3u);
    EXPECT_NEAR(static_cast<double>(table.Rows[1].Times[0]), 2.5, Ms);  // shown all the same
    EXPECT_TRUE(std::isnan(table.Rows[1].LossToTheoretical));
    EXPECT_NEAR(static_cast<double>(table.Rows[2].LossToTheoretical), 28 - 22.5, Ms);

    model.DeltaReference = TDeltaReference::Best;
    EXPECT_EQ(DeltaReferenceSlot(model), 2);  // B, 28 s; not the 10 s clip
    model.LapDtRecs[0].WholeSession = model.LapDtRecs[2].WholeSession = true;
    EXPECT_EQ(DeltaReferenceSlot(model), 0);  // no lap at all: the first run, as slot 0
    EXPECT_TRUE(std::isnan(MakeSectorTable(model, knownlaps::Lines()).TheoreticalBest));
}

TEST(SectorTable, NoSectorAtAllWithoutRunsAndNoTheoreticalBest) {
    TModel model(EditionHD2);
    const TSectorTable table = MakeSectorTable(model, knownlaps::Lines());
    EXPECT_TRUE(table.Rows.empty());
    EXPECT_TRUE(std::isnan(table.TheoreticalBest));
}

TEST(EqualDistanceLines, CutTheLapIntoEqualStretches) {
    const TLapDtRec lap = MakeLap(A);
    const std::vector<TGate> lines = EqualDistanceLines(lap, 4);
    ASSERT_EQ(lines.size(), 3u);
    const std::vector<long double> t = SectorTimes(lap, lines);
    EXPECT_NEAR(static_cast<double>(t[0]), A.Through(0, 100), Ms);
    EXPECT_NEAR(static_cast<double>(t[1]), A.Through(100, 200), Ms);
    EXPECT_NEAR(static_cast<double>(t[3]), A.Through(300, 400), Ms);
    EXPECT_TRUE(EqualDistanceLines(lap, 1).empty());
    EXPECT_TRUE(EqualDistanceLines(lap, MaxSectors + 1).empty());
    EXPECT_TRUE(EqualDistanceLines(TLapDtRec{}, 4).empty());
}

TEST(InLapOrder, SortsLinesByWhenTheLapCrossesThem) {
    const std::vector<TGate> lines = knownlaps::Lines();
    const std::vector<TGate> shuffled{lines[2], lines[0], lines[1]};
    const std::vector<TGate> ordered = InLapOrder(MakeLap(A), shuffled);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(ordered[k].Lon1, lines[k].Lon1) << k;
}

TEST(SectorTimes, HostileRunsGiveNoTimeNeverACrash) {
    TLapDtRec run = MakeLap(A);
    for (std::size_t i = 10; i < 20; ++i) run.Samples[i].Lat = NAN;
    run.Samples[30].Lon = INFINITY;
    const std::vector<long double> t = SectorTimes(run, knownlaps::Lines());
    EXPECT_EQ(t.size(), 4u);
    EXPECT_TRUE(SectorTimes(TLapDtRec{}, knownlaps::Lines()).size() == 4u);
}

}  // namespace
