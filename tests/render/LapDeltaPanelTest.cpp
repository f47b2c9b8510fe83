#include <gtest/gtest.h>

#include <limits>

#include "RenderTestSupport.h"
#include "render/Overlay.h"
#include "render/Panels.h"
#include "render/Traces.h"

using namespace rendertest;

namespace {

constexpr int LineHeight = 19;  // cells of the lap lines' font

// Three runs along one straight line with samples every 0.1 s: slot 0, slot 1 the same drive half
// a second later (its gap is +0.5 s wherever it is) and slot 2 the same drive in 0.9 of the time
// (at t it is where slot 0 was at t / 0.9).
void AddThreeRuns(TModel& model) {
    for (const long double shift : {0.0L, 0.5L, 0.0L}) {
        const long double scale = model.LapDtCount == 2 ? 0.9L : 1.0L;
        std::vector<TLapDtSample> samples;
        for (int i = 0; i <= 100; ++i) {
            TLapDtSample s = SampleAt(model, {.X = 100 + 5 * i, .Y = 400}, i);
            s.ElapsedSec = s.ElapsedSec * scale + shift;
            s.ElapsedDays = static_cast<double>(s.ElapsedSec / 86400);
            samples.push_back(s);
        }
        AddRun(model, std::move(samples));
    }
}

QImage TimeTexts(const TModel& model) {
    TCanvas canvas(HdWidth, HdHeight);
    PrepareFrameCanvas(canvas);
    // On black, the white boxes behind the texts show where each text stands.
    canvas.SetBrushColor(Qt::black);
    canvas.FillRect({0, 0, HdWidth, HdHeight});
    DrawTimeTexts(canvas, model);
    return canvas.Image().copy();
}

}  // namespace

TEST(LapDeltaPanel, GapsAreSignedWithThreeDecimals) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    const struct {
        long double Gap;
        const char* Text;
    } cases[] = {
        {0.423L, "+0.423"},
        {-0.118L, "-0.118"},
        {0, "+0.000"},
        {-0.0004L, "+0.000"},
        {0.0996L, "+0.100"},
        {-75.5L, "-75.500"},
        {1234.5678L, "+1234.568"},
        {nan, ""},
        {inf, ""},
        {-inf, ""},
        {1e300L, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatLapDelta(c.Gap).toStdString(), c.Text) << static_cast<double>(c.Gap);
}

// Switched on, each lap line of slots 1 and up is followed by its gap in the slot's colour, and
// nothing else of the frame changes; slot 0's line has none. Switched off again, the frame is the
// frame of a model that never showed gaps.
TEST(LapDeltaPanel, GapFollowsEachLapLineOfTheOtherRuns) {
    TModel model(EditionHD2);
    CentreView(model);
    AddThreeRuns(model);
    model.CurTime.Store(1.8L);
    const QImage off = TimeTexts(model);

    model.LapDeltaDisplay = true;
    const QImage on = TimeTexts(model);
    MaybeSave(on, "lap_delta_on");

    // What the gaps must look like: the frame without them, and the texts written after the lines
    // in the lap lines' font.
    TCanvas expected(HdWidth, HdHeight);
    PrepareFrameCanvas(expected);
    expected.SetBrushColor(Qt::black);
    expected.FillRect({0, 0, HdWidth, HdHeight});
    model.LapDeltaDisplay = false;
    DrawTimeTexts(expected, model);
    model.LapDeltaDisplay = true;
    expected.SetFontPixelSize(TimeTextPixelSize);
    expected.SetFontBold(true);
    expected.SetBrushColor(Qt::white);
    const char* gaps[] = {nullptr, "+0.500", "-0.200"};
    for (int k = 1; k < 3; ++k) {
        const TLapDtRec& run = model.LapDtRecs[k];
        const QString line = FormatLapLine(run.Duration, run.MaxSpeed);
        expected.SetFontColor(ToQColor(SlotColors[k]));
        expected.TextOut(4 + expected.TextWidth(line), 4 + k * (LineHeight + 2),
                         QString::fromLatin1(gaps[k]));
    }
    EXPECT_EQ(on, expected.Image());
    EXPECT_NE(on, off);
    // On black the white boxes show where the texts stand: slot 0's line ends as before.
    const QRect line0(0, 4, HdWidth / 2, LineHeight);
    EXPECT_EQ(BoundsOf(on, line0, Qt::white), BoundsOf(off, line0, Qt::white));
    for (int k = 1; k < 3; ++k) {
        const QRect band(0, 4 + k * (LineHeight + 2), HdWidth / 2, LineHeight);
        EXPECT_GT(BoundsOf(on, band, Qt::white).width(), BoundsOf(off, band, Qt::white).width());
    }

    model.LapDeltaDisplay = false;
    EXPECT_EQ(TimeTexts(model), off);
    TModel fresh(EditionHD2);
    CentreView(fresh);
    AddThreeRuns(fresh);
    fresh.CurTime.Store(1.8L);
    EXPECT_EQ(TimeTexts(fresh), off);
}

// The whole frame (view and export) carries the gaps at the time of the frame.
TEST(LapDeltaPanel, FramesShowTheGapAtTheirTime) {
    TModel model(EditionHD2);
    CentreView(model);
    AddThreeRuns(model);
    model.LapDeltaDisplay = true;
    model.CurTime.Store(3);
    const QImage atThree = RenderViewFrame(model, HdWidth, HdHeight);
    model.CurTime.Store(2);
    const QImage atTwo = RenderViewFrame(model, HdWidth, HdHeight);
    // Slot 1's gap stays +0.500; slot 2's grows with the time (-0.200 at 1.8 s, -0.222 at 2 s).
    const QRect line1(0, 4 + 1 * (LineHeight + 2), HdWidth / 2, LineHeight);
    const QRect line2(0, 4 + 2 * (LineHeight + 2), HdWidth / 2, LineHeight);
    EXPECT_EQ(atThree.copy(line1), atTwo.copy(line1));
    EXPECT_NE(atThree.copy(line2), atTwo.copy(line2));
    TCanvas exportCanvas(HdWidth, HdHeight);
    PrepareFrameCanvas(exportCanvas);
    RenderExportFrame(exportCanvas, model);
    EXPECT_EQ(exportCanvas.Image().copy(line2), atTwo.copy(line2));
}
