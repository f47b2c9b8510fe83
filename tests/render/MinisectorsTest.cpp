/*
 * Puts two constructed laps of one 400 m course in slots 0 and 1, renders view frames and reads
 * pixels on each trace and one row above it. The row above is white until minisectors are made;
 * then each piece shows the colour of the run quicker through it, and a piece neither run timed
 * stays white.
 */
#include <gtest/gtest.h>

#include "analysis/Minisectors.h"
#include "coursemap/Viewport.h"
#include "render/Overlay.h"
#include "render/Traces.h"
#include "rundata/RunLoader.h"
#include "support/KnownLaps.h"

namespace {

using knownlaps::MakeLap;
using knownlaps::TLapPlan;

// PixelOnTrack projects with these sizes, so they must match the size each frame is rendered at,
// or the pixel it reads misses the trace.
constexpr int W = 640, H = 480;

// Quick in the first half of the 400 m (to 200 m), and slow after it; and the other way round.
const TLapPlan QuickFirst{20, 10, 200, nullptr, "first"};
const TLapPlan QuickSecond{10, 20, 200, nullptr, "second"};

// Slot 0 goes in first, and its trace is the one on top where the two overlap, as the plain frame
// below checks.
TModel TwoLaps(const TLapPlan& slot0, const TLapPlan& slot1) {
    TModel model(EditionHD2);
    AddRun(model, MakeLap(slot0));
    AddRun(model, MakeLap(slot1));
    model.ViewLat = knownlaps::Lat0;
    model.ViewLon = knownlaps::LonAt(200);
    model.ViewScale = 1;
    return model;
}

// The pixel at x metres along the lap, moved rowsAside rows down (-1 is the row just above the
// trace); the alpha byte is masked off so the result compares with the plain RGB constants below.
QRgb PixelOnTrack(const QImage& frame, const TModel& model, double x, int rowsAside = 0) {
    const TPixel p = TProjection(model, W, H).Pixel(knownlaps::Lat0, knownlaps::LonAt(x));
    return frame.pixel(p.X, p.Y + rowsAside) & 0xFFFFFF;
}

constexpr QRgb Red = 0xFF0000, Blue = 0x0000FF, White = 0xFFFFFF;

TEST(Minisectors, EachHalfInTheColourOfTheRunQuickerThere) {
    const struct {
        TLapPlan Slot0, Slot1;
        QRgb FirstHalf, SecondHalf;
    } cases[] = {
        {QuickFirst, QuickSecond, Red, Blue},
        {QuickSecond, QuickFirst, Blue, Red},
    };
    for (const auto& c : cases) {
        TModel model = TwoLaps(c.Slot0, c.Slot1);
        // Without minisectors slot 0's trace lies on top everywhere.
        const QImage plain = RenderViewFrame(model, W, H);
        for (const double x : {50.0, 150.0, 250.0, 350.0}) {
            EXPECT_EQ(PixelOnTrack(plain, model, x), Red);
            EXPECT_EQ(PixelOnTrack(plain, model, x, -1), White);
        }
        // Four pieces; the checks read 50 and 150 m for the first half and 250 and 350 m for the
        // second.
        model.Minisectors = MakeMinisectors(model, 4);
        ASSERT_EQ(model.Minisectors.size(), 4u);
        const QImage coloured = RenderViewFrame(model, W, H);
        for (const double x : {50.0, 150.0})
            EXPECT_EQ(PixelOnTrack(coloured, model, x, -1), c.FirstHalf) << x;
        for (const double x : {250.0, 350.0})
            EXPECT_EQ(PixelOnTrack(coloured, model, x, -1), c.SecondHalf) << x;
    }
}

TEST(Minisectors, APieceNoRunPassedWholeStaysUncoloured) {
    TModel model(EditionHD2);
    // Both runs lose their positions from 280 to 320 m: neither crosses the line at 300 m, so
    // neither has a time through the last two pieces.
    for (const TLapPlan& plan : {QuickFirst, QuickSecond}) {
        TLapDtRec run = MakeLap(plan);
        for (TLapDtSample& s : run.Samples) {
            // The distance along the lap that the plan gives for this sample's time.
            const double x = plan.XAt(static_cast<double>(s.ElapsedSec));
            if (x > 280 && x < 320) s.Lat = s.Lon = NAN;
        }
        AddRun(model, std::move(run));
    }
    model.ViewLat = knownlaps::Lat0;
    model.ViewLon = knownlaps::LonAt(200);
    model.ViewScale = 1;
    model.Minisectors = MakeMinisectors(model, 4);
    // Only two pieces come back, both won by slot 0, the run quick in the first half; the pieces
    // no run timed get no entry and stay white in the frame.
    ASSERT_EQ(model.Minisectors.size(), 2u);
    EXPECT_EQ(model.Minisectors[0].Slot, 0);
    EXPECT_EQ(model.Minisectors[1].Slot, 0);
    const QImage frame = RenderViewFrame(model, W, H);
    EXPECT_EQ(PixelOnTrack(frame, model, 50, -1), Red);
    EXPECT_EQ(PixelOnTrack(frame, model, 250, -1), White);
    EXPECT_EQ(PixelOnTrack(frame, model, 350, -1), White);
}

TEST(Minisectors, OffDrawsNothingNew) {
    TModel model = TwoLaps(QuickFirst, QuickSecond);
    const QImage before = RenderViewFrame(model, W, H);
    model.Minisectors.clear();
    EXPECT_EQ(RenderViewFrame(model, W, H), before);
    // A model without runs yields no pieces, even when 25 are asked for.
    EXPECT_TRUE(MakeMinisectors(TModel(EditionHD2), 25).empty());
}

}  // namespace
