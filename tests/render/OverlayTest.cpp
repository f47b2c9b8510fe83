/*
 * Checks the overlay by reading pixels of rendered frames against exact colours, counts and
 * bounding boxes. It covers the scale bar's length and label against a table of widths and zooms,
 * and the label's colour in export frames. It also covers what an empty model shows, how the
 * course map, traces and markers stack, and the arrow marker per edition. The last checks are the
 * export canvas's settings after each frame, frames built from NaN, infinite and huge values, and
 * frames of no size.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <limits>

#include "RenderTestSupport.h"
#include "render/Overlay.h"
#include "render/Panels.h"
#include "render/Traces.h"
#include "render/ViewFont.h"
#include "rundata/RunTestData.h"

using namespace rendertest;

namespace {

constexpr long double Nan = std::numeric_limits<long double>::quiet_NaN();
constexpr long double Inf = std::numeric_limits<long double>::infinity();
// Slot 0's and slot 1's colours, as its traces and markers are drawn.
const QColor Red = ToQColor(SlotColors[0]);
const QColor Blue = ToQColor(SlotColors[1]);

// Width of the text in the view font without antialiasing; the label's white box is expected to
// span exactly this many pixels.
int ViewTextWidth(const QString& text) {
    QFont font = MakeViewFont();
    font.setStyleStrategy(QFont::NoAntialias);
    return QFontMetrics(font).horizontalAdvance(text);
}

// The named font's cell height at the view font's size.
constexpr int ViewTextHeight() { return ViewFontPixelSize; }

}  // namespace

// Each row gives the frame size, the zoom, and the bar's length in metres and in pixels; in every
// row the pixels equal metres times the scale, e.g. 20 m at scale 16 gives 320 px. The bar lies on
// row h - 8 from x 8, and the label's box starts 16 rows above it.
TEST(ScaleBar, LengthAndLabelFollowTheTable) {
    struct Row {
        int w, h;
        long double scale;
        int metres, pixels;
    };
    const Row rows[] = {
        {1280, 720, 1, 100, 100},
        {720, 480, 1, 100, 100},
        {1280, 720, 8, 50, 400},
        {1280, 720, 16, 20, 320},
        {720, 480, 16, 10, 160},
        {720, 480, 8, 20, 160},
        {1280, 720, 2.5L, 100, 250},
        // Thresholds: t exactly 50, 20 and 10 take the larger length; just below, the smaller.
        {1000, 600, 4, 100, 400},
        {995, 600, 4, 50, 200},
        {800, 600, 8, 50, 400},
        {795, 600, 8, 20, 160},
        {800, 600, 16, 20, 320},
        {790, 600, 16, 10, 160},
        // Beyond the zoom range the short lengths of the rule appear.
        {1280, 720, 60, 5, 300},
        {1280, 720, 320, 1, 320},
        {1280, 720, 128, 5, 640},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << " wide, scale " << static_cast<double>(r.scale));
        EXPECT_EQ(ScaleBarMetres(r.w, r.scale), r.metres);
        TModel model(EditionHD2);
        CentreView(model, r.scale);
        TCanvas canvas(r.w, r.h);
        PrepareFrameCanvas(canvas);
        canvas.SetBrushColor(Qt::gray);  // the label's white box shows on grey
        canvas.FillRect({0, 0, r.w, r.h});
        canvas.SetBrushColor(Qt::white);
        DrawScaleBar(canvas, model, false);
        const QImage& img = canvas.Image();
        const int y = r.h - 8;
        // Exactly the bar's pixels are black on its row, so nothing else black lies there.
        EXPECT_EQ(CountColour(img, QRect(0, y, r.w, 1), Qt::black), r.pixels);
        EXPECT_TRUE(Is(img, 8, y, Qt::black));
        EXPECT_TRUE(Is(img, 8 + r.pixels - 1, y, Qt::black));
        const QString label = QString::number(r.metres) + QStringLiteral("m");
        // Only the label's white box is white above the bar: at x 8, 24 rows above the bottom,
        // with the text's width and cell height.
        EXPECT_EQ(BoundsOf(img, QRect(0, 0, r.w, y), Qt::white),
                  QRect(8, r.h - 24, ViewTextWidth(label), ViewTextHeight()));
    }
}

// The view frame writes the label in the canvas's font colour, set to blue here; the export frame
// writes it in black.
TEST(ScaleBar, ExportFrameWritesTheLabelInBlack) {
    for (const bool exportFrame : {false, true}) {
        TModel model(EditionHD2);
        CentreView(model);
        TCanvas canvas(HdWidth, HdHeight);
        PrepareFrameCanvas(canvas);
        canvas.SetFontColor(Qt::blue);
        DrawScaleBar(canvas, model, exportFrame);
        const QImage& img = canvas.Image();
        const QRect label(8, HdHeight - 24, 40, 16);
        EXPECT_EQ(CountColour(img, label, Qt::blue) > 0, !exportFrame);
        EXPECT_EQ(CountColour(img, label, Qt::black) > 0, exportFrame);
    }
}

// An SD frame of 720 x 480 with a two-point course map but no run, viewed at the map's first
// point.
TEST(Overlay, EmptyModelShowsScaleBarClockAndWatermark) {
    TModel model(EditionSD);
    model.PathRecs.push_back({2, {{35, 139}, {35.001L, 139.001L}}});
    model.PathCount = 1;
    model.ViewLat = 35;
    model.ViewLon = 139;
    const QImage img = RenderViewFrame(model, EditionSD.FrameWidth, EditionSD.FrameHeight);
    MaybeSave(img, "frame_empty");
    ASSERT_EQ(img.size(), QSize(720, 480));
    EXPECT_EQ(img.format(), QImage::Format_RGB32);
    EXPECT_EQ(CountColour(img, img.rect(), CourseMapColor()), 0);  // no slot 0: no map
    // The scale bar's row, eight above the bottom, holds 100 black pixels.
    EXPECT_EQ(CountColour(img, QRect(0, 472, 720, 1), Qt::black), 100);
    EXPECT_GT(CountColour(img, QRect(560, 0, 160, 30), Qt::black), 20);  // 0:00.000
    EXPECT_GT(CountColour(img, QRect(4, 4, 70, 16), Qt::black), 20);     // Kestrane
    // Every pixel that is not white is black and lies in the top 30 or the bottom 40 rows: clock
    // and watermark above, scale bar below, nothing in between.
    const int nonWhite = img.width() * img.height() - CountColour(img, img.rect(), Qt::white);
    EXPECT_EQ(nonWhite, CountColour(img, QRect(0, 0, 720, 30), Qt::black) +
                            CountColour(img, QRect(0, 440, 720, 40), Qt::black));
}

TEST(Overlay, TracesFromTheLastSlotDownAndMarkersOverEveryTrace) {
    TModel model(EditionHD2);
    CentreView(model);
    // A course map along row 600 from x 50 to x 1200, lying under both traces.
    model.PathRecs.push_back({2, {}});
    for (const int x : {50, 1200}) {
        const TLatLon ll = AtPixel(model, x, 600);
        model.PathRecs.back().Points.push_back({ll.Lat, ll.Lon});
    }
    model.PathCount = 1;
    // Slot 0 runs east along row 400, slot 1 north along column 600; they cross at (600, 400).
    AddRunAtPixels(model,
                   {{.X = 300, .Y = 400, .Heading = 270}, {.X = 900, .Y = 400, .Heading = 270}});
    AddRunAtPixels(model, {{.X = 600, .Y = 650}, {.X = 600, .Y = 100}});
    // Slot 1's marker sits on slot 0's trace.
    CalcLapDtState(model.LapDtRecs[0], 0, model.SlotStates[0]);
    const TLatLon onTrace = AtPixel(model, 450, 400);
    model.SlotStates[1].Lat = onTrace.Lat;
    model.SlotStates[1].Lon = onTrace.Lon;
    const QImage img = RenderViewFrame(model, HdWidth, HdHeight);
    MaybeSave(img, "frame_layers");
    EXPECT_TRUE(Is(img, 600, 400, Red));  // slot 0's trace over slot 1's
    EXPECT_TRUE(Is(img, 600, 390, Blue));
    EXPECT_TRUE(Is(img, 450, 400, Blue));  // slot 1's marker over slot 0's trace
    EXPECT_TRUE(Is(img, 300, 400, Red));   // slot 0's marker
    // All 400 x 5 pixels have the map's colour: the map fills rows 598 to 602 there, where no
    // trace crosses.
    EXPECT_EQ(CountColour(img, QRect(100, 598, 400, 5), CourseMapColor()), 2000);
    EXPECT_TRUE(Is(img, 600, 600, Blue));  // the trace over the course map
}

TEST(Overlay, ArrowMarkerForTurningRunsInTheMotionAnalysisEditionOnly) {
    struct Row {
        const TEdition* edition;
        bool arrow;
    };
    // Only the HD2 row expects the arrow.
    for (const Row r : {Row{&EditionHD2, true}, Row{&EditionHD, false}}) {
        SCOPED_TRACE(r.edition->ProgramName);
        TModel model(*r.edition);
        CentreView(model);
        AddRunAtPixels(model, {{.X = 400, .Y = 300}, {.X = 400, .Y = 200}}, true);
        AddRunAtPixels(model, {{.X = 800, .Y = 300}, {.X = 800, .Y = 200}}, false);
        model.LapDtRecs[0].TurnFlag = 1;  // even where the edition has no arrow
        // Markers at the start, travelling north; the traces lie ahead of them.
        const QImage img = RenderViewFrame(model, HdWidth, HdHeight);
        MaybeSave(img, r.arrow ? "frame_arrow" : "frame_no_arrow");
        // The arrow's head corners reach 8 px either side ahead of the dot; a wedge trails only.
        EXPECT_EQ(Near(img, 400 - 8, 300 - 13, Red), r.arrow);
        EXPECT_EQ(Near(img, 400 + 8, 300 - 13, Red), r.arrow);
        EXPECT_TRUE(Near(img, 400 - 8, 300 + 13, Red));
        EXPECT_FALSE(Near(img, 800 - 8, 300 - 13, Blue));
        EXPECT_TRUE(Near(img, 800 + 8, 300 + 13, Blue));
    }
}

TEST(Overlay, ExportCanvasCarriesItsSettingsAndEndsEachFrameTheSameWay) {
    TModel model(EditionHD2);
    CentreView(model);
    AddRunAtPixels(model, {{.X = 600, .Y = 400, .Speed = 30}, {.X = 700, .Y = 400, .Speed = 90}});
    TCanvas canvas(HdWidth, HdHeight);
    PrepareFrameCanvas(canvas);
    RenderExportFrame(canvas, model);
    const QImage first = canvas.Image().copy();
    // Whatever the frame drew with, the canvas is left with the plain view font in black and a
    // white brush, so the next frame starts from the same settings.
    EXPECT_FALSE(canvas.FontBold());
    EXPECT_EQ(canvas.FontPixelSize(), ViewFontPixelSize);
    EXPECT_EQ(canvas.FontColor(), QColor(Qt::black));
    EXPECT_EQ(canvas.BrushColor(), QColor(Qt::white));
    RenderExportFrame(canvas, model);
    EXPECT_EQ(canvas.Image(), first);  // the same model gives the same frame again
    // And the view draws the very same picture.
    EXPECT_EQ(RenderViewFrame(model, HdWidth, HdHeight), first);
    // Both the model's time and slot 0's state move on, so the marker moves and the frame must
    // differ; the font settings are reset again.
    model.CurTime.Store(0.1L);
    CalcLapDtState(model.LapDtRecs[0], 0.1L, model.SlotStates[0]);
    RenderExportFrame(canvas, model);
    EXPECT_NE(canvas.Image(), first);
    EXPECT_EQ(canvas.FontPixelSize(), ViewFontPixelSize);
    EXPECT_FALSE(canvas.FontBold());
}

// Rows with validDrawn must still draw the valid segment between a and b; the other rows need only
// yield a frame. The run mixes NaN, infinite, huge and far-away samples around the valid ones.
TEST(Overlay, BadNumbersNeitherCrashNorHideTheValidPoints) {
    struct Row {
        const char* name;
        long double viewLat, scale;
        bool validDrawn;
    };
    const Row rows[] = {
        {"zoom 16", CentreLat, 16, true},     {"near the pole", 89.9999L, 1, true},
        {"at the pole", 90, 1, false},        {"scale zero", CentreLat, 0, false},
        {"scale NaN", CentreLat, Nan, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TModel model(EditionHD2);
        model.ViewLat = r.viewLat;
        model.ViewLon = CentreLon;
        model.ViewScale = r.scale;
        model.CurTime.Store(Nan);
        model.PlaySpeed = Nan;
        const TLatLon a = AtPixel(model, 300, 300), b = AtPixel(model, 500, 300);
        const long double farLat = a.Lat + 1;  // about 1.8 million pixels away at zoom 16
        auto sample = [](long double lat, long double lon, long double speed, long double heading) {
            return rundatatest::Sample(0, lat, lon, speed, heading);
        };
        // Samples 1 and 2 are the valid points a at (300, 300) and b at (500, 300); the others are
        // far away, NaN, infinite or huge.
        std::vector<TLapDtSample> s = {
            sample(farLat, a.Lon, 50, Nan),   sample(a.Lat, a.Lon, 50, 270),
            sample(b.Lat, b.Lon, 60, 270),    sample(Nan, b.Lon, Nan, 270),
            sample(b.Lat, Inf, 1e300L, -Inf), sample(1e300L, -1e300L, -Inf, 1e30L),
            sample(-1e4000L, b.Lon, 20, 90),  sample(farLat, b.Lon, 30, 90),
            sample(a.Lat, a.Lon, 40, 90),     sample(b.Lat, b.Lon, 50, 90),
        };
        for (std::size_t i = 0; i < s.size(); ++i) s[i].ElapsedSec = i * 0.1L;
        AddRun(model, s, true);
        AddRun(model, {sample(Nan, Nan, Nan, Nan), sample(a.Lat, a.Lon, 50, 0)});
        // The maximum speed and both slot states are infinite or NaN as well, and the course map
        // holds one far point and one NaN point.
        model.SpeedMax = Inf;
        model.SlotStates[0] = {farLat, a.Lon, Inf, Nan};
        model.SlotStates[1] = {Nan, Inf, Nan, 1e30L};
        model.PathRecs.push_back({3, {{farLat, a.Lon}, {a.Lat, a.Lon}, {Nan, Nan}}});
        model.PathCount = 1;
        const QImage img = RenderViewFrame(model, HdWidth, HdHeight);
        ASSERT_FALSE(img.isNull());
        if (r.validDrawn) {
            MaybeSave(img, r.viewLat > 89 ? "frame_bad_pole" : "frame_bad_zoom16");
            // Row 300 from x 301 to 450 is all slot 0's red: the segment from a to b survives the
            // bad samples around it.
            EXPECT_EQ(CountColour(img, QRect(301, 300, 150, 1), Red), 150);
            // The course map's first point lies far away: its line still reaches the inside point.
            EXPECT_GT(CountColour(img, QRect(290, 0, 20, 290), CourseMapColor()), 100);
        }
        // The export frame must also come out non-null for every row, including the rows whose
        // view frame is not checked.
        TCanvas canvas(HdWidth, HdHeight);
        PrepareFrameCanvas(canvas);
        RenderExportFrame(canvas, model);
        EXPECT_FALSE(canvas.Image().isNull());
    }
}

// A width of zero or below gives a null image rather than a frame.
TEST(Overlay, ViewFrameOfNoSizeIsNull) {
    TModel model(EditionHD2);
    EXPECT_TRUE(RenderViewFrame(model, 0, 720).isNull());
    EXPECT_TRUE(RenderViewFrame(model, -5, -5).isNull());
}
