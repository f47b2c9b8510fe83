#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RenderTestSupport.h"
#include "render/Overlay.h"
#include "render/Traces.h"

using namespace rendertest;

namespace {

const QColor Red = ToQColor(SlotColors[0]);
const QColor Blue = ToQColor(SlotColors[1]);

struct TFrame {
    TModel Model{EditionHD2};
    TCanvas Canvas{HdWidth, HdHeight};
    TFrame() {
        CentreView(Model);
        PrepareFrameCanvas(Canvas);
    }
    TPathPoint PathAt(int x, int y) const {
        const TLatLon ll = AtPixel(Model, x, y);
        return {ll.Lat, ll.Lon};
    }
    void AddPath(std::vector<TPathPoint> points) {
        Model.PathRecs.push_back({static_cast<std::int32_t>(points.size()), std::move(points)});
        Model.PathCount = static_cast<std::int32_t>(Model.PathRecs.size());
    }
};

// A straight run east along row y through the given columns.
std::vector<TPointSpec> Eastward(int y, std::initializer_list<int> xs) {
    std::vector<TPointSpec> points;
    for (int x : xs) points.push_back({.X = x, .Y = y, .Heading = 270});
    return points;
}

int CountInRow(const QImage& img, int y, int x0, int x1, QColor colour) {
    return CountColour(img, QRect(x0, y, x1 - x0, 1), colour);
}

}  // namespace

TEST(CourseMap, StrokeBreaksWhereThePolylineLeavesTheViewAndRestartsOnReturn) {
    TFrame f;
    f.AddPath({f.PathAt(100, 100), f.PathAt(200, 100), f.PathAt(300, -400), f.PathAt(300, 100),
               f.PathAt(400, 100)});
    DrawCourseMap(f.Canvas, f.Model);
    const QImage& img = f.Canvas.Image();
    MaybeSave(img, "coursemap_skip");
    const QColor grey = CourseMapColor();
    EXPECT_EQ(CountInRow(img, 100, 100, 200, grey), 100);
    EXPECT_EQ(CountInRow(img, 100, 300, 400, grey), 100);
    // Nothing between the strokes, not even towards the edge where the point left the view.
    EXPECT_EQ(CountColour(img, QRect(204, 0, 93, 200), grey), 0);
    EXPECT_EQ(f.Canvas.PenWidth(), CourseMapPenWidth);
    EXPECT_TRUE(Is(img, 150, 98, grey) && Is(img, 150, 102, grey));  // five pixels wide
    EXPECT_FALSE(Is(img, 150, 97, grey) || Is(img, 150, 103, grey));
}

TEST(CourseMap, FirstPointOutsideStillStartsTheStroke) {
    TFrame f;
    f.AddPath({f.PathAt(-100, 300), f.PathAt(100, 300)});
    f.AddPath({f.PathAt(500, 500)});  // one point: a move, nothing drawn
    f.AddPath({});
    DrawCourseMap(f.Canvas, f.Model);
    const QImage& img = f.Canvas.Image();
    EXPECT_EQ(CountInRow(img, 300, 0, 100, CourseMapColor()), 100);
    EXPECT_EQ(CountColour(img, QRect(400, 400, 200, 200), CourseMapColor()), 0);
}

TEST(CourseMap, PointOnTheViewsEdgeIsInsideAndJustBeyondIsNot) {
    struct Row {
        const char* name;
        bool onLonEdge;  // else on the top edge
        bool beyond;
    };
    const Row rows[] = {
        {"on LonMin", true, false},
        {"beyond LonMin", true, true},
        {"on LatMax", false, false},
        {"beyond LatMax", false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TFrame f;
        const TViewRect rect = ViewRect(f.Model, HdWidth, HdHeight);
        TPathPoint edge = r.onLonEdge ? f.PathAt(0, 200) : f.PathAt(200, 0);
        if (r.onLonEdge)
            edge.Lon = r.beyond ? std::nextafter(rect.LonMin, -1e9L) : rect.LonMin;
        else
            edge.Lat = r.beyond ? std::nextafter(rect.LatMax, 1e9L) : rect.LatMax;
        // From an inside point to the edge point and on to another inside point.
        f.AddPath({f.PathAt(100, 100), edge, f.PathAt(300, 300)});
        DrawCourseMap(f.Canvas, f.Model);
        const QImage& img = f.Canvas.Image();
        const bool drawn = !r.beyond;
        // Midpoints of the two segments.
        const QPoint a = r.onLonEdge ? QPoint(50, 150) : QPoint(150, 50);
        const QPoint b = r.onLonEdge ? QPoint(150, 250) : QPoint(250, 150);
        EXPECT_EQ(Near(img, a.x(), a.y(), CourseMapColor()), drawn);
        EXPECT_EQ(Near(img, b.x(), b.y(), CourseMapColor()), drawn);
    }
}

TEST(Trace, SilverWhereFewSatellitesAndDottedWhereTheSpeedFalls) {
    struct Row {
        bool decelDisplay;
        bool dottedExpected;
    };
    for (const Row r : {Row{true, true}, Row{false, false}}) {
        SCOPED_TRACE(r.decelDisplay ? "display on" : "display off");
        TFrame f;
        f.Model.DecelDisplay = r.decelDisplay;
        std::vector<TPointSpec> p = Eastward(300, {100, 160, 220, 280, 340, 400});
        const long double speeds[] = {50, 50, 40, 40, 30, 30};
        const int sats[] = {8, 8, 8, 8, 3, 4};
        for (std::size_t i = 0; i < p.size(); ++i) {
            p[i].Speed = speeds[i];
            p[i].Sats = sats[i];
        }
        AddRunAtPixels(f.Model, p);
        DrawTrace(f.Canvas, f.Model, 0, Blue);
        const QImage& img = f.Canvas.Image();
        MaybeSave(img, r.decelDisplay ? "trace_decel_on" : "trace_decel_off");
        const QColor silver = SilverColor();
        constexpr int dotted = 60 * DotOnPixels / (DotOnPixels + DotOffPixels);
        // Equal speeds: solid in the slot's colour (the start line crosses x = 100).
        EXPECT_EQ(CountInRow(img, 300, 101, 160, Blue), 59);
        // Falling speed: dotted while the display is on.
        EXPECT_EQ(CountInRow(img, 300, 160, 220, Blue), r.dottedExpected ? dotted : 60);
        EXPECT_EQ(CountInRow(img, 300, 220, 280, Blue), 60);
        // Few satellites: silver, and dotted too since the speed falls.
        EXPECT_EQ(CountInRow(img, 300, 280, 340, silver), r.dottedExpected ? dotted : 60);
        EXPECT_EQ(CountInRow(img, 300, 280, 340, Blue), 0);
        // Four satellites are enough.
        EXPECT_EQ(CountInRow(img, 300, 340, 400, Blue), 60);
    }
}

// The brush is still the white of the background when traces are drawn, so a slowing stretch
// shows white gaps over whatever lies beneath it: here the course map, in the view and in export
// frames alike.
TEST(Trace, DecelerationGapsArePaintedInTheBrushWhite) {
    for (const bool decel : {true, false}) {
        for (const bool exportFrame : {false, true}) {
            SCOPED_TRACE(testing::Message() << (decel ? "display on" : "display off")
                                            << (exportFrame ? ", export frame" : ", view"));
            TFrame f;
            f.Model.DecelDisplay = decel;
            f.AddPath({f.PathAt(50, 300), f.PathAt(600, 300)});
            std::vector<TPointSpec> p = Eastward(300, {100, 160, 220, 280, 340, 400});
            for (std::size_t i = 0; i < p.size(); ++i) p[i].Speed = 100 - 10 * i;  // slowing
            AddRunAtPixels(f.Model, p);
            QImage img;
            if (exportFrame) {
                RenderExportFrame(f.Canvas, f.Model);
                img = f.Canvas.Image();
            } else {
                img = RenderViewFrame(f.Model, HdWidth, HdHeight);
            }
            MaybeSave(img, decel ? "trace_gaps_on" : "trace_gaps_off");
            const QColor grey = CourseMapColor();
            // Past the start line and the marker: dots of the slot's colour, white between them.
            for (int x = 110; x < 400; ++x) {
                const bool dot = !decel || (x - 100) % (DotOnPixels + DotOffPixels) < DotOnPixels;
                EXPECT_TRUE(Is(img, x, 300, dot ? Red : QColor(Qt::white))) << x;
            }
            // Beyond the trace the course map is untouched, above and below it too.
            EXPECT_EQ(CountInRow(img, 300, 400, 600, grey), 200);
            EXPECT_EQ(CountInRow(img, 299, 110, 400, grey), 290);
        }
    }
}

// Markers keep the pen style the last trace segment left. Where slot 0's trace ends slowing the
// pen is dotted, and its gaps take the brush colour, the slot's own: disc, wedge and arrow look
// exactly as drawn with a solid pen.
TEST(Marker, DottedPenLeftByASlowingTraceStillDrawsSolidMarkers) {
    for (const bool arrow : {false, true}) {
        SCOPED_TRACE(arrow ? "arrow marker" : "dot marker");
        TFrame f;
        // Heading 0 (south): the wedge and the arrow's back half stand above the trace's row.
        std::vector<TPointSpec> p = Eastward(300, {100, 200, 300, 400, 500});
        for (std::size_t i = 0; i < p.size(); ++i) {
            p[i].Heading = 0;
            p[i].Speed = i + 1 < p.size() ? 80 : 40;  // the last segment slows
        }
        f.Model.CurTime.Store(0.35L);  // halfway along the last segment: at x = 450
        AddRunAtPixels(f.Model, p, arrow);
        const QImage frame = RenderViewFrame(f.Model, HdWidth, HdHeight);
        MaybeSave(frame, arrow ? "marker_after_dotted_arrow" : "marker_after_dotted_dot");

        TCanvas solid(HdWidth, HdHeight);
        PrepareFrameCanvas(solid);
        solid.SetPenStyle(TPenStyle::Solid);
        const TLapDtState& s = f.Model.SlotStates[0];
        if (arrow)
            DrawArrowMarker(solid, f.Model, Red, s.Lat, s.Lon, s.Heading);
        else
            DrawMarker(solid, f.Model, Red, s.Lat, s.Lon, s.Heading);
        const QImage& expected = solid.Image();
        // Above the trace's row: the marker alone.
        const QRect above(420, 270, 60, 29);
        ASSERT_GT(CountColour(expected, above, Red), 20);
        for (int y = above.top(); y <= above.bottom(); ++y)
            for (int x = above.left(); x <= above.right(); ++x)
                EXPECT_EQ(frame.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
        // The whole disc in the slot's colour.
        EXPECT_EQ(CountColour(frame, QRect(448, 298, 5, 5), Red),
                  CountColour(expected, QRect(448, 298, 5, 5), Red));
    }
}

TEST(Trace, LeavingAndReenteringTheViewLeavesAGap) {
    TFrame f;
    std::vector<TPointSpec> p = Eastward(500, {100, 200});
    p.push_back({.X = 300, .Y = 900, .Heading = 270});  // below the bottom edge
    p.push_back({.X = 400, .Y = 500, .Heading = 270});
    p.push_back({.X = 500, .Y = 500, .Heading = 270});
    AddRunAtPixels(f.Model, p);
    AddRunAtPixels(f.Model, p);  // the same run in slot 1: no start line
    DrawTrace(f.Canvas, f.Model, 1, Blue);
    const QImage& img = f.Canvas.Image();
    EXPECT_EQ(CountInRow(img, 500, 100, 200, Blue), 100);
    EXPECT_EQ(CountInRow(img, 500, 400, 500, Blue), 100);
    EXPECT_EQ(CountColour(img, QRect(201, 0, 199, HdHeight), Blue), 0);
    EXPECT_EQ(CountColour(img, img.rect(), Qt::black), 0);  // no start line for slot 1
}

TEST(Trace, StartLineOnlyForSlotZeroAcrossTheFirstHeading) {
    TFrame f;
    // Both runs travel north (heading 180) from their first sample.
    AddRunAtPixels(f.Model, {{.X = 400, .Y = 400}, {.X = 400, .Y = 300}});
    AddRunAtPixels(f.Model, {{.X = 800, .Y = 400}, {.X = 800, .Y = 300}});
    for (int slot : {1, 0}) DrawTrace(f.Canvas, f.Model, slot, ToQColor(SlotColors[slot]));
    const QImage& img = f.Canvas.Image();
    MaybeSave(img, "trace_start_line");
    // 15 m each side at scale 1: across the northward heading is east-west.
    for (int dx = 1; dx <= 13; ++dx) {
        EXPECT_TRUE(Is(img, 400 - dx, 400, Qt::black)) << dx;
        EXPECT_TRUE(Is(img, 400 + dx, 400, Qt::black)) << dx;
    }
    EXPECT_FALSE(Is(img, 400 - 16, 400, Qt::black));
    EXPECT_FALSE(Is(img, 400 + 16, 400, Qt::black));
    EXPECT_TRUE(Is(img, 400, 400, Red));  // the slot's own trace lies over its start line
    EXPECT_EQ(CountColour(img, QRect(780, 380, 40, 40), Qt::black), 0);
    EXPECT_EQ(CountInRow(img, 400, 780, 820, Blue), 1);
}

TEST(Trace, StartLineScalesWithTheZoom) {
    TFrame f;
    f.Model.ViewScale = 2;
    AddRunAtPixels(f.Model, {{.X = 400, .Y = 400, .Heading = 270}, {.X = 500, .Y = 400}});
    DrawTrace(f.Canvas, f.Model, 0, Red);
    const QImage& img = f.Canvas.Image();
    // Heading east: the line runs north-south, 30 px each side.
    EXPECT_TRUE(Is(img, 400, 400 - 29, Qt::black));
    EXPECT_TRUE(Is(img, 400, 400 + 28, Qt::black));
    EXPECT_FALSE(Is(img, 400, 400 - 31, Qt::black));
    EXPECT_FALSE(Is(img, 400, 400 + 31, Qt::black));
}

TEST(Marker, OffsetsFollowTheHeadingFormula) {
    // Independent double-precision evaluation of P(theta, L); truncation may differ by one.
    for (const double heading : {0.0, 45.0, 90.0, 180.0, 270.0, 333.3}) {
        for (const double theta : {0.0, 30.0, 150.0, 180.0, 210.0, 330.0}) {
            for (const double length : {16.0, 17.0, 23.0}) {
                const double a = (360 - heading + theta) * M_PI / 180;
                const QPoint d = MarkerOffset(heading, theta, length);
                EXPECT_NEAR(d.x(), length * std::sin(a), 1.0) << heading << " " << theta;
                EXPECT_NEAR(d.y(), length * std::cos(a), 1.0) << heading << " " << theta;
            }
        }
    }
    // Travel to the north: the wedge trails below, the point leads above.
    const QPoint left = MarkerOffset(180, 150, 16), right = MarkerOffset(180, 210, 16);
    EXPECT_NEAR(left.x(), -8, 1);
    EXPECT_EQ(left.y(), 13);
    EXPECT_NEAR(right.x(), 8, 1);
    EXPECT_EQ(right.y(), 13);
    EXPECT_EQ(MarkerOffset(180, 0, 17), QPoint(0, -17));
    EXPECT_EQ(MarkerOffset(180, 180, 17), QPoint(0, 17));
}

TEST(Marker, DiscAndWedgeTrailBehindForHeadings180And0) {
    struct Row {
        long double heading;
        int behind;  // +1: wedge below the dot, -1: above
    };
    for (const Row r : {Row{180, 1}, Row{0, -1}}) {
        SCOPED_TRACE(static_cast<double>(r.heading));
        TFrame f;
        const int x = 600, y = 300;
        const TLatLon ll = AtPixel(f.Model, x, y);
        f.Canvas.SetPenStyle(TPenStyle::Solid);
        DrawMarker(f.Canvas, f.Model, Blue, ll.Lat, ll.Lon, r.heading);
        const QImage& img = f.Canvas.Image();
        MaybeSave(img, r.behind > 0 ? "marker_180" : "marker_0");
        // The disc: 5 x 5 from (x - 2, y - 2); its half away from the wedge shows it alone.
        const QRect awayHalf =
            r.behind > 0 ? QRect(x - 10, y - 10, 21, 11) : QRect(x - 10, y, 21, 11);
        const QRect discHalf = r.behind > 0 ? QRect(x - 2, y - 2, 5, 3) : QRect(x - 2, y, 5, 3);
        EXPECT_EQ(BoundsOf(img, awayHalf, Blue), discHalf);
        EXPECT_TRUE(Is(img, x, y, Blue));
        // The far corners at about (-8, +13) and (+8, +13), mirrored for heading 0.
        const QPoint c1 = QPoint(x, y) + MarkerOffset(r.heading, 150, 16);
        const QPoint c2 = QPoint(x, y) + MarkerOffset(r.heading, 210, 16);
        EXPECT_TRUE(Is(img, c1.x(), c1.y(), Blue));
        EXPECT_TRUE(Is(img, c2.x(), c2.y(), Blue));
        EXPECT_EQ(c1.y(), y + 13 * r.behind);
        EXPECT_EQ(c2.y(), y + 13 * r.behind);
        EXPECT_NEAR(std::abs(c1.x() - x), 8, 1);
        EXPECT_EQ(BoundsOf(img, img.rect(), Blue).height(), 3 + 13);
        // The back edge between the far corners.
        EXPECT_TRUE(Is(img, x, y + 13 * r.behind, Blue));
    }
}

TEST(Marker, ArrowPointsAheadWithAShaftThroughIt) {
    TFrame f;
    const int x = 600, y = 300;
    const TLatLon ll = AtPixel(f.Model, x, y);
    DrawArrowMarker(f.Canvas, f.Model, Red, ll.Lat, ll.Lon, 180);
    const QImage& img = f.Canvas.Image();
    MaybeSave(img, "arrow_180");
    // Travelling north: the point 17 px above, the shaft from 17 px below to 23 px above.
    EXPECT_TRUE(Is(img, x, y - 17, Red));
    EXPECT_TRUE(Is(img, x, y + 17, Red));
    EXPECT_TRUE(Is(img, x, y - 22, Red));
    EXPECT_FALSE(Is(img, x, y - 23, Red));  // the shaft's end pixel is left out
    for (const int theta : {30, 150, 210, 330}) {
        const QPoint c = QPoint(x, y) + MarkerOffset(180, theta, 16);
        EXPECT_TRUE(Is(img, c.x(), c.y(), Red)) << theta;
        EXPECT_EQ(std::abs(c.y() - y), 13) << theta;
    }
    EXPECT_TRUE(Is(img, x, y, Red));
    EXPECT_EQ(BoundsOf(img, img.rect(), Red), QRect(x - 8, y - 22, 17, 40));
}

TEST(Marker, PositionOrHeadingWithoutValueDrawsNoStrayLines) {
    TFrame f;
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    const TLatLon ll = AtPixel(f.Model, 600, 300);
    DrawMarker(f.Canvas, f.Model, Blue, ll.Lat, ll.Lon, nan);  // the disc alone
    DrawArrowMarker(f.Canvas, f.Model, Blue, ll.Lat, ll.Lon, inf);
    for (const long double bad : {nan, inf, -inf, 1e300L, -1e4000L}) {
        DrawMarker(f.Canvas, f.Model, Red, bad, ll.Lon, 90);
        DrawArrowMarker(f.Canvas, f.Model, Red, ll.Lat, bad, 90);
    }
    const QImage& img = f.Canvas.Image();
    EXPECT_EQ(BoundsOf(img, img.rect(), Blue), QRect(598, 298, 5, 5));
    EXPECT_EQ(CountColour(img, img.rect(), Red), 0);
}
