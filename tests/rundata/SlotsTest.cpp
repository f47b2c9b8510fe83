/*
 * Exercises RemoveSlot on a model filled by writing runs as .dtb files into a temporary folder and
 * loading them back, so every run passes through the loader. After a removal, ExpectConsistent
 * recomputes from the remaining runs what the model caches: slot activity and indices, the speed
 * range, and each slot's state at the current time. The tests remove each position under every
 * edition, remove the only run, shift a turn-flagged run down with its motion data, and remove
 * positions that hold no run, including negative ones and ones far past the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rundata/DtbFormat.h"
#include "rundata/LapState.h"
#include "rundata/RunLoader.h"
#include "rundata/RunTestData.h"
#include "rundata/Slots.h"
#include "support/TestSupport.h"

using namespace rundatatest;

namespace {

// A run of `seconds` length starting at (lat, 139), at speeds from minSpeed to maxSpeed.
std::vector<TLapDtSample> LinearRun(long double lat, int seconds, long double minSpeed,
                                    long double maxSpeed) {
    std::vector<TLapDtSample> out;
    // Ten samples per second plus one, so both ends are included: 90 s gives 901 samples, the last
    // at exactly 90.0 s.
    const int n = seconds * 10 + 1;
    for (int i = 0; i < n; ++i) {
        // Speed rises linearly and reaches maxSpeed exactly at the last sample; for 90 s from 20
        // to 100, sample 450 (45 s) gets 20 + 80 * 450 / 900 = 60.
        const long double speed = minSpeed + (maxSpeed - minSpeed) * i / (n - 1);
        // Latitude and longitude each advance one Step per sample, the starting latitude keeps
        // runs apart, and every sample records heading 90.
        out.push_back(Sample(i / 10.0L, lat + i * Step, 139.0L + i * Step, speed, 90));
    }
    return out;
}

// Owns the temporary folder and a model built for one edition; runs loaded through Load are
// appended to model.LapDtRecs in load order.
struct TFixture {
    testsupport::TempDir dir;
    TModel model;
    explicit TFixture(const TEdition& edition) : model(edition) {}

    void Load(const std::string& name, const std::vector<TLapDtSample>& samples) {
        const std::string path = (dir / (name + ".dtb")).string();
        // An ASSERT in a void helper only returns from Load, so a failed write or load ends this
        // call while the test goes on; the load must report Added, not just avoid failing.
        ASSERT_TRUE(WriteDtbFile(path, samples));
        ASSERT_EQ(LoadDtb(model, path).Status, TLoadStatus::Added);
    }
    // Run names in slot order, compared with the expected survivors after a removal.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& r : model.LapDtRecs) out.push_back(r.Name);
        return out;
    }
};

// The model invariants that hold between operations.
void ExpectConsistent(const TModel& m) {
    // The cached count must match the run vector and stay within the edition's slot limit.
    ASSERT_EQ(m.LapDtCount, static_cast<int>(m.LapDtRecs.size()));
    ASSERT_LE(m.LapDtCount, m.MaxSlots);
    // Starts from the model's start values, so with no runs the expected range is exactly
    // SpeedMinStart to 0.
    long double speedMin = SpeedMinStart, speedMax = 0;
    // Walks every slot up to MaxSlotsLimit, not only MaxSlots, so a slot left active past the
    // loaded runs is caught; slot k must be active exactly when k is below LapDtCount, and then it
    // must point at run k.
    for (int k = 0; k < MaxSlotsLimit; ++k) {
        EXPECT_EQ(m.Slots[k].Active, k < m.LapDtCount) << k;
        if (k >= m.LapDtCount) continue;
        EXPECT_EQ(m.Slots[k].LapIndex, k);
        const TLapDtRec& r = m.LapDtRecs[k];
        EXPECT_EQ(r.Count, static_cast<int>(r.Samples.size()));
        // Per-sample motion data is only expected in editions with motion analysis.
        if (m.Edition.MotionAnalysis) {
            EXPECT_EQ(r.Motion.size(), r.Samples.size());
        }
        speedMin = std::min(speedMin, r.MinSpeed);
        speedMax = std::max(speedMax, r.MaxSpeed);
        // The slot state is recomputed from the run at the current time, so a removal that moves
        // runs down must also leave their cached states matching.
        TLapDtState st;
        CalcLapDtState(r, m.CurTime.Load(), st);
        EXPECT_EQ(m.SlotStates[k].Lat, st.Lat) << k;
        EXPECT_EQ(m.SlotStates[k].Lon, st.Lon) << k;
        EXPECT_EQ(m.SlotStates[k].Speed, st.Speed) << k;
    }
    EXPECT_EQ(m.SpeedMin, speedMin);
    EXPECT_EQ(m.SpeedMax, speedMax);
}

}  // namespace

TEST(RemoveSlot, RunsMoveDownAndEverythingIsRebuilt) {
    struct Case {
        int pos;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {0, {"B", "C"}},
        {1, {"A", "C"}},
        {2, {"A", "B"}},
    };
    // Every position is removed from a fresh three-run model under every edition; runs of 90, 120
    // and 60 s with different speed ranges make EndTime and the speed range depend on which runs
    // remain.
    for (const TEdition* e : AllEditions) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(e->ProgramName) + " pos " + std::to_string(c.pos));
            TFixture f(*e);
            f.Load("A", LinearRun(35.0L, 90, 20, 100));
            f.Load("B", LinearRun(35.1L, 120, 10, 80));
            f.Load("C", LinearRun(35.2L, 60, 30, 140));
            // Time and view scale are moved away from their start values: removal resets the time
            // to 0 and recentres the view, but keeps the scale.
            f.model.CurTime.Store(30);
            f.model.ViewScale = 2.5L;

            RemoveSlot(f.model, c.pos);

            EXPECT_EQ(f.Names(), c.left);
            EXPECT_EQ(f.model.LapDtCount, 2);
            EXPECT_EQ(f.model.CurTime.Load(), 0);
            EXPECT_EQ(f.model.ViewScale, 2.5L);
            ExpectConsistent(f.model);
            // Centred on the new slot 0's position at time 0.
            EXPECT_EQ(f.model.ViewLat, f.model.LapDtRecs[0].Samples[0].Lat);
            EXPECT_EQ(f.model.ViewLon, f.model.LapDtRecs[0].Samples[0].Lon);
            // EndTime is the longest remaining run: removing the 120 s run leaves 90 s.
            const double longest = c.pos == 1 ? 90 : 120;
            EXPECT_NEAR(static_cast<double>(f.model.EndTime), longest, 1e-9);

            // A new run lands behind the remaining ones.
            f.Load("D", LinearRun(35.3L, 10, 5, 50));
            EXPECT_EQ(f.model.LapDtRecs.back().Name, "D");
            EXPECT_EQ(f.model.LapDtCount, 3);
            ExpectConsistent(f.model);
        }
    }
}

// Removing the last run returns every derived value to its start value; ViewScale is the only one
// left as it was set.
TEST(RemoveSlot, TheOnlyRunLeavesTheStartValues) {
    TFixture f(EditionHD2);
    f.Load("A", LinearRun(35.0L, 90, 20, 100));
    f.model.CurTime.Store(12.5L);
    f.model.ViewScale = 4;
    RemoveSlot(f.model, 0);
    EXPECT_EQ(f.model.LapDtCount, 0);
    EXPECT_TRUE(f.model.LapDtRecs.empty());
    EXPECT_EQ(f.model.CurTime.Load(), 0);
    EXPECT_EQ(f.model.ViewLat, 0);
    EXPECT_EQ(f.model.ViewLon, 0);
    EXPECT_EQ(f.model.SpeedMin, SpeedMinStart);
    EXPECT_EQ(f.model.SpeedMax, 0);
    EXPECT_EQ(f.model.EndTime, 0);
    EXPECT_EQ(f.model.ViewScale, 4);
    ExpectConsistent(f.model);
}

TEST(RemoveSlot, TurnFlaggedRunKeepsItsMotionWhenMovingDown) {
    TFixture f(EditionHD2);
    f.Load("A", LinearRun(35.0L, 10, 20, 100));
    // Due east at latitude 0, inner samples recorded 20 degrees off: the turn rule fires.
    std::vector<TLapDtSample> turning;
    // Twelve samples 0.1 s apart, one Step east each; the first and last record heading 270 and
    // the ten between them record 290.
    for (int k = 0; k < 12; ++k)
        turning.push_back(Sample(k / 10.0L, 0, k * Step, 30, k == 0 || k == 11 ? 270 : 290));
    f.Load("T", turning);
    ASSERT_EQ(f.model.LapDtRecs[1].TurnFlag, 1);
    // The motion values are copied before removal so they can be compared once the run has moved
    // from index 1 to index 0.
    const std::vector<TLapDtMotion> motion = f.model.LapDtRecs[1].Motion;

    RemoveSlot(f.model, 0);
    ASSERT_EQ(f.model.LapDtCount, 1);
    const TLapDtRec& moved = f.model.LapDtRecs[0];
    EXPECT_EQ(moved.Name, "T");
    // The turn flag and per-sample motion must travel with the run unchanged, neither recomputed
    // nor cleared.
    EXPECT_EQ(moved.TurnFlag, 1);
    ASSERT_EQ(moved.Motion.size(), moved.Samples.size());
    for (std::size_t i = 0; i < motion.size(); ++i) {
        EXPECT_EQ(moved.Motion[i].TrackHeading, motion[i].TrackHeading);
        EXPECT_EQ(moved.Motion[i].HeadingDiff, motion[i].HeadingDiff);
    }
    ExpectConsistent(f.model);
}

TEST(RemoveSlot, EmptyOrNonexistentSlots) {
    TFixture f(EditionHD);
    f.Load("A", LinearRun(35.0L, 90, 20, 100));
    f.Load("B", LinearRun(35.1L, 120, 10, 80));
    f.model.CurTime.Store(30);
    // The slot states are set for time 30 by hand so the model is consistent before any removal;
    // ExpectConsistent compares them with states at CurTime.
    CalcLapDtState(f.model.LapDtRecs[0], 30, f.model.SlotStates[0]);
    CalcLapDtState(f.model.LapDtRecs[1], 30, f.model.SlotStates[1]);
    const long double viewLat = f.model.ViewLat;
    // An empty slot only tidies the window: the runs, the time and the view stay.
    for (int pos : {2, 3, -1, 4, 1000, -1000}) {
        RemoveSlot(f.model, pos);
        EXPECT_EQ(f.Names(), (std::vector<std::string>{"A", "B"})) << pos;
        EXPECT_EQ(f.model.CurTime.Load(), 30) << pos;
        EXPECT_EQ(f.model.ViewLat, viewLat) << pos;
        ExpectConsistent(f.model);
    }

    // With nothing loaded the tidy-up restores the start values.
    TModel empty(EditionHD2);
    empty.CurTime.Store(5);
    empty.ViewLat = 1;
    RemoveSlot(empty, 3);
    EXPECT_EQ(empty.CurTime.Load(), 0);
    EXPECT_EQ(empty.ViewLat, 0);
    ExpectConsistent(empty);
}
