#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/LineBatch.h"
#include "render/ShortLines.h"

class QPainter;

// Pen styles the drawings use: a solid line and a one-pixel dotted line.
enum class TPenStyle { Solid, Dot };

// A solid brush fills boxes, ellipses and text cells, and paints the gaps of a styled pen in its
// colour (opaque background); a clear brush fills nothing and leaves those gaps as they were.
enum class TBrushStyle { Solid, Clear };

// The dotted pen: runs of DotOnPixels set pixels and DotOffPixels gap pixels, counted along the
// line's major axis. The pattern carries on along lines joined by LineTo and restarts at MoveTo, so
// a stretch made of many short segments still reads as dotted.
inline constexpr int DotOnPixels = 3;
inline constexpr int DotOffPixels = 3;

// Text is laid out in the cell of the view's named font, whatever font stands in for it: the
// cell is as high as the font's pixel size (no internal leading), with the baseline at 220/256 of
// it from the top and the descent below.
inline constexpr int CellAscentUnits = 220;
inline constexpr int CellUnits = 256;

// A box in pixels; the right and bottom edges are excluded.
struct TBox {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend constexpr bool operator==(TBox, TBox) = default;
};

// A drawing surface over a W x H RGB32 bitmap that keeps pen, brush, font and the current pen
// position as its own state between calls: one layer starts from what the previous one left, and
// a canvas kept for a whole export carries its settings from frame to frame.
//
// Integer pixels, antialiasing off. Lines from the current position exclude their end pixel; boxes
// exclude their right and bottom edges. Coordinates may lie anywhere in the int range: lines are
// clipped here in extended precision before they reach the painter.
class TCanvas {
  public:
    TCanvas(int width, int height);
    // A canvas whose bitmap has an alpha channel (premultiplied ARGB32), for frames whose
    // background stays transparent: every drawing is opaque, so what is drawn has alpha 255.
    enum class TBackground { Opaque, Transparent };
    TCanvas(int width, int height, TBackground background);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // The bitmap as drawn so far. Painting in progress is finished first, so the image may be
    // copied or read freely; the next drawing call resumes with the same settings.
    const QImage& Image();

    void SetPenColor(QColor colour) {
        penColor_ = colour;
        penRgba_ = colour.rgba();
    }
    QColor PenColor() const { return penColor_; }
    void SetPenWidth(int width) { penWidth_ = width < 1 ? 1 : width; }
    int PenWidth() const { return penWidth_; }
    void SetPenStyle(TPenStyle style) { penStyle_ = style; }
    TPenStyle PenStyle() const { return penStyle_; }

    // A brush colour makes the brush solid again, as the platform's brush does.
    void SetBrushColor(QColor colour) {
        brushColor_ = colour;
        brushRgba_ = colour.rgba();
        brushStyle_ = TBrushStyle::Solid;
    }
    QColor BrushColor() const { return brushColor_; }
    void SetBrushStyle(TBrushStyle style) { brushStyle_ = style; }
    TBrushStyle BrushStyle() const { return brushStyle_; }

    void SetFont(const QFont& font);
    const QFont& Font() const { return font_; }
    void SetFontColor(QColor colour) { fontColor_ = colour; }
    QColor FontColor() const { return fontColor_; }
    void SetFontBold(bool bold);
    bool FontBold() const { return font_.bold(); }
    void SetFontPixelSize(int pixels);
    int FontPixelSize() const { return font_.pixelSize(); }

    void MoveTo(int x, int y);
    // A line from the current position to (x, y), which becomes the current position.
    void LineTo(int x, int y) {
        // Most lines of a long trace are short: they are set straight into the bitmap here.
        const std::int64_t dx = std::int64_t{x} - penX_, dy = std::int64_t{y} - penY_;
        const std::int64_t steps = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
        if (steps < 2 || steps > TShortLineTable::Reach || !SetShortLine(x, y, dx, dy)) {
            DrawLongLine(x, y);
            return;
        }
        dashPhase_ = (dashPhase_ + steps) % (DotOnPixels + DotOffPixels);
        penX_ = x;
        penY_ = y;
    }
    QPoint PenPos() const { return {penX_, penY_}; }

    // Every pixel transparent (on an opaque canvas: black). Pen, brush and font stay as they are.
    void ClearTransparent();

    // Ellipse inside the box, outlined with the pen and filled with the brush.
    void Ellipse(int left, int top, int right, int bottom);
    // The box in the brush colour.
    void FillRect(const TBox& box);

    // Text whose cell's top left corner is (x, y), in the font colour on an opaque box of the
    // brush colour. Glyphs stay inside the cell.
    void TextOut(int x, int y, const QString& text);
    int TextWidth(const QString& text) const;
    // The cell height of the named font: its pixel size.
    int TextHeight(const QString& text) const;
    // Pixels from the top of a cell to its baseline.
    int TextAscent() const;

    // Text turned 90 degrees counter-clockwise, reading upward from (x, y): (x, y) is the top left
    // corner of the text in its own direction, so the cells run up from y and extend right of x by
    // the text height. Opaque box in the brush colour.
    void TextOutUp(int x, int y, const QString& text);
    // The same text clipped to `clip`, which is first filled with the brush colour.
    void TextRectUp(const TBox& clip, int x, int y, const QString& text);

    // How one-pixel lines reach the painter. Gathered (the default): lines and points of one
    // colour are kept until the colour changes or anything else is drawn, then handed over in one
    // call per pen; lines of one opaque colour set the same pixels in any order, so the bitmap is
    // the same as when each line is drawn at once (EachLine, which tests compare against).
    enum class TLineDrawing { Gathered, EachLine };
    void SetLineDrawing(TLineDrawing mode);

  private:
    QPainter& Painter();     // after drawing any pending wide stroke and one-pixel lines
    QPainter& RawPainter();  // as it is
    TLinePen CurrentPen(long double dashOffset) const;
    void ApplyPen(long double dashOffset);
    // The painter with this pen (sent only when it differs from the one it holds).
    QPainter& ApplyPenKey(const TLinePen& key);
    void FlushStroke() {
        if (!stroke_.Empty()) HandOverStroke();
    }
    void FlushThin() {
        if (!thin_.Empty()) HandOverThin();
    }
    void HandOverStroke();
    void HandOverThin();
    // Before one-pixel shapes of `colour`: the pending wide stroke and the gathered one-pixel
    // shapes of any other colour are drawn first, to keep the drawing order.
    void HandOverOtherColours(QRgb colour) {
        FlushStroke();
        if (thin_.WaitsInOtherColour(colour)) HandOverThin();
    }
    void DrawThinLine(const TLinePen& pen, const QLineF& line);
    void DrawThinPoint(const TLinePen& pen, QPoint point);
    // Short one-pixel lines and points of an opaque colour are set straight into the bitmap, pixel
    // for pixel as the painter sets them: an opaque colour replaces the pixel whatever was there.
    // SetPixelsDirectly says whether the colour allows it and, when it does, first hands over
    // what waits in other colours.
    bool SetPixelsDirectly(QRgb colour) {
        if (lineDrawing_ != TLineDrawing::Gathered || qAlpha(colour) != 255) return false;
        HandOverOtherColours(colour);
        return true;
    }
    // The same for shapes of two colours, the pen's and the brush's: everything waiting is handed
    // over first.
    bool SetTwoColoursDirectly() {
        if (lineDrawing_ != TLineDrawing::Gathered || qAlpha(penRgba_) != 255 ||
            qAlpha(brushRgba_) != 255)
            return false;
        FlushStroke();
        FlushThin();
        return true;
    }
    // A line of 2 to TShortLineTable::Reach steps from the current position to (x, y), set
    // straight into the bitmap where that sets the painter's pixels: a one-pixel pen of opaque
    // colours, away from the bitmap's edges (where the painter's clipping could move pixels).
    // False, with nothing done, where the line is left to DrawClippedLine.
    bool SetShortLine(int x, int y, std::int64_t dx, std::int64_t dy) {
        if (penWidth_ != 1) return false;
        if (std::min(penX_, x) < 1 || std::min(penY_, y) < 1 || std::max(penX_, x) >= width_ - 1 ||
            std::max(penY_, y) >= height_ - 1)
            return false;
        const int pattern = penStyle_ == TPenStyle::Dot
                                ? 1 + static_cast<int>(dashPhase_ % (DotOnPixels + DotOffPixels))
                                : 0;
        const TShortLineTable& table = ShortLines();
        const std::vector<QPoint>* pixels =
            table.Pixels(static_cast<int>(dx), static_cast<int>(dy), pattern);
        if (pixels == nullptr) return false;
        if (OpaqueGaps()) {
            // Painted gaps: the whole course in the brush colour, then the pattern, as the
            // painter does.
            const std::vector<QPoint>* course =
                table.Pixels(static_cast<int>(dx), static_cast<int>(dy), 0);
            if (course == nullptr || !SetTwoColoursDirectly()) return false;
            pixels_.SetPixels(penX_, penY_, *course, brushRgba_);
        } else if (!SetPixelsDirectly(penRgba_)) {
            return false;
        }
        // Within the bitmap: the pixels lie at most one beyond the end points, which lie one
        // inside.
        pixels_.SetPixels(penX_, penY_, *pixels, penRgba_);
        return true;
    }
    const TShortLineTable& ShortLines();
    // LineTo of the lines that SetShortLine leaves.
    void DrawLongLine(int x, int y);
    bool AlreadyGathered(const TLinePen& pen, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                         std::int64_t y2, bool point);
    // Styled pens paint their gaps while the brush is solid.
    bool OpaqueGaps() const {
        return penStyle_ != TPenStyle::Solid && brushStyle_ == TBrushStyle::Solid;
    }
    // The pen that paints the gaps: solid, in the brush colour.
    TLinePen GapPen() const;
    // A styled line with painted gaps, drawn at once: its whole course in the brush colour, then
    // the pattern in the pen colour.
    void DrawOpaqueGapLine(const QLineF& line, long double dashOffset);
    void ApplyFont();
    QFont RenderFont() const;
    void DrawClippedLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);
    void DrawTextUp(int x, int y, const QString& text);

    QImage image_;
    int width_ = 0, height_ = 0;  // of the bitmap, which keeps its size (0 x 0 when null)
    std::unique_ptr<QPainter> painter_;

    QColor penColor_ = Qt::black;
    QRgb penRgba_ = QColor(Qt::black).rgba();
    int penWidth_ = 1;
    TPenStyle penStyle_ = TPenStyle::Solid;
    QColor brushColor_ = Qt::white;
    QRgb brushRgba_ = QColor(Qt::white).rgba();
    TBrushStyle brushStyle_ = TBrushStyle::Solid;
    QFont font_;
    QColor fontColor_ = Qt::black;

    int penX_ = 0, penY_ = 0;
    std::int64_t dashPhase_ = 0;  // pixels of dotted pattern used since the last MoveTo

    bool penApplied_ = false;
    TLinePen appliedPen_;
    bool fontApplied_ = false;

    // Wide solid lines waiting to be drawn as one polyline.
    TWideStroke stroke_;

    // One-pixel lines of one colour waiting to be drawn, and short ones set straight into the
    // bitmap.
    TLineDrawing lineDrawing_ = TLineDrawing::Gathered;
    TThinLineBatch thin_;
    TBitmapPixels pixels_{image_};
    const TShortLineTable* shortLines_ = nullptr;  // asked for with the first short line
};
