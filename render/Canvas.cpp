#include "render/Canvas.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLineF>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>

#include "render/LineBatch.h"
#include "render/ShortLines.h"

namespace {

// Lines are clipped to the bitmap grown by this margin, wide enough for the widest pen's caps, so
// the painter only ever sees coordinates near the bitmap.
constexpr std::int64_t ClipMargin = 16;

// Ellipses whose box is larger than this are not drawn: none of ours comes near it, and the painter
// must not see sizes beyond the int range.
constexpr std::int64_t MaxEllipseSide = 1 << 20;

constexpr int DotPeriod = DotOnPixels + DotOffPixels;

// Liang-Barsky: the parameter range [t0, t1] of p + t d (t in [0, 1]) that lies inside the box.
// False when nothing does.
bool ClipParameter(long double p, long double d, long double lo, long double hi, long double& t0,
                   long double& t1) {
    if (d == 0) return p >= lo && p <= hi;
    long double ta = (lo - p) / d;
    long double tb = (hi - p) / d;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    return t0 <= t1;
}

std::int64_t Chebyshev(std::int64_t dx, std::int64_t dy) {
    return std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
}

// Boxes are given with their far edges excluded; empty or inverted boxes hold nothing.
QRect ClampedRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                  int width, int height) {
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, width);
    bottom = std::min<std::int64_t>(bottom, height);
    if (left >= right || top >= bottom) return {};
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top));
}

}  // namespace

TCanvas::TCanvas(int width, int height) : TCanvas(width, height, TBackground::Opaque) {}

TCanvas::TCanvas(int width, int height, TBackground background) {
    const QImage::Format format = background == TBackground::Transparent
                                      ? QImage::Format_ARGB32_Premultiplied
                                      : QImage::Format_RGB32;
    if (width > 0 && height > 0) image_ = QImage(width, height, format);
    width_ = image_.width();
    height_ = image_.height();
}

TCanvas::~TCanvas() = default;

const QImage& TCanvas::Image() {
    FlushStroke();
    FlushThin();
    pixels_.Release();  // the caller may share the bitmap from here on
    if (painter_) {
        painter_->end();
        painter_.reset();
        penApplied_ = false;
        fontApplied_ = false;
    }
    return image_;
}

QPainter& TCanvas::Painter() {
    FlushStroke();
    FlushThin();
    return RawPainter();
}

QPainter& TCanvas::RawPainter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>();
        if (!image_.isNull()) painter_->begin(&image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, false);
        painter_->setBrush(Qt::NoBrush);
        penApplied_ = false;
        fontApplied_ = false;
    }
    return *painter_;
}

void TCanvas::SetFont(const QFont& font) {
    font_ = font;
    // Sizes are kept in pixels, so a remembered size can always be given back.
    if (font_.pixelSize() <= 0) font_.setPixelSize(std::max(QFontInfo(font).pixelSize(), 1));
    fontApplied_ = false;
}

void TCanvas::SetFontBold(bool bold) {
    font_.setBold(bold);
    fontApplied_ = false;
}

void TCanvas::SetFontPixelSize(int pixels) {
    font_.setPixelSize(std::max(pixels, 1));
    fontApplied_ = false;
}

QFont TCanvas::RenderFont() const {
    QFont f = font_;
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

void TCanvas::ApplyFont() {
    if (fontApplied_) return;
    Painter().setFont(RenderFont());
    fontApplied_ = true;
}

TLinePen TCanvas::GapPen() const { return {brushRgba_, penWidth_, TPenStyle::Solid, 0.0}; }

TLinePen TCanvas::CurrentPen(long double dashOffset) const {
    return {penRgba_, penWidth_, penStyle_,
            penStyle_ == TPenStyle::Dot ? static_cast<double>(dashOffset) : 0.0};
}

void TCanvas::ApplyPen(long double dashOffset) {
    Painter();
    ApplyPenKey(CurrentPen(dashOffset));
}

QPainter& TCanvas::ApplyPenKey(const TLinePen& key) {
    QPainter& painter = RawPainter();
    if (penApplied_ && key == appliedPen_) return painter;  // most lines keep the pen before
    painter.setPen(PainterPen(key));
    appliedPen_ = key;
    penApplied_ = true;
    return painter;
}

void TCanvas::MoveTo(int x, int y) {
    penX_ = x;
    penY_ = y;
    dashPhase_ = 0;
}

void TCanvas::DrawLongLine(int x, int y) {
    DrawClippedLine(penX_, penY_, x, y);
    dashPhase_ =
        (dashPhase_ + Chebyshev(std::int64_t{x} - penX_, std::int64_t{y} - penY_)) % DotPeriod;
    penX_ = x;
    penY_ = y;
}

const TShortLineTable& TCanvas::ShortLines() {
    if (shortLines_ == nullptr) shortLines_ = &TShortLineTable::Get();
    return *shortLines_;
}

void TCanvas::SetLineDrawing(TLineDrawing mode) {
    FlushThin();
    lineDrawing_ = mode;
}

void TCanvas::DrawClippedLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
    if (width_ == 0) return;  // no bitmap
    const std::int64_t steps = Chebyshev(x2 - x1, y2 - y1);
    if (steps == 0) return;  // a line to the current position draws nothing
    const bool opaqueGaps = OpaqueGaps();
    if (steps == 1 && penWidth_ == 1) {
        // Its one pixel is the start; the painter would ignore the dotted pattern for it.
        const bool on = penStyle_ == TPenStyle::Solid || dashPhase_ % DotPeriod < DotOnPixels;
        if ((on || opaqueGaps) && x1 >= 0 && y1 >= 0 && x1 < width_ && y1 < height_) {
            const TLinePen pen = on ? CurrentPen(0) : GapPen();
            if (SetPixelsDirectly(pen.Color)) {
                pixels_.Set(x1, y1, pen.Color);
                return;
            }
            if (!AlreadyGathered(pen, x1, y1, x1, y1, true))
                DrawThinPoint(pen, QPoint(static_cast<int>(x1), static_cast<int>(y1)));
        }
        return;
    }
    if (x1 == x2 && penWidth_ == 1 && penStyle_ == TPenStyle::Solid && !opaqueGaps) {
        // A solid upright line sets one pixel a row, from its start to the row before its end:
        // set straight into the bitmap, as the painter sets them (the tall min/max columns of
        // the plots are made of these).
        const QRgb colour = CurrentPen(0).Color;
        if (x1 < 0 || x1 >= width_) return;
        if (SetPixelsDirectly(colour)) {
            const std::int64_t last = y2 > y1 ? y2 - 1 : y2 + 1;
            const std::int64_t top = std::max<std::int64_t>(std::min(y1, last), 0);
            const std::int64_t bottom = std::min<std::int64_t>(std::max(y1, last), height_ - 1);
            for (std::int64_t y = top; y <= bottom; ++y) pixels_.Set(x1, y, colour);
            return;
        }
    }
    long double dx = static_cast<long double>(x2 - x1);
    long double dy = static_cast<long double>(y2 - y1);
    bool shortened = false;
    if (penWidth_ == 1) {
        // The painter's one-pixel lines either leave out the end further down or right, whichever
        // way they run, or keep both ends. Both ends are kept, and the line stops one step short
        // of its end point on its own course, so the end pixel is left out in every direction.
        const long double keep = static_cast<long double>(steps - 1) / steps;
        dx *= keep;
        dy *= keep;
        shortened = true;
    }
    long double t0 = 0, t1 = 1;
    const std::int64_t lo = -ClipMargin;
    const std::int64_t xHi = width_ + ClipMargin, yHi = height_ + ClipMargin;
    // Most lines lie wholly within the clip box, where clipping would keep them whole anyway.
    const bool whole = lineDrawing_ == TLineDrawing::Gathered && x1 >= lo && x1 <= xHi &&
                       x2 >= lo && x2 <= xHi && y1 >= lo && y1 <= yHi && y2 >= lo && y2 <= yHi;
    if (!whole) {
        if (!ClipParameter(x1, dx, lo, xHi, t0, t1)) return;
        if (!ClipParameter(y1, dy, lo, yHi, t0, t1)) return;
    } else if (penWidth_ == 1 && !opaqueGaps &&
               AlreadyGathered(CurrentPen(penStyle_ == TPenStyle::Dot ? dashPhase_ : 0), x1, y1, x2,
                               y2, false)) {
        return;  // its pixels are set already
    }
    // Unclipped ends keep their exact pixel; a clipped start moves the dotted pattern on by the
    // part that was cut away.
    const QPointF from =
        t0 == 0 ? QPointF(x1, y1)
                : QPointF(static_cast<double>(x1 + t0 * dx), static_cast<double>(y1 + t0 * dy));
    const QPointF to = t1 == 1 && !shortened ? QPointF(x2, y2)
                                             : QPointF(static_cast<double>(x1 + t1 * dx),
                                                       static_cast<double>(y1 + t1 * dy));
    long double offset = 0;
    if (penStyle_ == TPenStyle::Dot) {
        // The phase is a whole number below the period, which the remainder would leave as it is.
        offset = t0 == 0 ? static_cast<long double>(dashPhase_)
                         : std::fmod(dashPhase_ + t0 * std::max(std::fabs(dx), std::fabs(dy)),
                                     static_cast<long double>(DotPeriod));
    }
    if (penWidth_ > 1 && penStyle_ == TPenStyle::Solid && t0 == 0 && t1 == 1) {
        // Wide lines joined end to start go out as one polyline: with round caps and joins it
        // covers the same pixels as the separate lines, for a fraction of the work.
        const TLinePen key = CurrentPen(0);
        FlushThin();
        if (!stroke_.Continues(key, from)) {
            FlushStroke();
            stroke_.Start(key, from);
        }
        stroke_.Add(to);
        return;
    }
    if (opaqueGaps) {
        DrawOpaqueGapLine(QLineF(from, to), offset);
        return;
    }
    if (penWidth_ == 1) {
        DrawThinLine(CurrentPen(offset), QLineF(from, to));
        return;
    }
    ApplyPen(offset);
    Painter().drawLine(QLineF(from, to));
}

void TCanvas::DrawOpaqueGapLine(const QLineF& line, long double dashOffset) {
    // Two colours cannot wait in one colour's batch: what waits is drawn first, then this line.
    QPainter& painter = Painter();
    ApplyPenKey(GapPen());
    painter.drawLine(line);
    ApplyPenKey(CurrentPen(dashOffset));
    painter.drawLine(line);
}

void TCanvas::HandOverStroke() {
    stroke_.HandOver([this](const TLinePen& pen) -> QPainter& { return ApplyPenKey(pen); });
}

void TCanvas::DrawThinLine(const TLinePen& pen, const QLineF& line) {
    if (lineDrawing_ == TLineDrawing::EachLine) {
        Painter();
        ApplyPenKey(pen);
        RawPainter().drawLine(line);
        return;
    }
    HandOverOtherColours(pen.Color);
    thin_.AddLine(pen, line);
}

void TCanvas::DrawThinPoint(const TLinePen& pen, QPoint point) {
    if (lineDrawing_ == TLineDrawing::EachLine) {
        Painter();
        ApplyPenKey(pen);
        RawPainter().drawPoint(point);
        return;
    }
    HandOverOtherColours(pen.Color);
    thin_.AddPoint(pen, point);
}

bool TCanvas::AlreadyGathered(const TLinePen& pen, std::int64_t x1, std::int64_t y1,
                              std::int64_t x2, std::int64_t y2, bool point) {
    if (lineDrawing_ != TLineDrawing::Gathered) return false;
    HandOverOtherColours(pen.Color);
    // Drawn twice, a colour that is not opaque would show darker.
    if (qAlpha(pen.Color) != 255) return false;
    // Whole lines and points lie within the clip box.
    return thin_.GatheredBefore(pen, x1, y1, x2, y2, point, width_, height_,
                                static_cast<int>(ClipMargin));
}

void TCanvas::HandOverThin() {
    thin_.HandOver([this](const TLinePen& pen) -> QPainter& { return ApplyPenKey(pen); });
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    if (image_.isNull()) return;
    const std::int64_t w = std::int64_t{right} - left, h = std::int64_t{bottom} - top;
    if (w <= 0 || h <= 0 || w > MaxEllipseSide || h > MaxEllipseSide) return;
    // Nothing of it can reach the bitmap (the pen is never wider than the margin).
    if (right < -ClipMargin || bottom < -ClipMargin || left > width_ + ClipMargin ||
        top > height_ + ClipMargin)
        return;
    // With an aliased one-pixel pen the painter covers width + 1 pixels, so the box shrinks by
    // one to leave out its right and bottom edges.
    const QRect box(left, top, static_cast<int>(w - 1), static_cast<int>(h - 1));
    QPainter& painter = Painter();
    if (brushStyle_ == TBrushStyle::Solid) painter.setBrush(brushColor_);
    if (OpaqueGaps()) {
        // The outline's gaps in the brush colour, then its pattern.
        ApplyPenKey(GapPen());
        painter.drawEllipse(box);
        painter.setBrush(Qt::NoBrush);
    }
    ApplyPenKey(CurrentPen(0));
    painter.drawEllipse(box);
    painter.setBrush(Qt::NoBrush);
}

void TCanvas::ClearTransparent() {
    Image();  // what waits for the painter is drawn first, and the painter ends
    if (!image_.isNull()) image_.fill(Qt::transparent);
}

void TCanvas::FillRect(const TBox& box) {
    if (image_.isNull()) return;
    if (brushStyle_ == TBrushStyle::Clear) return;
    const QRect r = ClampedRect(box.Left, box.Top, box.Right, box.Bottom, width_, height_);
    if (r.isEmpty()) return;
    FlushStroke();
    FlushThin();
    // Every pixel painted over in an opaque colour: a bitmap handed out and still shared stays
    // with its holder and the fill goes into a new one, rather than a copy of pixels about to go.
    if (r == image_.rect() && brushColor_.alpha() == 255 && !painter_ && !image_.isDetached())
        image_ = QImage(image_.size(), image_.format());
    Painter().fillRect(r, brushColor_);
}

int TCanvas::TextWidth(const QString& text) const {
    return QFontMetrics(RenderFont()).horizontalAdvance(text);
}

int TCanvas::TextHeight(const QString&) const {
    // The same for every text: the stand-in font's own leading and descent play no part.
    return font_.pixelSize();
}

int TCanvas::TextAscent() const {
    return (font_.pixelSize() * CellAscentUnits + CellUnits / 2) / CellUnits;
}

void TCanvas::TextOut(int x, int y, const QString& text) {
    if (image_.isNull() || text.isEmpty()) return;
    const int w = TextWidth(text), h = TextHeight(text);
    const QRect box = ClampedRect(x, y, std::int64_t{x} + w, std::int64_t{y} + h, width_, height_);
    if (box.isEmpty()) return;
    QPainter& painter = Painter();
    if (brushStyle_ == TBrushStyle::Solid) painter.fillRect(box, brushColor_);
    ApplyFont();
    painter.setPen(fontColor_);
    penApplied_ = false;
    painter.setClipRect(box);
    painter.drawText(QPoint(x, y + TextAscent()), text);
    painter.setClipping(false);
}

void TCanvas::DrawTextUp(int x, int y, const QString& text) {
    QPainter& painter = Painter();
    ApplyFont();
    // The opaque box, upright in bitmap pixels: up from y by the text width, right of x by its
    // height.
    const QRect box = ClampedRect(x, std::int64_t{y} - TextWidth(text),
                                  std::int64_t{x} + TextHeight(text), y, width_, height_);
    if (box.isEmpty()) return;
    if (brushStyle_ == TBrushStyle::Solid) painter.fillRect(box, brushColor_);
    // Glyphs stay inside the cell (and inside a clip box already set).
    const bool clipped = painter.hasClipping();
    const QRegion clip = clipped ? painter.clipRegion().intersected(box) : QRegion(box);
    painter.setClipRegion(clip);
    // Turned a quarter counter-clockwise about (x, y): the text's right is the bitmap's up and the
    // text's down is the bitmap's right.
    painter.setTransform(QTransform::fromTranslate(x, y).rotate(-90));
    painter.setPen(fontColor_);
    penApplied_ = false;
    painter.drawText(QPoint(0, TextAscent()), text);
    painter.resetTransform();
    if (!clipped) painter.setClipping(false);
}

void TCanvas::TextOutUp(int x, int y, const QString& text) {
    if (image_.isNull() || text.isEmpty()) return;
    const int w = TextWidth(text), h = TextHeight(text);
    if (ClampedRect(x, std::int64_t{y} - w, std::int64_t{x} + h, y, width_, height_).isEmpty())
        return;
    DrawTextUp(x, y, text);
}

void TCanvas::TextRectUp(const TBox& clip, int x, int y, const QString& text) {
    if (image_.isNull()) return;
    const QRect r = ClampedRect(clip.Left, clip.Top, clip.Right, clip.Bottom, width_, height_);
    if (r.isEmpty()) return;
    QPainter& painter = Painter();
    if (brushStyle_ == TBrushStyle::Solid) painter.fillRect(r, brushColor_);
    if (text.isEmpty()) return;
    painter.setClipRect(r);
    DrawTextUp(x, y, text);
    painter.setClipping(false);
}
