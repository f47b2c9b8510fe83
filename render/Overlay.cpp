/*
 * Composes each overlay frame and works out the scale bar's length. DrawOverlay paints the layers
 * in a fixed order onto a TCanvas. The view, export and transparent renderers differ only in how
 * the canvas is prepared or cleared before that, and in what is done with its image afterwards.
 * The Prepare functions set the font once, and the per-frame Render functions only clear and draw,
 * so a kept canvas carries its settings from frame to frame. Transparent frames are converted to
 * straight alpha by StraightOverlay.
 */
#include "render/Overlay.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "render/Panels.h"
#include "render/Traces.h"
#include "render/ViewFont.h"
#include "rundata/Numbers.h"
#include "rundata/Slots.h"

namespace {

// One step of the metric bar: Metres is taken from the first step whose Below exceeds t, a fifth
// of the view's width in metres, truncated.
struct TScaleStep {
    long double Below;  // applies while t is below this
    int Metres;
};
// A 1000-pixel view at 10 pixels per metre is 100 m wide, so t = 20; 20 is not below 20, so the
// {50, 50} step applies and the bar is 50 m.
constexpr TScaleStep ScaleSteps[] = {{1, 1}, {5, 5}, {10, 10}, {20, 20}, {50, 50}};
// Used once t reaches 50.
constexpr int LongestScaleMetres = 100;

// The imperial bar's lengths, each applying while a fifth of the view's width in feet is below
// it: feet up to 500, miles from 1000 ft on.
struct TImperialStep {
    long double Feet;
    const char* Label;
};
constexpr TImperialStep ImperialSteps[] = {{1, "1ft"},
                                           {5, "5ft"},
                                           {10, "10ft"},
                                           {20, "20ft"},
                                           {50, "50ft"},
                                           {100, "100ft"},
                                           {200, "200ft"},
                                           {500, "500ft"},
                                           {FeetPerMile / 5, "0.2mi"},
                                           {FeetPerMile / 2, "0.5mi"},
                                           {FeetPerMile, "1mi"},
                                           {2 * FeetPerMile, "2mi"},
                                           {5 * FeetPerMile, "5mi"}};
constexpr TImperialStep LongestImperialStep = {10 * FeetPerMile, "10mi"};

TScaleBarLength ImperialScaleBarLength(int width, long double viewScale) {
    // viewScale is pixels per metre, so width / viewScale is the view's width in metres, then
    // converted to feet.
    const long double widthFeet = static_cast<long double>(width) / viewScale / MetresPerFoot;
    const long double t = std::trunc(widthFeet / ScaleBarDivisions);
    // A NaN t fails every comparison below, so the loop picks nothing.
    TImperialStep chosen = LongestImperialStep;  // also where the scale is not a number
    for (const TImperialStep& step : ImperialSteps)
        if (t < step.Feet) {
            chosen = step;
            break;
        }
    // The chosen length goes back to metres so DrawScaleBar scales it exactly as it does the
    // metric bar.
    return {chosen.Feet * MetresPerFoot, QString::fromLatin1(chosen.Label)};
}

// The brush stays white after this, and later text boxes rely on that.
void FillWhite(TCanvas& canvas) {
    canvas.SetBrushColor(Qt::white);
    canvas.FillRect({0, 0, canvas.Width(), canvas.Height()});
}

}  // namespace

// A 640-pixel view at 2 pixels per metre is 320 m wide; t = 64 passes every step, so the bar is
// 100 m.
int ScaleBarMetres(int width, long double viewScale) {
    const long double widthMetres = static_cast<long double>(width) / viewScale;
    const long double t = std::trunc(widthMetres / ScaleBarDivisions);
    for (const TScaleStep& step : ScaleSteps)
        if (t < step.Below) return step.Metres;
    return LongestScaleMetres;  // also where the scale is not a number
}

TScaleBarLength ScaleBarLength(int width, long double viewScale, TUnits units) {
    // Every unit other than Mph takes the metric bar.
    if (units == TUnits::Mph) return ImperialScaleBarLength(width, viewScale);
    const int metres = ScaleBarMetres(width, viewScale);
    return {static_cast<long double>(metres), FormatFixed(metres, 0) + QStringLiteral("m")};
}

void DrawScaleBar(TCanvas& canvas, const TModel& model, bool exportFrame) {
    const int w = canvas.Width(), h = canvas.Height();
    const long double widthMetres = static_cast<long double>(w) / model.ViewScale;
    const TScaleBarLength bar = ScaleBarLength(w, model.ViewScale, model.Units);
    // This works out to bar.Metres * viewScale pixels, truncated: 50 m at 10 pixels per metre
    // gives 500.
    const int length = TruncToInt(w * bar.Metres / widthMetres);
    // The pen is set in full because the course map before it leaves its own pen.
    canvas.SetPenColor(Qt::black);
    canvas.SetPenWidth(1);
    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.MoveTo(ScaleBarMargin, h - ScaleBarMargin);
    canvas.LineTo(ScaleBarMargin + length, h - ScaleBarMargin);
    // A view frame's new canvas still holds ViewFontColor here; a kept export canvas gets black
    // forced.
    if (exportFrame) canvas.SetFontColor(Qt::black);
    canvas.TextOut(ScaleBarMargin, h - ScaleLabelRise, bar.Label);
}

void DrawOverlay(TCanvas& canvas, const TModel& model, bool exportFrame) {
    // Clamped so that Slots and SlotColors are indexed only below MaxSlotsLimit; a negative
    // MaxSlots gives 0 and skips both loops.
    const int slotCount = std::clamp(model.MaxSlots, 0, MaxSlotsLimit);
    if (model.Slots[0].Active && model.PathCount > 0) DrawCourseMap(canvas, model);
    DrawScaleBar(canvas, model, exportFrame);
    // Slot 0 is drawn last, so its trace lies on top.
    for (int k = slotCount - 1; k >= 0; --k)
        if (model.Slots[k].Active) DrawTrace(canvas, model, k, ToQColor(SlotColors[k]));
    // Minisectors go over every trace.
    if (!model.Minisectors.empty()) DrawMinisectors(canvas, model);
    // Markers come after all traces and minisectors, so no line covers them.
    for (int k = slotCount - 1; k >= 0; --k) {
        if (!model.Slots[k].Active) continue;
        const TLapDtState& state = model.SlotStates[k];
        const QColor colour = ToQColor(SlotColors[k]);
        const TLapDtRec* run = RunOfSlot(model, k);
        // A slot without a run always gets the plain marker.
        const bool turning = model.Edition.MotionAnalysis && run != nullptr && run->TurnFlag != 0;
        if (turning)
            DrawArrowMarker(canvas, model, colour, state.Lat, state.Lon, state.Heading);
        else
            DrawMarker(canvas, model, colour, state.Lat, state.Lon, state.Heading);
    }
    DrawSpeedBars(canvas, model);
    DrawTimeTexts(canvas, model);
}

// For a kept canvas this is called once, before its first frame.
void PrepareFrameCanvas(TCanvas& canvas) {
    canvas.SetFont(MakeViewFont());
    canvas.SetFontColor(ViewFontColor());
    FillWhite(canvas);
}

// A new canvas for each call, so nothing carries over from an earlier frame.
QImage RenderViewFrame(const TModel& model, int width, int height) {
    TCanvas canvas(width, height);
    PrepareFrameCanvas(canvas);
    DrawOverlay(canvas, model, false);
    return canvas.Image();
}

void RenderExportFrame(TCanvas& exportCanvas, const TModel& model) {
    // No font is set here: the canvas must have been prepared with PrepareFrameCanvas.
    FillWhite(exportCanvas);
    DrawOverlay(exportCanvas, model, true);
}

namespace {
// The background of a transparent frame: nothing drawn, and the brush left white as the white fill
// leaves it, so that the text boxes are white as in the export frame.
void ClearToTransparent(TCanvas& canvas) {
    canvas.ClearTransparent();
    canvas.SetBrushColor(Qt::white);
}
}  // namespace

void PrepareOverlayCanvas(TCanvas& overlayCanvas) {
    overlayCanvas.SetFont(MakeViewFont());
    overlayCanvas.SetFontColor(ViewFontColor());
    ClearToTransparent(overlayCanvas);
}

void RenderOverlayFrame(TCanvas& overlayCanvas, const TModel& model) {
    ClearToTransparent(overlayCanvas);
    // exportFrame is true, so the scale label is black, as in the export frame.
    DrawOverlay(overlayCanvas, model, true);
}

QImage StraightOverlay(const QImage& overlay) {
    // The output is the same size, in straight ARGB32, and every pixel is written below.
    QImage straight(overlay.size(), QImage::Format_ARGB32);
    // Reading premultiplied pixels gives one known layout; an image already in that format is used
    // as it is.
    const QImage source = overlay.format() == QImage::Format_ARGB32_Premultiplied
                              ? overlay
                              : overlay.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    constexpr QRgb TransparentWhite = 0x00FFFFFF;
    const int width = source.width(), height = source.height();
    for (int y = 0; y < height; ++y) {
        // Both formats hold one 32-bit QRgb per pixel, so each row can be read as an array of
        // them.
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(straight.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = in[x];
            const int alpha = qAlpha(p);
            // An opaque pixel is the same in both forms; a fully transparent one becomes white at
            // zero alpha whatever its channels; the rest are unpremultiplied, so a premultiplied
            // grey of 64 at alpha 128 becomes about 127.
            out[x] = alpha == 255 ? p : alpha == 0 ? TransparentWhite : qUnpremultiply(p);
        }
    }
    return straight;
}

QImage RenderTransparentViewFrame(const TModel& model, int width, int height) {
    TCanvas canvas(width, height, TCanvas::TBackground::Transparent);
    PrepareOverlayCanvas(canvas);
    // exportFrame is false, so the scale label keeps the canvas's font colour, as in the view.
    DrawOverlay(canvas, model, false);
    return StraightOverlay(canvas.Image());
}
