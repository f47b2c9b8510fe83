#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "coursemap/Picking.h"
#include "coursemap/Viewport.h"
#include "editions/Edition.h"
#include "rundata/LapState.h"

namespace {

constexpr int W = 1280, H = 720;
constexpr int ClickX = 400, ClickY = 300;
// A power of two (about 6.8 m of latitude): sums and differences with coordinates near 35 and
// 140 degrees are then exact, so equal distances really are equal.
constexpr long double Step = 1.0L / 16384;
constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();

struct Sample {
    long double dLat, dLon;  // in Steps from the place
    long double time;
};

TLapDtRec RunAround(TLatLon place, const std::vector<Sample>& samples) {
    TLapDtRec run;
    for (const Sample& s : samples) {
        TLapDtSample x;
        x.Lat = place.Lat + s.dLat * Step;
        x.Lon = place.Lon + s.dLon * Step;
        x.ElapsedSec = s.time;
        x.Speed = 100 + s.time;
        x.Heading = 90;
        run.Samples.push_back(x);
    }
    run.Count = static_cast<std::int32_t>(run.Samples.size());
    run.TimesNonDecreasing = TimesNonDecreasing(run.Samples);
    return run;
}

void SetView(TModel& model) {
    model.ViewLat = 35.0L;
    model.ViewLon = 139.75L;
    model.ViewScale = 1.0L;
}

// A model whose slot 0 holds a run laid out around the place under the click pixel.
void LoadRun(TModel& model, const std::vector<Sample>& samples) {
    SetView(model);
    const TLatLon click = PixelToLatLon(model, ClickX, ClickY, W, H);
    model.LapDtRecs = {RunAround(click, samples)};
    model.LapDtCount = 1;
    model.Slots[0] = {true, 0};
}

}  // namespace

TEST(PickMoment, TimeOfTheClick) {
    struct Row {
        const char* name;
        std::vector<Sample> samples;
        long double time;
    };
    const Row rows[] = {
        {"on an inner sample, segment after it",
         {{0, -2, 10}, {0, 0, 11}, {0, 1, 12}, {0, 3, 13}},
         11},
        {"on an inner sample, tie takes the segment before it",
         {{0, -1, 10}, {0, 0, 11}, {0, 1, 12}},
         11},
        {"nearest the first sample", {{0, 1, 10}, {0, 2, 11}, {0, 3, 12}}, 10},
        {"nearest the last sample", {{0, -3, 10}, {0, -2, 11}, {0, -1, 12}}, 12},
        {"a single sample", {{5, 5, 7.5L}}, 7.5L},
        {"midpoint of a segment, earlier of two equal samples",
         {{0, -5, 10}, {0, -1, 12}, {0, 1, 14}, {0, 5, 16}},
         13},
        {"zero-length segment gives its start",
         {{0, -4, 10}, {0, 1, 11}, {0, 1, 12}, {0, 4, 13}},
         11},
        {"standing still at the end", {{0, -4, 10}, {0, 1, 11}, {0, 1, 12}}, 11},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TModel model(EditionHD2);
        LoadRun(model, r.samples);
        EXPECT_TRUE(PickMoment(model, ClickX, ClickY, W, H));
        EXPECT_EQ(model.CurTime.Load(), r.time);
    }
}

TEST(PickMoment, SegmentChoiceAndProjection) {
    // The click sits at the origin; times are 0, 1, 2, ... so the time shows the segment and f.
    struct Row {
        const char* name;
        std::vector<Sample> samples;
        long double time;
    };
    const Row rows[] = {
        // s1 and s3 are equally near: s1 is taken; its nearer neighbour s0 gives the segment 0-1,
        // the foot point lies at u = 9/10 of it. Taking s3 would give a time between 2 and 3.
        {"earlier of two equally near samples",
         {{0, -3, 0}, {1, 0, 1}, {0, 5, 2}, {-1, 0, 3}, {0, 9, 4}},
         0.9L},
        // s0 and s2 are equally far from the click: the segment before s1 (u = 4/5), not the one
        // after it (which would give 1.2).
        {"equal neighbours take the segment before", {{0, -2, 0}, {1, 0, 1}, {0, 2, 2}}, 0.8L},
        // s2 is nearer than s0: the segment after s1, foot point a quarter along it.
        {"nearer neighbour after", {{0, -8, 0}, {0, -1, 1}, {0, 3, 2}}, 1.25L},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TModel model(EditionHD2);
        LoadRun(model, r.samples);
        EXPECT_TRUE(PickMoment(model, ClickX, ClickY, W, H));
        EXPECT_NEAR(static_cast<double>(model.CurTime.Load()), static_cast<double>(r.time), 1e-12);
    }
}

TEST(SegmentTime, FootPointsBeyondTheEndsStayWithinTheSegment) {
    // A segment of 2 Steps eastward from t = 10 to t = 13; places along its line.
    const TLatLon origin{35.0L, 139.75L};
    const TLapDtRec run = RunAround(origin, {{0, 0, 10}, {0, 2, 13}});
    struct Row {
        long double dLat, dLon;  // place, in Steps
        long double f;           // expected fraction of the segment's time span
    };
    const Row rows[] = {
        {0, 0, 0},        {0, 2, 1},         {0, 1, 0.5L},     {3, 1, 0.5L},
        {0, 0.5L, 0.25L}, {0, -2, 1.0L / 3}, {0, 4, 2.0L / 3}, {-7, -200, 100.0L / 201},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.dLat << ", " << r.dLon);
        const long double t =
            SegmentTime(run, 0, origin.Lat + r.dLat * Step, origin.Lon + r.dLon * Step);
        EXPECT_NEAR(static_cast<double>(t), static_cast<double>(10 + 3 * r.f), 1e-12);
    }
}

TEST(PickMoment, DegreesAreComparedUnscaled) {
    // At 35 degrees, 10 m east is more degrees than 10 m north, so the northern sample is nearer
    // although the eastern one comes first.
    TModel model(EditionHD2);
    SetView(model);
    const TLatLon click = PixelToLatLon(model, ClickX, ClickY, W, H);
    const long double metreLat = 180 / (Pi * EarthRadius);
    const long double metreLon = metreLat / std::cos(click.Lat * Pi / 180);
    TLapDtRec run;
    run.Samples.resize(2);
    run.Samples[0].Lat = click.Lat;
    run.Samples[0].Lon = click.Lon + 10 * metreLon;
    run.Samples[0].ElapsedSec = 1;
    run.Samples[1].Lat = click.Lat + 10 * metreLat;
    run.Samples[1].Lon = click.Lon;
    run.Samples[1].ElapsedSec = 2;
    run.Count = 2;
    run.TimesNonDecreasing = true;
    model.LapDtRecs = {run};
    model.LapDtCount = 1;
    model.Slots[0] = {true, 0};
    EXPECT_TRUE(PickMoment(model, ClickX, ClickY, W, H));
    EXPECT_EQ(model.CurTime.Load(), 2);
}

TEST(PickMoment, StatesFollowAndTheViewCentresOnSlotZero) {
    for (const TEdition* edition : AllEditions) {
        SCOPED_TRACE(edition->ProgramName);
        TModel model(*edition);
        LoadRun(model, {{0, -5, 0}, {0, -1, 2}, {0, 1, 4}, {0, 5, 6}});
        const TLatLon click = PixelToLatLon(model, ClickX, ClickY, W, H);
        // Every slot the model has holds a run of its own, slot 2 excepted; beyond MaxSlots a
        // run sits in a slot marked active, which no edition may touch.
        for (int k = 1; k < MaxSlotsLimit; ++k) {
            model.LapDtRecs.push_back(RunAround(click, {{1.0L * k, 0, 0}, {1.0L * k, 8, 8}}));
            model.Slots[static_cast<std::size_t>(k)] = {k != 2, k};
        }
        model.LapDtCount = MaxSlotsLimit;
        const TLapDtState untouched{-1, -2, -3, -4};
        model.SlotStates.fill(untouched);

        ASSERT_TRUE(PickMoment(model, ClickX, ClickY, W, H));
        const long double t = model.CurTime.Load();
        EXPECT_EQ(t, 3);
        EXPECT_EQ(model.ViewLat, model.SlotStates[0].Lat);
        EXPECT_EQ(model.ViewLon, model.SlotStates[0].Lon);
        // Slot 0's marker is drawn in the middle of the view.
        const TPixel centre =
            LatLonToPixel(model, model.SlotStates[0].Lat, model.SlotStates[0].Lon, W, H);
        EXPECT_LE(std::abs(centre.X - W / 2), 1);
        EXPECT_LE(std::abs(centre.Y - H / 2), 1);
        for (int k = 0; k < MaxSlotsLimit; ++k) {
            SCOPED_TRACE(k);
            const TLapDtState& got = model.SlotStates[static_cast<std::size_t>(k)];
            TLapDtState want = untouched;
            if (k < model.MaxSlots && model.Slots[static_cast<std::size_t>(k)].Active)
                CalcLapDtState(model.LapDtRecs[static_cast<std::size_t>(k)], t, want);
            EXPECT_EQ(got.Lat, want.Lat);
            EXPECT_EQ(got.Lon, want.Lon);
            EXPECT_EQ(got.Speed, want.Speed);
            EXPECT_EQ(got.Heading, want.Heading);
        }
    }
}

TEST(PickMoment, NothingToPickChangesNothing) {
    struct Row {
        const char* name;
        bool active;
        std::vector<TLapDtSample> samples;
        bool result;
    };
    TLapDtSample nowhere;
    nowhere.Lat = NaN;
    nowhere.Lon = 139.75L;
    nowhere.ElapsedSec = 4;
    TLapDtSample faraway;
    faraway.Lat = 1e300L;
    faraway.Lon = -1e300L;
    const Row rows[] = {
        {"no run in slot 0", false, {}, false},
        {"a run without samples", true, {}, true},
        {"positions that are not numbers", true, {nowhere, nowhere}, true},
        {"positions beyond any distance", true, {faraway}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TModel model(EditionHD2);
        SetView(model);
        if (r.active) {
            TLapDtRec run;
            run.Samples = r.samples;
            run.Count = static_cast<std::int32_t>(r.samples.size());
            model.LapDtRecs = {run};
            model.LapDtCount = 1;
            model.Slots[0] = {true, 0};
        }
        model.CurTime.Store(1.5L);
        model.SlotStates[0] = {1, 2, 3, 4};
        EXPECT_EQ(PickMoment(model, ClickX, ClickY, W, H), r.result);
        EXPECT_EQ(model.CurTime.Load(), 1.5L);
        EXPECT_EQ(model.SlotStates[0].Lat, 1);
        EXPECT_EQ(model.ViewLat, 35.0L);
        EXPECT_EQ(model.ViewLon, 139.75L);
    }
}

TEST(SegmentTime, UnusableValuesGiveTheSegmentStart) {
    // Times or positions that are not numbers, or whose squares overflow, must neither crash nor
    // carry the time past what the samples say.
    const long double inf = std::numeric_limits<long double>::infinity();
    const TLatLon origin{35.0L, 139.75L};
    struct Row {
        const char* name;
        long double latA, latB, timeB;
        long double dLon;  // the place, in Steps east of A
    };
    const Row rows[] = {
        {"NaN latitude at the start", NaN, origin.Lat, 5, 1},
        {"NaN latitude at the end", origin.Lat, NaN, 5, 1},
        {"huge latitude at the end", origin.Lat, 1e4000L, 5, 1},
        {"infinite latitude at the end", origin.Lat, inf, 5, 0},
        {"place at the start, NaN time at the end", origin.Lat, origin.Lat, NaN, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TLapDtRec run = RunAround(origin, {{0, 0, 1}, {0, 2, r.timeB}});
        run.Samples[0].Lat = r.latA;
        run.Samples[1].Lat = r.latB;
        EXPECT_EQ(SegmentTime(run, 0, origin.Lat, origin.Lon + r.dLon * Step), 1);
    }
}

TEST(PickMoment, UnusableNeighboursStillGiveATimeOfTheSegment) {
    TModel model(EditionHD2);
    LoadRun(model, {{0, -4, 0}, {0, 0, 1}, {0, 1, 2}});
    model.LapDtRecs[0].Samples[0].Lat = NaN;
    model.LapDtRecs[0].Samples[2].Lat = 1e4000L;
    EXPECT_TRUE(PickMoment(model, ClickX, ClickY, W, H));
    const long double t = model.CurTime.Load();
    EXPECT_TRUE(t >= 0 && t <= 1) << static_cast<double>(t);
}
