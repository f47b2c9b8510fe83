/*
 * Checks the panel text formatters and the drawing of the speed bars and time texts. The formatter
 * tests are tables of input and expected text. The drawing tests build a model with runs from the
 * AddSteadyRun helper and draw onto a canvas set up by PrepareFrameCanvas. They then locate each
 * drawn element by counting colours or taking the bounds of a colour in the image. The locale test
 * changes process-wide locale state and puts it back at its end.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLocale>
#include <clocale>
#include <limits>

#include "RenderTestSupport.h"
#include "render/Overlay.h"
#include "render/Panels.h"
#include "render/Traces.h"
#include "render/ViewFont.h"

using namespace rendertest;

namespace {

// NaN and the infinities are fed to the formatters and to SpeedBarHeight to pin down what values
// without a number produce.
constexpr long double Nan = std::numeric_limits<long double>::quiet_NaN();
constexpr long double Inf = std::numeric_limits<long double>::infinity();

// A run standing still at (x, y) at a constant speed.
void AddSteadyRun(TModel& model, int x, int y, long double speed, double durationDays = 0,
                  long double maxSpeed = -1) {
    // Two identical samples at one pixel keep the run still, so its minimum and maximum speed are
    // both `speed` and the model's speed range widens to include it.
    AddRunAtPixels(model, {{.X = x, .Y = y, .Speed = speed}, {.X = x, .Y = y, .Speed = speed}});
    TLapDtRec& run = model.LapDtRecs.back();
    // Only a positive duration replaces the 0.1 s the helper derives from the sample times, and
    // the run's Duration and its last sample are set together so they agree.
    if (durationDays > 0) {
        run.Duration = durationDays;
        run.Samples.back().ElapsedDays = durationDays;
    }
    // A negative maxSpeed keeps the maximum taken from the samples; only the run's field changes,
    // so the model's SpeedMin and SpeedMax still come from the sample speeds.
    if (maxSpeed >= 0) run.MaxSpeed = maxSpeed;
}

}  // namespace

TEST(Formats, ClockAndLapTimes) {
    struct Row {
        long double seconds;
        const char* clock;
    };
    // Rounding to milliseconds happens before the form is chosen: 3599.9996 becomes 3600.000 and
    // so takes the h:mm:ss.mmm form. Values that are not finite, or too large like 1e300, give the
    // dashed text.
    const Row rows[] = {
        {0, "0:00.000"},
        {83.456L, "1:23.456"},
        {3599.5L, "59:59.500"},
        {3600, "1:00:00.000"},
        {3723.5L, "1:02:03.500"},
        {0.0004L, "0:00.000"},
        {0.0006L, "0:00.001"},
        {59.9996L, "1:00.000"},
        {3599.9996L, "1:00:00.000"},  // rounds up into the hour: the long form
        {90000, "25:00:00.000"},
        {-1.5L, "-0:01.500"},
        {Nan, "-:--.---"},
        {Inf, "-:--.---"},
        {-Inf, "-:--.---"},
        {1e300L, "-:--.---"},
    };
    // The seconds are streamed as a double so a failure names its row.
    for (const Row& r : rows)
        EXPECT_EQ(FormatClock(r.seconds).toStdString(), r.clock) << static_cast<double>(r.seconds);

    struct LapRow {
        double days;
        long double max;
        const char* line;
    };
    // Lap durations are in days: 83.456 / 86400 days is 83.456 s. A NaN time gives dashes, while a
    // NaN maximum prints as "nan" inside the line.
    const LapRow laps[] = {
        {83.456 / 86400, 123.45L, "1:23.456  MAX=123.45km/h "},
        {1.0 / 24, 45.6L, "1:00:00.000  MAX=45.60km/h "},  // a one-hour lap: the long form
        {0, 0, "0:00.000  MAX=0.00km/h "},
        {std::numeric_limits<double>::quiet_NaN(), Nan, "-:--.---  MAX=nankm/h "},
    };
    for (const LapRow& r : laps) EXPECT_EQ(FormatLapLine(r.days, r.max).toStdString(), r.line);
}

TEST(Formats, SpeedFactorsAndSpeedLabels) {
    struct FactorRow {
        long double factor;
        const char* text;
    };
    // Factors below 1 show as a fraction, 0.5 as "(1/2)", and those above 1 as "(xN)". Both 1 and
    // NaN give the bare time.
    const FactorRow factors[] = {
        {0.5L, "(1/2) 1:23.456"}, {1, "1:23.456"},      {2, "(x2) 1:23.456"},
        {4, "(x4) 1:23.456"},     {8, "(x8) 1:23.456"}, {Nan, "1:23.456"},
    };
    for (const FactorRow& r : factors)
        EXPECT_EQ(FormatTimeText(83.456L, r.factor).toStdString(), r.text);

    struct SpeedRow {
        long double speed;
        const char* label;
    };
    // Labels are right-aligned in six characters with two decimals. Wider values such as 1234.50
    // are not cut, and 1e300 switches to exponent form.
    const SpeedRow speeds[] = {
        {45.6L, " 45.60"},    {123.45L, "123.45"}, {0, "  0.00"},   {-3.5L, " -3.50"},
        {1234.5L, "1234.50"}, {Nan, "   nan"},     {Inf, "   inf"}, {1e300L, "1.00e+300"},
    };
    for (const SpeedRow& r : speeds)
        EXPECT_EQ(FormatSpeedLabel(r.speed).toStdString(), r.label) << r.label;
    EXPECT_EQ(FormatFixed(100, 0), QStringLiteral("100"));
}

TEST(Formats, DoNotFollowTheUsersLocale) {
    // German writes a comma as its decimal separator, so expecting dots shows that neither the
    // default QLocale nor the C numeric locale affects the texts.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where installed; otherwise stays as it was
    EXPECT_EQ(FormatSpeedLabel(1234.5L), QStringLiteral("1234.50"));
    EXPECT_EQ(FormatLapLine(83.456 / 86400, 123.45L), QStringLiteral("1:23.456  MAX=123.45km/h "));
    EXPECT_EQ(FormatTimeText(3723.5L, 8), QStringLiteral("(x8) 1:02:03.500"));
    // The C numeric locale is set to "C" at the end whatever it was before; the Qt default goes
    // back to the saved one.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(saved);
}

TEST(Formats, SpeedBarHeights) {
    // The height is 360 * (speed - min) / (max - min), truncated and clamped to 0..360. For 60
    // that is 360 * 40 / 80 = 180. Speeds below the range, NaN, an infinite maximum and an empty
    // range all give 0.
    EXPECT_EQ(SpeedBarHeight(100, 20, 100), 360);
    EXPECT_EQ(SpeedBarHeight(20, 20, 100), 0);
    EXPECT_EQ(SpeedBarHeight(60, 20, 100), 180);
    EXPECT_EQ(SpeedBarHeight(21, 20, 100), 4);  // 4.5 truncated
    EXPECT_EQ(SpeedBarHeight(500, 20, 100), 360);
    EXPECT_EQ(SpeedBarHeight(0, 20, 100), 0);
    EXPECT_EQ(SpeedBarHeight(Nan, 20, 100), 0);
    EXPECT_EQ(SpeedBarHeight(50, 20, Inf), 0);
    EXPECT_EQ(SpeedBarHeight(Inf, 20, 100), 360);
    EXPECT_EQ(SpeedBarHeight(50, 50, 50), 0);
}

TEST(SpeedBars, ThreeRunsStandSideBySideAtTheRightEdge) {
    // Both editions are drawn, so the bar positions are checked as offsets from the frame width
    // and height rather than as fixed pixels.
    for (const TEdition* edition : {&EditionHD2, &EditionSD}) {
        SCOPED_TRACE(edition->ProgramName);
        const int w = edition->FrameWidth, h = edition->FrameHeight;
        TModel model(*edition);
        CentreView(model);
        AddSteadyRun(model, 100, 100, 100);  // at SpeedMax
        AddSteadyRun(model, 100, 100, 20);   // at SpeedMin
        AddSteadyRun(model, 100, 100, 60);
        TCanvas canvas(w, h);
        PrepareFrameCanvas(canvas);
        DrawSpeedBars(canvas, model);
        EXPECT_FALSE(canvas.FontBold());
        const QImage& img = canvas.Image();
        MaybeSave(img, edition == &EditionHD2 ? "bars_hd" : "bars_sd");
        const QColor red = ToQColor(SlotColors[0]), blue = ToQColor(SlotColors[1]),
                     teal = ToQColor(SlotColors[2]);
        // Each slot's bar stands 20 pixels right of the one before; on the HD frame the first is
        // at 1280 - 60.
        const int x0 = w - 60, x1 = w - 40, x2 = w - 20;
        if (w == HdWidth) {
            EXPECT_EQ(x0, 1220);
        }
        // At SpeedMax: 360 rows from H - 364 to H - 5, 18 columns; the label is white on it.
        const QRect full(x0, h - 364, 18, 360);
        // Every pixel of the full bar is either the slot's red or the white of its label.
        EXPECT_EQ(CountColour(img, full, red) + CountColour(img, full, Qt::white), 18 * 360);
        EXPECT_GT(CountColour(img, full, Qt::white), 20);
        EXPECT_EQ(BoundsOf(img, img.rect(), red), full);
        // At SpeedMin: no bar, but the label black on white.
        EXPECT_EQ(CountColour(img, img.rect(), blue), 0);
        EXPECT_GT(CountColour(img, QRect(x1, h - 100, 18, 92), Qt::black), 20);
        // The label ends at H - 8, so the 8 rows below it hold no black.
        EXPECT_EQ(CountColour(img, QRect(x1, h - 8, 20, 8), Qt::black), 0);  // starts at H - 8
        // Halfway: 180 rows; the last bar ends 2 pixels before the right edge.
        EXPECT_EQ(BoundsOf(img, img.rect(), teal), QRect(x2, h - 4 - 180, 18, 180));
        EXPECT_EQ(BoundsOf(img, img.rect(), teal).right(), w - 3);
    }
}

// The turned label's box is one cell of the bold view font wide: 15 pixels from the bar's left
// edge, inside its 18, and as tall as the label's advance, ending at H - 8.
TEST(SpeedBars, LabelBoxIsOneNamedFontCellWide) {
    TModel model(EditionHD2);
    CentreView(model);
    AddSteadyRun(model, 100, 100, 100);
    AddSteadyRun(model, 100, 100, 20);  // at SpeedMin: no bar, the label alone
    TCanvas canvas(HdWidth, HdHeight);
    PrepareFrameCanvas(canvas);
    // The black fill makes the label's white box show against the background.
    canvas.SetBrushColor(Qt::black);  // the white box shows on black
    canvas.FillRect({0, 0, HdWidth, HdHeight});
    DrawSpeedBars(canvas, model);
    const QImage& img = canvas.Image();
    const int x = HdWidth - 20;
    const int advance =
        PanelMetrics(ViewFontPixelSize, true).horizontalAdvance(FormatSpeedLabel(20));
    EXPECT_EQ(BoundsOf(img, QRect(x - 2, 0, 22, HdHeight), Qt::white),
              QRect(x, HdHeight - 8 - advance, 15, advance));
}

TEST(SpeedBars, NoBarsAndNoLabelsWhenTheSpeedRangeIsEmpty) {
    TModel model(EditionHD2);
    CentreView(model);
    AddSteadyRun(model, 100, 100, 80);
    AddSteadyRun(model, 100, 100, 80);
    // The empty-range case depends on the helper giving equal limits, so the test stops here if it
    // does not.
    ASSERT_EQ(model.SpeedMax, model.SpeedMin);
    TCanvas canvas(HdWidth, HdHeight);
    PrepareFrameCanvas(canvas);
    DrawSpeedBars(canvas, model);
    const QImage& img = canvas.Image();
    EXPECT_EQ(CountColour(img, img.rect(), Qt::white), HdWidth * HdHeight);
    EXPECT_FALSE(canvas.FontBold());
}

TEST(TimeTexts, ClockLapLinesAndWatermarkStandWhereTheyShould) {
    // Zero, one and two runs show the watermark moving down by one line spacing for each lap line.
    for (const int runs : {0, 1, 2}) {
        SCOPED_TRACE(runs);
        TModel model(EditionHD2);
        CentreView(model);
        // Time 83.456 s at play speed 4 is what gives the clock text "(x4) 1:23.456" used below.
        model.CurTime.Store(83.456L);
        model.PlaySpeed = 4;
        for (int k = 0; k < runs; ++k)
            AddSteadyRun(model, 100, 100, 50 + k, (600 + k) / 86400.0, 123.45L);
        TCanvas canvas(HdWidth, HdHeight);
        PrepareFrameCanvas(canvas);
        // On black, the white boxes behind the texts show exactly where each text stands.
        canvas.SetBrushColor(Qt::black);
        canvas.FillRect({0, 0, HdWidth, HdHeight});
        DrawTimeTexts(canvas, model);
        const QImage& img = canvas.Image();
        MaybeSave(img, "time_texts");

        // The time and lap lines use the bold large size and the watermark uses the view font
        // size.
        const QFontMetrics big = PanelMetrics(TimeTextPixelSize, true);
        const QFontMetrics small = PanelMetrics(ViewFontPixelSize, true);
        // Cells of the named font: 19 pixels at 14 points, so lap lines stand 21 pixels apart.
        const int h = 19;
        const QString time = QStringLiteral("(x4) 1:23.456");
        const int tw = big.horizontalAdvance(time);
        // The clock is right-aligned, ending 4 pixels before the right edge, with its top at y =
        // 4.
        EXPECT_EQ(BoundsOf(img, QRect(HdWidth / 2, 0, HdWidth / 2, 60), Qt::white),
                  QRect(HdWidth - 4 - tw, 4, tw, h));
        for (int k = 0; k < runs; ++k) {
            const QString line = FormatLapLine((600 + k) / 86400.0, 123.45L);
            const QRect band(0, 4 + k * (h + 2), HdWidth / 2, h);
            EXPECT_EQ(BoundsOf(img, band, Qt::white),
                      QRect(4, 4 + k * (h + 2), big.horizontalAdvance(line), h))
                << k;
            EXPECT_GT(CountColour(img, band, ToQColor(SlotColors[k])), 20) << k;
            // Each 2-row gap in the left half holds 2 * HdWidth / 2 = HdWidth black pixels, so
            // nothing is drawn there.
            EXPECT_EQ(CountColour(img, QRect(0, 4 + k * (h + 2) + h, HdWidth / 2, 2), Qt::black),
                      HdWidth)
                << "gap below line " << k;
        }
        // The watermark below the last lap line, in the view font's size, bold.
        const int wy = 4 + runs * (h + 2);
        const QString mark = QStringLiteral("Kestrane");
        EXPECT_EQ(BoundsOf(img, QRect(0, wy, HdWidth / 2, 40), Qt::white),
                  QRect(4, wy, small.horizontalAdvance(mark), ViewFontPixelSize));
        // The canvas is left with the view font's size, regular, black, on a white brush.
        EXPECT_EQ(canvas.FontPixelSize(), ViewFontPixelSize);
        EXPECT_FALSE(canvas.FontBold());
        EXPECT_EQ(canvas.FontColor(), QColor(Qt::black));
        EXPECT_EQ(canvas.BrushColor(), QColor(Qt::white));
    }
}
