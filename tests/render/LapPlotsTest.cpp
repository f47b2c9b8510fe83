// The plots' legend: each run named in its colour, the slots' colours first, then colours of their
// own for the runs beyond them; as many rows as fit, the last saying how many more there are.

#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "render/LapPlots.h"
#include "render/Traces.h"
#include "render/ViewFont.h"

namespace {

// `runs` flat series along a 400 m lap, run k at k seconds behind and k km/h faster.
TLapPlotData Flat(int runs) {
    TLapPlotData data;
    data.ReferenceSlot = 0;
    data.LapMetres = 400;
    for (int k = 0; k < runs; ++k) {
        TPlotSeries gap;
        gap.Slot = k;
        gap.Name = "run " + std::to_string(k + 1);
        for (int x = 0; x <= 400; x += 10) {
            gap.X.push_back(x);
            gap.Y.push_back(k);
            gap.T.push_back(x / 10.0L);
        }
        TPlotSeries speed = gap;
        for (double& y : speed.Y) y = 100 + k;
        data.Gap.push_back(gap);
        data.Speed.push_back(speed);
    }
    return data;
}

int LegendWidth(const TLapPlotData& data, int width) {
    TCanvas measure(1, 1);
    measure.SetFont(MakeViewFont());
    return LapPlotLegendWidth(measure, data, width);
}

// The stroke of legend row `row`: its colour in the middle of the row's stroke.
QRgb StrokeAt(const QImage& picture, const TBox& legend, int row) {
    const int rowHeight = ViewFontPixelSize + 2;
    return picture.pixel(legend.Left + 9, legend.Top + row * rowHeight + ViewFontPixelSize / 2);
}

TEST(LapPlotLegend, NamesEveryRunInItsColour) {
    for (const int runs : {1, 3, 8}) {
        SCOPED_TRACE(runs);
        const TLapPlotData data = Flat(runs);
        const QImage picture =
            RenderLapPlots(data, 800, 450, {}, NAN).convertToFormat(QImage::Format_RGB32);
        const TLapPlotLayout layout = LapPlotLayout(800, 450, LegendWidth(data, 800));
        ASSERT_GT(layout.Legend.Right, layout.Legend.Left);
        EXPECT_LE(layout.Gap.Right, layout.Legend.Left);  // beside the plots, never over them
        for (int k = 0; k < runs; ++k)
            EXPECT_EQ(StrokeAt(picture, layout.Legend, k), PlotSeriesColour(k).rgb()) << k;
        EXPECT_EQ(StrokeAt(picture, layout.Legend, runs), QColor(Qt::white).rgb());
    }
    // The slots' colours first, as the window and the videos show the runs.
    for (int k = 0; k < MaxSlotsLimit; ++k)
        EXPECT_EQ(PlotSeriesColour(k), ToQColor(SlotColors[static_cast<std::size_t>(k)]));
    std::set<QRgb> colours;
    for (int k = 0; k < 40; ++k) colours.insert(PlotSeriesColour(k).rgb());
    EXPECT_EQ(colours.size(), 40u);
    // Without a run there is no legend: the plots lie where they always have.
    EXPECT_EQ(LegendWidth(TLapPlotData{}, 800), 0);
}

TEST(LapPlotLegend, MoreRunsThanRowsEndWithHowManyMore) {
    const TLapPlotData data = Flat(30);
    const QImage picture =
        RenderLapPlots(data, 600, 300, {}, NAN).convertToFormat(QImage::Format_RGB32);
    const TLapPlotLayout layout = LapPlotLayout(600, 300, LegendWidth(data, 600));
    const int rows = (layout.Legend.Bottom - layout.Legend.Top) / (ViewFontPixelSize + 2);
    ASSERT_LT(rows, 30);
    for (int k = 0; k + 1 < rows; ++k)
        EXPECT_EQ(StrokeAt(picture, layout.Legend, k), PlotSeriesColour(k).rgb()) << k;
    // The last row holds the count of the others in black, without a stroke.
    EXPECT_EQ(StrokeAt(picture, layout.Legend, rows - 1), QColor(Qt::white).rgb());
    bool black = false;
    const int top = layout.Legend.Top + (rows - 1) * (ViewFontPixelSize + 2);
    for (int y = top; y < top + ViewFontPixelSize && !black; ++y)
        for (int x = layout.Legend.Left; x < layout.Legend.Right && !black; ++x)
            black = picture.pixel(x, y) == QColor(Qt::black).rgb();
    EXPECT_TRUE(black);
}

}  // namespace
