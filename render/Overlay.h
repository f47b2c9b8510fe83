#pragma once

#include <QImage>
#include <QString>

#include "render/Canvas.h"
#include "rundata/Model.h"

// One frame of the overlay, composed the same way for the window's view and for every export
// frame: white background, course map, scale bar, traces from the highest slot down to slot 0,
// markers in the same order, speed bars, then the clock, lap lines and watermark. No layer resets
// the canvas: each sets what it needs and the next starts from what it left.

inline constexpr int ScaleBarMargin = 8;   // bar at (8, H - 8)
inline constexpr int ScaleLabelRise = 24;  // label's top at H - 24
inline constexpr int ScaleBarDivisions = 5;

// Length in metres of the scale bar for a W-pixel frame: the view's width in metres over five,
// truncated, picks 1, 5, 10, 20, 50 or 100 m; each threshold belongs to the larger length.
int ScaleBarMetres(int width, long double viewScale);

// The scale bar's length in the shown units: its length in metres and its label. In km/h's
// units the length of ScaleBarMetres, "100m"; in mph's the same rule in feet (a fifth of the
// view's width, truncated, picks the next of 1, 5, 10, 20, 50, 100, 200 or 500 ft), and from
// 1000 ft on in miles (0.2, 0.5, 1, 2, 5 or 10 mi): "500ft", "0.2mi".
struct TScaleBarLength {
    long double Metres = 0;
    QString Label;
};
TScaleBarLength ScaleBarLength(int width, long double viewScale, TUnits units);

// The scale bar and its label. In an export frame the label is written in black; in the view, in
// the font colour the canvas holds.
void DrawScaleBar(TCanvas& canvas, const TModel& model, bool exportFrame);

// Everything over the background: course map, scale bar, traces, markers, speed bars, clock and
// lap texts, onto a canvas already filled white.
void DrawOverlay(TCanvas& canvas, const TModel& model, bool exportFrame);

// Gives a new frame canvas the view's font and colour, and fills it white.
void PrepareFrameCanvas(TCanvas& canvas);

// What the window's view shows: a new W x H bitmap with the view font, white, then the overlay.
QImage RenderViewFrame(const TModel& model, int width, int height);

// One export frame onto the export's own canvas (made once with PrepareFrameCanvas, kept for the
// whole export): white fill of the whole bitmap, then the overlay. The canvas keeps its settings
// from frame to frame.
void RenderExportFrame(TCanvas& exportCanvas, const TModel& model);

// The transparent overlay: the export frame with its background left transparent instead of
// white. The course map, traces, markers, bars, texts and their white text boxes are drawn as in
// the export frame, onto a canvas made with TCanvas::TBackground::Transparent (given the view font
// with PrepareOverlayCanvas, kept for the whole export like the export canvas).
void PrepareOverlayCanvas(TCanvas& overlayCanvas);
void RenderOverlayFrame(TCanvas& overlayCanvas, const TModel& model);

// A drawn overlay as straight (not premultiplied) ARGB32: opaque where anything was drawn, and
// where nothing was, transparent with the white of the export frame's background, so that its
// colours are those of the export frame everywhere and scaling in an editor brings no dark fringe.
QImage StraightOverlay(const QImage& overlay);

// What the window's view shows, with the background transparent (a transparent snapshot).
QImage RenderTransparentViewFrame(const TModel& model, int width, int height);
