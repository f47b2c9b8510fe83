/*
 * Tests the view controls on a model: stepwise zoom between scale 1 and 16, wheel zoom, the test
 * for whether the cursor is over the view, and shifting the course map. Zooming acts only when
 * slot 0 holds a run; shifting needs course-map paths but no run. Each test builds a fresh TModel
 * for one edition and sets only the fields the control under test reads.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "coursemap/ViewControls.h"
#include "coursemap/Viewport.h"
#include "editions/Edition.h"

namespace {

// One default sample is enough: zooming here depends on a run being present, not on where it lies.
void PutRunInSlotZero(TModel& model) {
    TLapDtRec run;
    run.Samples.resize(1);
    run.Count = 1;
    model.LapDtRecs = {run};
    model.LapDtCount = 1;
    model.Slots[0] = {true, 0};
}

}  // namespace

// Each step adds 0.25, so going from 1 to 16 takes 60 steps and gives 61 scales. Quarters are
// exact in binary, so the scales compare exactly.
TEST(Zoom, SixtyOneScalesBetweenTheLimits) {
    TModel model(EditionHD2);
    PutRunInSlotZero(model);
    model.ViewLat = 35.0L;
    model.ViewLon = 139.75L;
    std::vector<long double> scales{model.ViewScale};
    while (ZoomIn(model)) scales.push_back(model.ViewScale);
    ASSERT_EQ(scales.size(), 61u);
    for (std::size_t i = 0; i < scales.size(); ++i) EXPECT_EQ(scales[i], 1 + 0.25L * i);
    EXPECT_FALSE(ZoomIn(model));
    EXPECT_EQ(model.ViewScale, 16.0L);
    int steps = 0;
    while (ZoomOut(model)) {
        ++steps;
        EXPECT_EQ(model.ViewScale, scales[scales.size() - 1 - steps]);
    }
    EXPECT_EQ(steps, 60);
    EXPECT_EQ(model.ViewScale, 1.0L);
    // Zooming is about the view centre.
    EXPECT_EQ(model.ViewLat, 35.0L);
    EXPECT_EQ(model.ViewLon, 139.75L);
}

// A step that would pass a limit stops on it and still reports a change: 15.9 + 0.25 gives 16, and
// 1.1 - 0.25 gives 1. At a limit, or with no run, the scale stays and the result is false.
TEST(Zoom, LimitsClampAndNoRun) {
    struct Row {
        const char* name;
        bool run;
        bool in;
        long double before, after;
        bool changed;
    };
    const Row rows[] = {
        {"in at the upper limit", true, true, 16.0L, 16.0L, false},
        {"out at the lower limit", true, false, 1.0L, 1.0L, false},
        {"in past the upper limit stops on it", true, true, 15.9L, 16.0L, true},
        {"out past the lower limit stops on it", true, false, 1.1L, 1.0L, true},
        {"in with no run", false, true, 2.0L, 2.0L, false},
        {"out with no run", false, false, 2.0L, 2.0L, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TModel model(EditionSD);
        if (r.run) PutRunInSlotZero(model);
        model.ViewScale = r.before;
        EXPECT_EQ(r.in ? ZoomIn(model) : ZoomOut(model), r.changed);
        EXPECT_EQ(model.ViewScale, r.after);
    }
}

// Only the sign of the delta counts: any positive delta zooms in one step, and zero or any
// negative delta zooms out one step, including INT_MIN. The result is true exactly when the scale
// moved.
TEST(Zoom, WheelDirectionFromTheDelta) {
    struct Row {
        int delta;
        bool run;
        long double after;
    };
    const Row rows[] = {
        {120, true, 2.25L},  {1, true, 2.25L},   {std::numeric_limits<int>::max(), true, 2.25L},
        {-120, true, 1.75L}, {-1, true, 1.75L},  {std::numeric_limits<int>::min(), true, 1.75L},
        {0, true, 1.75L},    {120, false, 2.0L}, {-120, false, 2.0L},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.delta);
        TModel model(EditionHD);
        if (r.run) PutRunInSlotZero(model);
        model.ViewScale = 2.0L;
        EXPECT_EQ(WheelZoom(model, r.delta), r.after != 2.0L);
        EXPECT_EQ(model.ViewScale, r.after);
    }
}

// Every edge is inside: the right edge is left + w (1380) and the bottom edge is top + h (770). In
// the rows near INT_MAX, left + w lies beyond the int range.
TEST(CursorOverView, ClosedRectangle) {
    struct Row {
        int cx, cy, left, top, w, h;
        bool over;
    };
    const Row rows[] = {
        {100, 50, 100, 50, 1280, 720, true},
        {1380, 770, 100, 50, 1280, 720, true},
        {1380, 50, 100, 50, 1280, 720, true},
        {100, 770, 100, 50, 1280, 720, true},
        {700, 400, 100, 50, 1280, 720, true},
        {99, 400, 100, 50, 1280, 720, false},
        {1381, 400, 100, 50, 1280, 720, false},
        {700, 49, 100, 50, 1280, 720, false},
        {700, 771, 100, 50, 1280, 720, false},
        {-5, -5, -10, -10, 5, 5, true},
        {INT_MAX, INT_MAX, INT_MAX - 10, INT_MAX - 10, 1280, 720, true},
        {INT_MIN, 0, INT_MAX - 10, 0, 1280, 720, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.cx << "," << r.cy);
        EXPECT_EQ(CursorOverView(r.cx, r.cy, r.left, r.top, r.w, r.h), r.over);
    }
}

TEST(ShiftCourseMap, HalfAMetreSteps) {
    // Half a metre of latitude is 0.0000044991 degrees; the longitude step divides it by cos 35°
    // (about 0.81915), which gives 0.0000054924.
    EXPECT_NEAR(static_cast<double>(ShiftStepLon(35.0L)), 0.0000054924, 5e-11);
    EXPECT_NEAR(static_cast<double>(ShiftStepLat()), 0.0000044991, 5e-11);
    // Half a metre is 1/2560 of the 1280 m the view covers across at scale 1.
    TModel model(EditionHD2);
    model.ViewLat = 35.0L;
    EXPECT_NEAR(static_cast<double>(ShiftStepLon(35.0L) * 2560),
                static_cast<double>(ViewRect(model, 1280, 720).LonSpan), 1e-15);
}

TEST(ShiftCourseMap, EveryPointMovesAndTheViewStays) {
    struct Row {
        TMapShift direction;
        long double dLat, dLon;
    };
    const long double lon = ShiftStepLon(35.0L), lat = ShiftStepLat();
    // Each direction moves every point by exactly one step on one axis.
    const Row rows[] = {
        {TMapShift::East, 0, lon},
        {TMapShift::West, 0, -lon},
        {TMapShift::North, lat, 0},
        {TMapShift::South, -lat, 0},
    };
    // The map includes a path with no points, so the shift must pass over it and keep its Count.
    const std::vector<TPathRec> map = {TPathRec{2, {{35.1L, 139.7L}, {35.2L, 139.8L}}},
                                       TPathRec{0, {}}, TPathRec{1, {{-35, -139}}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.direction));
        TModel model(EditionHD2);  // no run loaded: the points move all the same
        model.ViewLat = 35.0L;
        model.ViewLon = 139.75L;
        model.PathRecs = map;
        model.PathCount = 3;
        EXPECT_TRUE(ShiftCourseMap(model, r.direction));
        ASSERT_EQ(model.PathRecs.size(), map.size());
        for (std::size_t i = 0; i < map.size(); ++i) {
            ASSERT_EQ(model.PathRecs[i].Points.size(), map[i].Points.size());
            EXPECT_EQ(model.PathRecs[i].Count, map[i].Count);
            for (std::size_t j = 0; j < map[i].Points.size(); ++j) {
                // The test adds the step exactly as the shift should, so the coordinates are
                // compared exactly.
                EXPECT_EQ(model.PathRecs[i].Points[j].Lat, map[i].Points[j].Lat + r.dLat);
                EXPECT_EQ(model.PathRecs[i].Points[j].Lon, map[i].Points[j].Lon + r.dLon);
            }
        }
        EXPECT_EQ(model.ViewLat, 35.0L);
        EXPECT_EQ(model.ViewLon, 139.75L);
        EXPECT_EQ(model.ViewScale, 1.0L);
    }
}

TEST(ShiftCourseMap, NoCourseMapNothingHappens) {
    for (TMapShift d : {TMapShift::East, TMapShift::West, TMapShift::South, TMapShift::North}) {
        TModel model(EditionHD2);
        PutRunInSlotZero(model);
        // With a run loaded but no paths, the shift reports false and creates no paths.
        EXPECT_FALSE(ShiftCourseMap(model, d));
        EXPECT_TRUE(model.PathRecs.empty());
    }
}
