#include "render/LapPlots.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "render/Traces.h"
#include "render/ViewFont.h"
#include "rundata/Numbers.h"

namespace {

constexpr int MarginLeft = 64, MarginRight = 16, MarginTop = 8, MarginBottom = 28, PlotGap = 20;
constexpr double Padding = 0.05;  // of the value range, above and below
// The legend: a stroke of the run's colour, then its name.
constexpr int LegendSwatch = 18, LegendGap = 6, LegendSpacing = 12, LegendRowGap = 2;

QColor GridColour() { return QColor(225, 225, 225); }
QColor SectorColour() { return QColor(96, 96, 96); }

// A step of 1, 2 or 5 times a power of ten that cuts `span` into about `parts` pieces.
double NiceStep(double span, int parts) {
    if (!(span > 0) || !std::isfinite(span)) return 1;
    const double raw = span / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (raw <= m * power) return m * power;
    return 10 * power;
}

int Decimals(double step) {
    return step >= 1 ? 0 : std::clamp(int(std::ceil(-std::log10(step))), 0, 6);
}

// Values to rows of a box: the top row is the greatest value.
struct TValueAxis {
    double Min = 0, Max = 1;
    TBox Box;
    // In double: it runs four times a column of every series. NaN and values beyond the box
    // land on its edges before any conversion.
    int Row(double v) const {
        const double f = (v - Min) / (Max - Min);
        const double row = std::floor(Box.Bottom - 1 - f * (Box.Bottom - 1 - Box.Top) + 0.5);
        if (!(row >= Box.Top)) return Box.Top;
        if (!(row <= Box.Bottom - 1)) return Box.Bottom - 1;
        return static_cast<int>(row);
    }
};

struct TSeriesColumns {
    int Slot = 0;
    std::vector<TPlotColumn> Columns;
};

std::vector<TSeriesColumns> Reduce(const std::vector<TPlotSeries>& series, double x0, double x1,
                                   int columns) {
    std::vector<TSeriesColumns> out(series.size());
    for (std::size_t i = 0; i < series.size(); ++i) {
        out[i].Slot = series[i].Slot;
        DecimateSeries(series[i], x0, x1, columns, out[i].Columns);
    }
    return out;
}

void ValueRange(const std::vector<TSeriesColumns>& reduced, bool withZero, double& lo, double& hi) {
    lo = withZero ? 0 : INFINITY;
    hi = withZero ? 0 : -INFINITY;
    for (const TSeriesColumns& s : reduced)
        for (const TPlotColumn& c : s.Columns)
            if (c.Any) {
                lo = std::min(lo, c.Min);
                hi = std::max(hi, c.Max);
            }
    if (!(lo <= hi) || !std::isfinite(hi - lo)) lo = 0, hi = 1;
    const double pad = hi > lo ? (hi - lo) * Padding : 1;
    lo -= pad;
    hi += pad;
}

void VerticalLine(TCanvas& canvas, int x, int top, int bottom) {
    canvas.MoveTo(x, top);
    canvas.LineTo(x, bottom);
}

void DrawPlot(TCanvas& canvas, const std::vector<TSeriesColumns>& reduced, const TBox& box,
              bool withZero, const QString& title, const TLapPlotData& data, double x0, double x1,
              double cursorMetres, bool xLabels) {
    TValueAxis axis;
    axis.Box = box;
    ValueRange(reduced, withZero, axis.Min, axis.Max);
    const int columns = box.Right - box.Left;
    auto column = [&](double metres) {
        return box.Left + TruncToInt(std::floor((metres - x0) / (x1 - x0) * columns));
    };
    canvas.SetPenWidth(1);
    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.SetBrushColor(Qt::white);
    canvas.SetFontColor(Qt::black);
    const int textHeight = canvas.TextHeight(title);
    // Grid and labels of the values.
    const double yStep = NiceStep(axis.Max - axis.Min, 5);
    for (double v = std::ceil(axis.Min / yStep) * yStep; v <= axis.Max; v += yStep) {
        const int row = axis.Row(v);
        canvas.SetPenColor(std::fabs(v) < yStep / 2 && withZero ? QColor(Qt::gray) : GridColour());
        canvas.MoveTo(box.Left, row);
        canvas.LineTo(box.Right, row);
        const QString label =
            QString::number(std::fabs(v) < yStep / 2 ? 0.0 : v, 'f', Decimals(yStep));
        canvas.TextOut(box.Left - 6 - canvas.TextWidth(label), row - textHeight / 2, label);
    }
    // Grid and labels of the distance.
    const double xStep = NiceStep(x1 - x0, 8);
    for (double m = std::ceil(x0 / xStep) * xStep; m < x1; m += xStep) {
        const int x = column(m);
        canvas.SetPenColor(GridColour());
        VerticalLine(canvas, x, box.Top, box.Bottom);
        if (xLabels) {
            const QString label = QString::number(m, 'f', Decimals(xStep)) + QStringLiteral(" m");
            canvas.TextOut(std::max(box.Left, x - canvas.TextWidth(label) / 2), box.Bottom + 4,
                           label);
        }
    }
    canvas.SetPenColor(SectorColour());
    canvas.SetPenStyle(TPenStyle::Dot);
    for (const double m : data.SectorMetres)
        if (m >= x0 && m < x1) VerticalLine(canvas, column(m), box.Top, box.Bottom);
    canvas.SetPenStyle(TPenStyle::Solid);
    // The series, the reference last so that it lies on top.
    for (int pass = 0; pass < 2; ++pass)
        for (const TSeriesColumns& s : reduced) {
            if ((s.Slot == data.ReferenceSlot) != (pass == 1)) continue;
            canvas.SetPenColor(PlotSeriesColour(s.Slot));
            int previous = -1;
            for (int c = 0; c < columns; ++c) {
                const TPlotColumn& col = s.Columns[static_cast<std::size_t>(c)];
                if (!col.Any) continue;
                const int x = box.Left + c;
                int top = axis.Row(col.Max), bottom = axis.Row(col.Min);
                if (previous >= 0 && previous == c - 1) {
                    // From the column before, the curve goes on upright in this column: its
                    // span reaches the row where the one before ended.
                    const int joined = axis.Row(s.Columns[static_cast<std::size_t>(previous)].Last);
                    top = std::min(top, joined);
                    bottom = std::max(bottom, joined);
                } else if (previous >= 0) {  // across empty columns: a line
                    canvas.MoveTo(box.Left + previous,
                                  axis.Row(s.Columns[static_cast<std::size_t>(previous)].Last));
                    canvas.LineTo(x, axis.Row(col.First));
                }
                VerticalLine(canvas, x, top, bottom + 1);
                previous = c;
            }
        }
    if (cursorMetres >= x0 && cursorMetres < x1) {
        canvas.SetPenColor(Qt::black);
        VerticalLine(canvas, column(cursorMetres), box.Top, box.Bottom);
    }
    // The frame and the title.
    canvas.SetPenColor(Qt::black);
    canvas.MoveTo(box.Left - 1, box.Top - 1);
    canvas.LineTo(box.Right, box.Top - 1);
    canvas.LineTo(box.Right, box.Bottom);
    canvas.LineTo(box.Left - 1, box.Bottom);
    canvas.LineTo(box.Left - 1, box.Top - 1);
    canvas.TextOut(box.Left + 6, box.Top + 4, title);
}

// A name cut to `room` pixels, "…" in place of what is left out.
QString Elided(const TCanvas& canvas, QString text, int room) {
    constexpr qsizetype LongestName = 200;  // characters: enough for any legend
    if (text.size() > LongestName) text.truncate(LongestName);
    if (canvas.TextWidth(text) <= room) return text;
    const QString dots = QStringLiteral("…");
    while (!text.isEmpty() && canvas.TextWidth(text + dots) > room) {
        text.chop(1);
        if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
    }
    return text + dots;
}

// The legend in the column `box`: a row per run, a stroke of its colour and its name; when the
// rows do not all fit, the last says how many more there are.
void DrawLegend(TCanvas& canvas, const TLapPlotData& data, const TBox& box) {
    const int rowHeight = canvas.TextHeight(QString()) + LegendRowGap;
    const int rows = std::max(1, (box.Bottom - box.Top) / rowHeight);
    const std::size_t count = data.Gap.size();
    const std::size_t shown =
        count <= static_cast<std::size_t>(rows) ? count : static_cast<std::size_t>(rows - 1);
    canvas.SetBrushColor(Qt::white);
    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.SetPenWidth(2);
    const int textLeft = box.Left + LegendSwatch + LegendGap;
    for (std::size_t i = 0; i < shown; ++i) {
        const TPlotSeries& series = data.Gap[i];
        const int top = box.Top + static_cast<int>(i) * rowHeight;
        const QColor colour = PlotSeriesColour(series.Slot);
        const int middle = top + canvas.TextHeight(QString()) / 2;
        canvas.SetPenColor(colour);
        canvas.MoveTo(box.Left, middle);
        canvas.LineTo(box.Left + LegendSwatch, middle);
        canvas.SetFontColor(colour);
        canvas.TextOut(textLeft, top,
                       Elided(canvas, QString::fromStdString(series.Name), box.Right - textLeft));
    }
    canvas.SetPenWidth(1);
    if (shown < count) {
        canvas.SetFontColor(Qt::black);
        canvas.TextOut(textLeft, box.Top + static_cast<int>(shown) * rowHeight,
                       QStringLiteral("… +%1").arg(count - shown));
    }
    canvas.SetFontColor(Qt::black);
}

}  // namespace

QColor PlotSeriesColour(int index) {
    if (index >= 0 && index < MaxSlotsLimit)
        return ToQColor(SlotColors[static_cast<std::size_t>(index)]);
    // Beyond the slots' colours: hues a golden angle apart, so that runs next to each other never
    // look alike, dark enough to read on white.
    constexpr double GoldenTurn = 0.3819660112501051;
    const double hue = std::fmod(0.05 + GoldenTurn * std::max(0, index - MaxSlotsLimit), 1.0);
    return QColor::fromHsvF(static_cast<float>(hue), 0.85F, 0.75F);
}

int LapPlotLegendWidth(const TCanvas& canvas, const TLapPlotData& data, int width) {
    if (data.Gap.empty()) return 0;
    int names = canvas.TextWidth(QStringLiteral("… +00"));
    for (const TPlotSeries& series : data.Gap)
        names = std::max(names, canvas.TextWidth(QString::fromStdString(series.Name)));
    return std::min(LegendSwatch + LegendGap + names, std::max(0, width / 4));
}

TLapPlotLayout LapPlotLayout(int width, int height, int legendWidth) {
    const int legend = legendWidth > 0 ? legendWidth + LegendSpacing : 0;
    const int right = std::max(MarginLeft + 1, width - MarginRight - legend);
    const int inner = std::max(2, height - MarginTop - MarginBottom - PlotGap);
    const int gapBottom = MarginTop + inner / 2;
    return {{MarginLeft, MarginTop, right, gapBottom},
            {MarginLeft, gapBottom + PlotGap, right,
             std::max(gapBottom + PlotGap + 1, height - MarginBottom)},
            {right + LegendSpacing, MarginTop, std::max(right + LegendSpacing, width - MarginRight),
             std::max(MarginTop + 1, height - MarginBottom)}};
}

void PlotViewRange(const TLapPlotData& data, TPlotView view, double& x0, double& x1) {
    if (view.X1 > view.X0 && std::isfinite(view.X1 - view.X0)) {
        x0 = view.X0;
        x1 = view.X1;
        return;
    }
    x0 = 0;
    // A little beyond the lap's length, so that its last point has a column.
    x1 = data.LapMetres > 0 && data.LapMetres < 1e9 ? data.LapMetres * 1.0001 : 1;
}

double PlotMetresAtPixel(const TLapPlotData& data, TPlotView view, int width, int height, int x) {
    TCanvas measure(1, 1);  // the legend's names measured in the font the plots are drawn in
    measure.SetFont(MakeViewFont());
    const TLapPlotLayout layout =
        LapPlotLayout(width, height, LapPlotLegendWidth(measure, data, width));
    double x0 = 0, x1 = 0;
    PlotViewRange(data, view, x0, x1);
    const int columns = layout.Gap.Right - layout.Gap.Left;
    return x0 + (x - layout.Gap.Left + 0.5) / columns * (x1 - x0);
}

void DrawLapPlots(TCanvas& canvas, const TLapPlotData& data, TPlotView view, double cursorMetres,
                  const TLapPlotTexts& texts) {
    canvas.SetBrushColor(Qt::white);
    canvas.FillRect({0, 0, canvas.Width(), canvas.Height()});
    const TLapPlotLayout layout = LapPlotLayout(canvas.Width(), canvas.Height(),
                                                LapPlotLegendWidth(canvas, data, canvas.Width()));
    double x0 = 0, x1 = 0;
    PlotViewRange(data, view, x0, x1);
    const int columns = layout.Gap.Right - layout.Gap.Left;
    DrawPlot(canvas, Reduce(data.Gap, x0, x1, columns), layout.Gap, true, texts.GapTitle, data, x0,
             x1, cursorMetres, false);
    DrawPlot(canvas, Reduce(data.Speed, x0, x1, columns), layout.Speed, false, texts.SpeedTitle,
             data, x0, x1, cursorMetres, true);
    if (layout.Legend.Right > layout.Legend.Left) DrawLegend(canvas, data, layout.Legend);
}

QImage RenderLapPlots(const TLapPlotData& data, int width, int height, TPlotView view,
                      double cursorMetres, const TLapPlotTexts& texts) {
    TCanvas canvas(width, height);
    canvas.SetFont(MakeViewFont());
    DrawLapPlots(canvas, data, view, cursorMetres, texts);
    return canvas.Image();
}
