#pragma once

#include <QImage>
#include <QString>

#include "analysis/LapPlot.h"
#include "render/Canvas.h"

// The two plots against the distance along the reference lap: above, each run's gap to the
// reference (seconds, + behind); below, each run's speed (in the data's unit); on their right a
// legend naming each run in its colour. Sector lines are dotted vertical lines, the cursor a
// black one. Every series is reduced to one column of pixels each (its least and greatest value
// there), so a redraw costs the same for any length of run.

// The stretch of the lap shown, in metres; an empty one (X1 <= X0) shows the whole lap.
struct TPlotView {
    double X0 = 0, X1 = 0;
};

// The colour of run `index` in the plots and their legend: the slot's colour for the slots',
// then hues a golden angle apart for the runs beyond them (a report of a whole session).
QColor PlotSeriesColour(int index);

// Where the two plots and the legend lie on a W x H canvas, the legend `legendWidth` pixels wide
// on the right (none: 0).
struct TLapPlotLayout {
    TBox Gap, Speed, Legend;
};
TLapPlotLayout LapPlotLayout(int width, int height, int legendWidth = 0);

// The legend's width on a canvas `width` pixels wide: its longest name and the stroke before it,
// at most a quarter of the width; 0 without a run.
int LapPlotLegendWidth(const TCanvas& canvas, const TLapPlotData& data, int width);

// The metres a view shows of the data.
void PlotViewRange(const TLapPlotData& data, TPlotView view, double& x0, double& x1);

// The distance along the lap under pixel column x of the plots.
double PlotMetresAtPixel(const TLapPlotData& data, TPlotView view, int width, int height, int x);

// The plots' titles, written in the caller's language (the window passes its translations); by
// default in Japanese with the speed in km/h.
struct TLapPlotTexts {
    QString GapTitle = QStringLiteral("区間差 (s, +は遅れ)");
    QString SpeedTitle = QStringLiteral("速度 (km/h)");
};

// Both plots onto the canvas (filled white first), the cursor at `cursorMetres` (none: NaN).
void DrawLapPlots(TCanvas& canvas, const TLapPlotData& data, TPlotView view, double cursorMetres,
                  const TLapPlotTexts& texts = {});

// The plots as a new W x H picture.
QImage RenderLapPlots(const TLapPlotData& data, int width, int height, TPlotView view,
                      double cursorMetres, const TLapPlotTexts& texts = {});
