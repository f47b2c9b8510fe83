// Frames in mph: the speed labels, the lap lines' top speed and the scale bar in feet or miles;
// everything else as in km/h.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <limits>

#include "RenderTestSupport.h"
#include "render/Overlay.h"
#include "render/Panels.h"
#include "render/ViewFont.h"

using namespace rendertest;

namespace {

// Two runs standing at (100, 100): one at `fast` the whole lap, one at `slow`.
TModel TwoRuns(long double fast, long double slow, TUnits units) {
    TModel model(EditionHD2);
    CentreView(model, 4);
    model.Units = units;
    for (const long double speed : {fast, slow}) {
        AddRunAtPixels(
            model, {{.X = 100, .Y = 100, .Speed = speed}, {.X = 100, .Y = 100, .Speed = speed}});
        model.LapDtRecs.back().Duration = 83.456 / 86400;
    }
    return model;
}

// The pixels of `area` alike in both pictures.
bool Same(const QImage& a, const QImage& b, const QRect& area) {
    return a.copy(area) == b.copy(area);
}

}  // namespace

TEST(Units, SpeedsInMph) {
    EXPECT_EQ(SpeedIn(TUnits::Kmh, 123.45L), 123.45L);  // untouched, digit for digit
    EXPECT_NEAR(static_cast<double>(SpeedIn(TUnits::Mph, 160.9344L)), 100.0, 1e-12);
    EXPECT_EQ(FormatLapLine(83.456 / 86400, 100, TUnits::Mph),
              QStringLiteral("1:23.456  MAX=62.14mph "));
    EXPECT_EQ(FormatLapLine(83.456 / 86400, 100, TUnits::Kmh),
              QStringLiteral("1:23.456  MAX=100.00km/h "));
    EXPECT_EQ(FormatLapLine(0, std::numeric_limits<long double>::quiet_NaN(), TUnits::Mph),
              QStringLiteral("0:00.000  MAX=nanmph "));
}

// The scale bar's lengths: metres as ever; in mph the same rule in feet, and miles from 1000 ft.
TEST(Units, ScaleBarLengthsInMetresFeetAndMiles) {
    struct Row {
        int w;
        long double scale;
        TUnits units;
        const char* label;
        int pixels;
    };
    const Row rows[] = {
        {1280, 1, TUnits::Kmh, "100m", 100},
        {1280, 8, TUnits::Kmh, "50m", 400},
        {720, 16, TUnits::Kmh, "10m", 160},
        // 4199 ft wide: a fifth is 839 ft, so the next length is 0.2 mi (1056 ft, 321.9 m).
        {1280, 1, TUnits::Mph, "0.2mi", 321},
        {1920, 1, TUnits::Mph, "0.5mi", 804},   // a fifth of 6299 ft
        {720, 2, TUnits::Mph, "500ft", 304},    // 236 ft: 500 ft is 152.4 m
        {720, 4, TUnits::Mph, "200ft", 243},    // 118 ft
        {1280, 8, TUnits::Mph, "200ft", 487},   // 104 ft
        {1280, 16, TUnits::Mph, "100ft", 487},  // 52 ft
        {720, 16, TUnits::Mph, "50ft", 243},    // 29 ft
        // Around 1000 ft: a fifth below 500 ft keeps feet, from 500 ft on it is miles.
        {761, 1, TUnits::Mph, "500ft", 152},
        {763, 1, TUnits::Mph, "0.2mi", 321},
        // Beyond the window's zoom range the rest of the rule.
        {1280, 320, TUnits::Mph, "5ft", 487},
        {1280, 0.25L, TUnits::Mph, "1mi", 402},
        {1280, 0.1L, TUnits::Mph, "2mi", 321},
    };
    const int h = 600;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << r.w << " wide, scale " << static_cast<double>(r.scale) << " " << r.label);
        const TScaleBarLength length = ScaleBarLength(r.w, r.scale, r.units);
        EXPECT_EQ(length.Label, QString::fromLatin1(r.label));
        TModel model(EditionHD2);
        CentreView(model, r.scale);
        model.Units = r.units;
        TCanvas canvas(r.w, h);
        PrepareFrameCanvas(canvas);
        canvas.SetBrushColor(Qt::gray);  // the label's white box shows on grey
        canvas.FillRect({0, 0, r.w, h});
        canvas.SetBrushColor(Qt::white);
        DrawScaleBar(canvas, model, false);
        const QImage& img = canvas.Image();
        EXPECT_EQ(CountColour(img, QRect(0, h - 8, r.w, 1), Qt::black), r.pixels);
        EXPECT_TRUE(Is(img, 8 + r.pixels - 1, h - 8, Qt::black));
        EXPECT_EQ(BoundsOf(img, QRect(0, 0, r.w, h - 8), Qt::white),
                  QRect(8, h - 24,
                        PanelMetrics(ViewFontPixelSize, false)
                            .horizontalAdvance(QString::fromLatin1(r.label)),
                        ViewFontPixelSize));
    }
    EXPECT_EQ(
        ScaleBarLength(1280, std::numeric_limits<long double>::quiet_NaN(), TUnits::Mph).Label,
        QStringLiteral("10mi"));
}

// An mph frame differs from the km/h frame in the speed labels, the lap lines and the scale bar
// alone; its speed labels are those of a km/h frame whose runs went the mph figures.
TEST(Units, MphFrameChangesOnlyTheSpeedsAndTheScaleBar) {
    const int w = HdWidth, h = HdHeight;
    const QImage kmh = RenderViewFrame(TwoRuns(100, 20, TUnits::Kmh), w, h);
    const QImage mph = RenderViewFrame(TwoRuns(100, 20, TUnits::Mph), w, h);
    MaybeSave(mph, "frame_mph");
    const QRect lapLines(0, 4, w / 2, 2 * 21);
    const QRect bars(w - 60, h - 400, 60, 400);
    const QRect scale(0, h - 30, w, 30);  // the bar is longer too
    EXPECT_FALSE(Same(kmh, mph, lapLines));
    EXPECT_FALSE(Same(kmh, mph, bars));
    EXPECT_FALSE(Same(kmh, mph, scale));
    // Blank the three areas in both and compare the rest.
    QImage kmhRest = kmh, mphRest = mph;
    for (QImage* img : {&kmhRest, &mphRest}) {
        QPainter painter(img);
        for (const QRect& r : {lapLines, bars, scale}) painter.fillRect(r, Qt::black);
    }
    EXPECT_TRUE(kmhRest == mphRest);

    // The labels say the mph figures: as a km/h frame of runs that went them (whose bars may
    // differ by a row where the figures are not exact).
    const QImage figures = RenderViewFrame(
        TwoRuns(SpeedIn(TUnits::Mph, 100), SpeedIn(TUnits::Mph, 20), TUnits::Kmh), w, h);
    MaybeSave(figures, "frame_mph_figures");
    const QRect labels(w - 60, h - 100, 60, 100);
    EXPECT_TRUE(Same(figures, mph, labels));
    EXPECT_FALSE(Same(kmh, mph, labels));

    // The lap lines end in "mph": on black, their white boxes are the mph lines' width.
    TCanvas canvas(w, h);
    PrepareFrameCanvas(canvas);
    canvas.SetBrushColor(Qt::black);
    canvas.FillRect({0, 0, w, h});
    DrawTimeTexts(canvas, TwoRuns(100, 20, TUnits::Mph));
    const QFontMetrics bold = PanelMetrics(TimeTextPixelSize, true);
    const QString line = FormatLapLine(83.456 / 86400, 100, TUnits::Mph);
    EXPECT_TRUE(line.endsWith(QStringLiteral("MAX=62.14mph ")));
    EXPECT_EQ(BoundsOf(canvas.Image(), QRect(0, 4, w / 2, 19), Qt::white),
              QRect(4, 4, bold.horizontalAdvance(line), 19));
}
