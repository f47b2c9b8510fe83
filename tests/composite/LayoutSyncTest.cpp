/*
 * Checks the picture-in-picture layout and camera sync helpers against tables of inputs and
 * expected results. ParsePipLayout reads the option text into a TPipLayout, and PipLayoutText
 * writes it back. PipBox turns that layout plus picture and overlay sizes into a pixel box.
 * RunTimeAt, CompositeSpan and SyncFromClocks convert between camera time, run time and the
 * stretch of video to composite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "composite/Layout.h"
#include "composite/Sync.h"

// Corner names parse in short or long form and in any case, and share and opacity take an optional
// "%". "full" parses even though it carries no numbers. Every rejected text must leave an error
// mentioning "--pip".
TEST(PipLayout, ParsesCornerShareOpacityOrFull) {
    std::string error;
    struct TCase {
        const char* Text;
        bool Valid;
        TPipLayout Layout;
    } cases[] = {
        {"br,40,60", true, {false, TCorner::BottomRight, 0.40, 0.60}},
        {"top-left, 25%, 100%", true, {false, TCorner::TopLeft, 0.25, 1.0}},
        {"TR,100,0", true, {false, TCorner::TopRight, 1.0, 0.0}},
        {"bl,12.5,50", true, {false, TCorner::BottomLeft, 0.125, 0.5}},
        {"full", true, {true, TCorner::BottomRight, 0.40, 0.60}},
        {"middle,40,60", false, {}},
        {"br,5,60", false, {}},  // too small to read
        {"br,40,101", false, {}},
        {"br,nan,60", false, {}},
        {"br,40", false, {}},
        {"", false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        error.clear();
        const auto layout = ParsePipLayout(c.Text, error);
        EXPECT_EQ(layout.has_value(), c.Valid);
        if (!c.Valid) {
            EXPECT_NE(error.find("--pip"), std::string::npos);
            continue;
        }
        ASSERT_TRUE(layout.has_value());
        EXPECT_EQ(layout->Full, c.Layout.Full);
        // A full layout ignores corner, share and opacity, so only the Full flag is compared.
        if (c.Layout.Full) continue;
        EXPECT_EQ(layout->Corner, c.Layout.Corner);
        EXPECT_DOUBLE_EQ(layout->Share, c.Layout.Share);
        EXPECT_DOUBLE_EQ(layout->Opacity, c.Layout.Opacity);
        // Written back, it reads the same.
        const auto again = ParsePipLayout(PipLayoutText(*layout), error);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->Corner, layout->Corner);
        // After the round trip, share only has to match within 0.006 and opacity is not compared,
        // so the text form need not carry them exactly.
        EXPECT_NEAR(again->Share, layout->Share, 0.006);
    }
}

// The box width is the share of the picture width, and the height follows the overlay's shape. In
// portrait 40% of 1080 is 432 wide and 432·720/1280 = 243, evened to 244 high, with the margin
// still 20 px (1080-432-628, 1920-244-1656). The 4:3 overlay gets 768·480/720 = 512 high. Full
// portrait is 1080 wide by 607.5, evened to 608, centred at (1920-608)/2 = 656.
TEST(PipLayout, BoxesKeepTheOverlaysShapeInsideThePicture) {
    const TPipLayout br{false, TCorner::BottomRight, 0.40, 0.60};
    const TPipLayout tl{false, TCorner::TopLeft, 0.40, 0.60};
    const TPipLayout whole{false, TCorner::BottomRight, 1.0, 0.60};
    const TPipLayout full{true, TCorner::BottomRight, 0.40, 0.60};
    struct TCase {
        const char* Name;
        TPipLayout Layout;
        int W, H, OverlayW, OverlayH;
        TPipBox Box;
    } cases[] = {
        // 40% of 1920 = 768 wide, 432 high, 20 px (2% of 1080, even) off the corner.
        {"1080p bottom right", br, 1920, 1080, 1280, 720, {1132, 628, 768, 432}},
        {"1080p top left", tl, 1920, 1080, 1280, 720, {20, 20, 768, 432}},
        // The whole width leaves no room for a margin.
        {"whole width", whole, 1920, 1080, 1280, 720, {0, 0, 1920, 1080}},
        // Portrait phone video: the box's shape stays the overlay's.
        {"portrait", br, 1080, 1920, 1280, 720, {628, 1656, 432, 244}},
        {"4:3 overlay", br, 1920, 1080, 720, 480, {1132, 548, 768, 512}},
        // The whole picture fits the overlay in and centres it.
        {"full portrait", full, 1080, 1920, 1280, 720, {0, 656, 1080, 608}},
        {"full 16:9", full, 1920, 1080, 1280, 720, {0, 0, 1920, 1080}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPipBox box = PipBox(c.Layout, c.W, c.H, c.OverlayW, c.OverlayH);
        EXPECT_EQ(box.X, c.Box.X);
        EXPECT_EQ(box.Y, c.Box.Y);
        EXPECT_EQ(box.Width, c.Box.Width);
        EXPECT_EQ(box.Height, c.Box.Height);
        EXPECT_LE(box.X + box.Width, c.W);
        EXPECT_LE(box.Y + box.Height, c.H);
        // Each of X, Y, width and height must be even, not just the cases listed.
        EXPECT_EQ(box.X % 2 + box.Y % 2 + box.Width % 2 + box.Height % 2, 0);
    }
    // A zero-size picture yields the default, empty box.
    EXPECT_EQ(PipBox(br, 0, 0, 1280, 720), TPipBox{});
}

// Run time is camera time minus sync, clamped to [0, end], and NaN gives 0. For example, camera 5
// with sync -20 gives 25, while camera 0 with sync -80 would give 80 and is held at the end, 60.
TEST(Sync, RunTimeIsCameraTimeLessSyncHeldAtBothEnds) {
    const long double end = 60;
    struct TCase {
        double Camera, Sync;
        long double RunTime;
    } cases[] = {
        {12.5, 10.0, 2.5},
        {10.0, 10.0, 0},
        {3.0, 10.0, 0},  // before the start: 0
        {75.0, 10.0, 60},
        {5.0, -20.0, 25},
        {0, -80.0, 60},  // after the end: the end
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const TCase& c : cases)
        EXPECT_NEAR(static_cast<double>(RunTimeAt(c.Camera, c.Sync, end)),
                    static_cast<double>(c.RunTime), 1e-12)
            << c.Camera << " " << c.Sync;
}

// In Runs mode the span is [sync-3, sync+end+3] clipped to [0, duration], so sync 100 gives 97 to
// 163, cut to 120. When the runs [sync, sync+end] lie wholly outside the video there is no span,
// even though the margin would reach in (121-3 = 118, or -61+60+3 = 2). Video mode gives the whole
// video only when the runs overlap it.
TEST(Sync, SpanTakesThreeSecondsAroundTheRunsWithinTheVideo) {
    const double duration = 120;
    struct TCase {
        const char* Name;
        TSpanMode Mode;
        double Sync;
        long double End;
        bool Some;
        double Start, Stop;
    } cases[] = {
        {"inside", TSpanMode::Runs, 30, 60, true, 27, 93},
        {"at the start", TSpanMode::Runs, 1, 60, true, 0, 64},
        {"runs began before the camera", TSpanMode::Runs, -10, 60, true, 0, 53},
        {"past the end", TSpanMode::Runs, 100, 60, true, 97, 120},
        {"whole video", TSpanMode::Video, 30, 60, true, 0, 120},
        {"runs after the video", TSpanMode::Runs, 121, 60, false, 0, 0},
        {"runs before the video", TSpanMode::Runs, -61, 60, false, 0, 0},
        {"whole video, runs outside", TSpanMode::Video, -61, 60, false, 0, 0},
        {"not a number", TSpanMode::Runs, std::numeric_limits<double>::quiet_NaN(), 60, false, 0,
         0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto span = CompositeSpan(c.Mode, c.Sync, c.End, duration);
        ASSERT_EQ(span.has_value(), c.Some);
        if (!span) continue;
        EXPECT_DOUBLE_EQ(span->Start, c.Start);
        EXPECT_DOUBLE_EQ(span->End, c.Stop);
    }
}

// Sync is the runs' UTC time minus the camera's true UTC start, where the true start is the
// written time less the zone offset given in minutes, all in milliseconds over 1000.
TEST(Sync, ClocksGiveTheSyncWithTheCameraZone) {
    // Camera started at 10:00:00 (written as UTC), the runs' time 0 at 10:00:42 UTC.
    const std::int64_t camera = 1'714'557'600'000;  // 2024-05-01 10:00:00
    EXPECT_DOUBLE_EQ(SyncFromClocks(camera + 42'000, camera, 0), 42.0);
    // The camera wrote Tokyo time (UTC+9) as UTC: it really started nine hours earlier in UTC.
    EXPECT_DOUBLE_EQ(SyncFromClocks(camera + 42'000 - 9 * 3'600'000, camera, 9 * 60), 42.0);
    // Runs that began before the camera give a negative sync.
    EXPECT_DOUBLE_EQ(SyncFromClocks(camera - 1'500, camera, 0), -1.5);
}
