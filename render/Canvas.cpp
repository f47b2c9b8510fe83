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

// The line from (x1, y1) as DrawClippedLine hands it to the painter when it is not clipped: a
// one-pixel line stops one step short of its end on its own course.
QLineF ThinLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
    const std::int64_t steps = Chebyshev(x2 - x1, y2 - y1);
    const long double keep = static_cast<long double>(steps - 1) / steps;
    const long double dx = static_cast<long double>(x2 - x1) * keep;
    const long double dy = static_cast<long double>(y2 - y1) * keep;
    return QLineF(QPointF(x1, y1),
                  QPointF(static_cast<double>(x1 + dx), static_cast<double>(y1 + dy)));
}

// The painter's pen for our pens.
QPen PainterPen(QRgb colour, int width, TPenStyle style, double dashOffset) {
    QPen pen(QColor::fromRgba(colour));
    pen.setWidth(width);
    if (width == 1) {
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::SquareCap);  // both ends drawn; LineTo stops one step short
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    if (style == TPenStyle::Dot) {
        pen.setDashPattern({static_cast<qreal>(DotOnPixels), static_cast<qreal>(DotOffPixels)});
        pen.setDashOffset(dashOffset);
    }
    return pen;
}

// The pixels the painter sets for each short one-pixel line, by its displacement and pattern
// (solid, or dotted starting at one of the pattern's phases), asked of the painter once: most
// lines of a long trace are this short, and setting their few pixels directly spares the
// painter's per-line work. Lines keep their pixels when moved by whole pixels (the painter's
// fixed-point grid is the pixel grid subdivided).
class TShortLines {
  public:
    static constexpr int Reach = 4;  // displacements up to this many pixels on each axis
    static constexpr int Patterns = 1 + DotPeriod;  // solid, then dotted at phase 0, 1, ...

    static const TShortLines& Get() {
        static const TShortLines table;
        return table;
    }

    // `pattern`: 0 solid, 1 + phase dotted. Null where the painter set a pixel more than one
    // pixel beyond the line's end points (never seen): such a line is left to the painter.
    const std::vector<QPoint>* Pixels(int dx, int dy, int pattern) const {
        const std::size_t i = Index(dx, dy, pattern);
        return usable_[i] ? &pixels_[i] : nullptr;
    }

  private:
    static constexpr int Side = 2 * Reach + 1;
    static constexpr int Origin = 2 * Reach;  // of the scratch bitmap, room on every side

    static std::size_t Index(int dx, int dy, int pattern) {
        return static_cast<std::size_t>((pattern * Side + dy + Reach) * Side + dx + Reach);
    }

    TShortLines() {
        QImage scratch(2 * Origin + 1, 2 * Origin + 1, QImage::Format_RGB32);
        const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
        for (int pattern = 0; pattern < Patterns; ++pattern) {
            const QPen pen = pattern == 0 ? PainterPen(white, 1, TPenStyle::Solid, 0)
                                          : PainterPen(white, 1, TPenStyle::Dot, pattern - 1);
            for (int dy = -Reach; dy <= Reach; ++dy) {
                for (int dx = -Reach; dx <= Reach; ++dx) {
                    if (Chebyshev(dx, dy) < 2) continue;
                    scratch.fill(black);
                    {
                        QPainter painter(&scratch);
                        painter.setRenderHint(QPainter::Antialiasing, false);
                        painter.setPen(pen);
                        painter.drawLine(ThinLine(Origin, Origin, Origin + dx, Origin + dy));
                    }
                    const std::size_t i = Index(dx, dy, pattern);
                    usable_[i] = true;
                    for (int y = 0; y < scratch.height(); ++y) {
                        for (int x = 0; x < scratch.width(); ++x) {
                            if (scratch.pixel(x, y) == black) continue;
                            const QPoint d(x - Origin, y - Origin);
                            pixels_[i].push_back(d);
                            usable_[i] = usable_[i] && d.x() >= std::min(dx, 0) - 1 &&
                                         d.x() <= std::max(dx, 0) + 1 &&
                                         d.y() >= std::min(dy, 0) - 1 &&
                                         d.y() <= std::max(dy, 0) + 1;
                        }
                    }
                }
            }
        }
    }

    std::array<std::vector<QPoint>, Patterns * Side * Side> pixels_;
    std::array<bool, Patterns * Side * Side> usable_{};
};

}  // namespace

TCanvas::TCanvas(int width, int height) : TCanvas(width, height, TBackground::Opaque) {}

TCanvas::TCanvas(int width, int height, TBackground background) {
    const QImage::Format format = background == TBackground::Transparent
                                      ? QImage::Format_ARGB32_Premultiplied
                                      : QImage::Format_RGB32;
    if (width > 0 && height > 0) image_ = QImage(width, height, format);
    width_ = image_.width();
    height_ = image_.height();
    stride_ = image_.bytesPerLine();
}

TCanvas::~TCanvas() = default;

const QImage& TCanvas::Image() {
    FlushStroke();
    FlushThin();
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

TCanvas::TPenKey TCanvas::GapPen() const {
    return {brushColor_.rgba(), penWidth_, TPenStyle::Solid, 0.0};
}

TCanvas::TPenKey TCanvas::CurrentPen(long double dashOffset) const {
    return {penRgba_, penWidth_, penStyle_,
            penStyle_ == TPenStyle::Dot ? static_cast<double>(dashOffset) : 0.0};
}

void TCanvas::ApplyPen(long double dashOffset) {
    Painter();
    ApplyPenKey(CurrentPen(dashOffset));
}

void TCanvas::ApplyPenKey(const TPenKey& key) {
    QPainter& painter = RawPainter();
    if (penApplied_ && key == appliedPen_) return;  // most lines keep the pen of the one before
    const QPen pen = PainterPen(key.Color, key.Width, key.Style, key.DashOffset);
    painter.setPen(pen);
    appliedPen_ = key;
    penApplied_ = true;
}

void TCanvas::MoveTo(int x, int y) {
    penX_ = x;
    penY_ = y;
    dashPhase_ = 0;
}

void TCanvas::LineTo(int x, int y) {
    DrawClippedLine(penX_, penY_, x, y);
    dashPhase_ =
        (dashPhase_ + Chebyshev(std::int64_t{x} - penX_, std::int64_t{y} - penY_)) % DotPeriod;
    penX_ = x;
    penY_ = y;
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
            const TPenKey pen = on ? CurrentPen(0) : GapPen();
            if (SetPixelsDirectly(pen.Color)) {
                *PixelAt(x1, y1) = pen.Color;
                return;
            }
            if (!AlreadyGathered(pen, x1, y1, x1, y1, true))
                DrawThinPoint(pen, QPoint(static_cast<int>(x1), static_cast<int>(y1)));
        }
        return;
    }
    if (steps <= TShortLines::Reach && SetShortLine(x1, y1, x2, y2)) return;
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
        const TPenKey key = CurrentPen(0);
        FlushThin();
        if (stroke_.empty() || !(strokePen_ == key) || stroke_.back() != from) {
            FlushStroke();
            stroke_.push_back(from);
            strokePen_ = key;
        }
        stroke_.push_back(to);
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

void TCanvas::HandOverOtherColours(QRgb colour) {
    // Whatever waits for the painter in another colour goes first, to keep the drawing order.
    FlushStroke();
    if (thinGroups_ > 0 && colour != thinColor_) FlushThin();
    thinColor_ = colour;
}

bool TCanvas::SetPixelsDirectly(QRgb colour) {
    // An opaque colour replaces the pixel whatever was there, just as the painter would set it.
    if (lineDrawing_ != TLineDrawing::Gathered || qAlpha(colour) != 255) return false;
    HandOverOtherColours(colour);
    return true;
}

bool TCanvas::SetTwoColoursDirectly() {
    if (lineDrawing_ != TLineDrawing::Gathered || qAlpha(penRgba_) != 255 ||
        qAlpha(brushColor_.rgba()) != 255)
        return false;
    FlushStroke();
    FlushThin();
    return true;
}

QRgb* TCanvas::PixelAt(std::int64_t x, std::int64_t y) {
    // Image() ends the painter before the bitmap can be shared, so while a painter is active the
    // bitmap is this canvas's alone and bits() gives the very buffer the painter draws into.
    return reinterpret_cast<QRgb*>(image_.bits() + y * stride_) + x;
}

bool TCanvas::SetShortLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
    if (penWidth_ != 1) return false;
    // Away from the bitmap's edges, where the painter's clipping could move pixels.
    if (std::min(x1, x2) < 1 || std::min(y1, y2) < 1 || std::max(x1, x2) >= width_ - 1 ||
        std::max(y1, y2) >= height_ - 1)
        return false;
    const int pattern =
        penStyle_ == TPenStyle::Dot ? 1 + static_cast<int>(dashPhase_ % DotPeriod) : 0;
    const int dx = static_cast<int>(x2 - x1), dy = static_cast<int>(y2 - y1);
    const std::vector<QPoint>* pixels = TShortLines::Get().Pixels(dx, dy, pattern);
    if (pixels == nullptr) return false;
    // Painted gaps: the whole course in the brush colour, then the pattern, as the painter does.
    const std::vector<QPoint>* course =
        OpaqueGaps() ? TShortLines::Get().Pixels(dx, dy, 0) : nullptr;
    if (OpaqueGaps() ? course == nullptr || !SetTwoColoursDirectly() : !SetPixelsDirectly(penRgba_))
        return false;
    // Within the bitmap: the pixels lie at most one beyond the end points, which lie one inside.
    QRgb* start = PixelAt(x1, y1);
    const qsizetype row = stride_ / static_cast<qsizetype>(sizeof(QRgb));
    if (course != nullptr) {
        const QRgb gap = brushColor_.rgba();
        for (const QPoint& d : *course) start[d.y() * row + d.x()] = gap;
    }
    for (const QPoint& d : *pixels) start[d.y() * row + d.x()] = penRgba_;
    return true;
}

void TCanvas::FlushStroke() {
    if (stroke_.size() >= 2) {
        ApplyPenKey(strokePen_);
        RawPainter().drawPolyline(stroke_.data(), static_cast<int>(stroke_.size()));
    }
    stroke_.clear();
}

TCanvas::TThinGroup& TCanvas::ThinGroup(const TPenKey& pen) {
    // A trace keeps one pen for long stretches, and a dotted stretch cycles through a few phases.
    if (lastThin_ < thinGroups_ && thin_[lastThin_].Pen == pen) return thin_[lastThin_];
    for (std::size_t i = 0; i < thinGroups_; ++i) {
        if (thin_[i].Pen == pen) {
            lastThin_ = i;
            return thin_[i];
        }
    }
    if (thinGroups_ == thin_.size()) thin_.emplace_back();
    lastThin_ = thinGroups_++;
    TThinGroup& group = thin_[lastThin_];
    group.Pen = pen;
    return group;
}

void TCanvas::DrawThinLine(const TPenKey& pen, const QLineF& line) {
    if (lineDrawing_ == TLineDrawing::EachLine) {
        Painter();
        ApplyPenKey(pen);
        RawPainter().drawLine(line);
        return;
    }
    HandOverOtherColours(pen.Color);
    ThinGroup(pen).Lines.push_back(line);
}

void TCanvas::DrawThinPoint(const TPenKey& pen, QPoint point) {
    if (lineDrawing_ == TLineDrawing::EachLine) {
        Painter();
        ApplyPenKey(pen);
        RawPainter().drawPoint(point);
        return;
    }
    HandOverOtherColours(pen.Color);
    ThinGroup(pen).Points.push_back(point);
}

bool TCanvas::AlreadyGathered(const TPenKey& pen, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                              std::int64_t y2, bool point) {
    if (lineDrawing_ != TLineDrawing::Gathered) return false;
    HandOverOtherColours(pen.Color);
    // Drawn twice, a colour that is not opaque would show darker.
    if (qAlpha(pen.Color) != 255) return false;
    // Whole lines and points lie within the clip box: 14 bits a coordinate, with the dotted
    // pen's phase and the kind of shape beside them, make the key.
    constexpr int Bits = 14;
    if (width_ + 2 * ClipMargin >= (1 << Bits) || height_ + 2 * ClipMargin >= (1 << Bits))
        return false;
    const auto coordinate = [](std::int64_t v) {
        return static_cast<std::uint64_t>(v + ClipMargin);
    };
    const std::uint64_t phase = pen.Style == TPenStyle::Dot
                                    ? static_cast<std::uint64_t>(pen.DashOffset) + 1
                                    : 0;  // 0 solid, 1 to DotPeriod dotted
    const std::uint64_t key = coordinate(x1) | coordinate(y1) << Bits |
                              coordinate(x2) << (2 * Bits) | coordinate(y2) << (3 * Bits) |
                              phase << (4 * Bits) | std::uint64_t{point} << (4 * Bits + 3);
    return !seen_.Insert(key);
}

bool TCanvas::TSeenShapes::Insert(std::uint64_t key) {
    constexpr std::size_t FirstSize = 1 << 12;
    if (used_.size() * 2 >= table_.size()) {  // keep it at most half full
        std::vector<std::uint64_t> old;
        old.swap(table_);
        table_.assign(old.empty() ? FirstSize : old.size() * 2, 0);
        const std::vector<std::uint32_t> inUse = std::move(used_);
        used_.clear();
        for (std::uint32_t slot : inUse) Insert(old[slot] - 1);
    }
    const std::size_t mask = table_.size() - 1;
    // Fibonacci hashing: the top bits of the product spread neighbouring keys apart.
    std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
    while (table_[slot] != 0) {
        if (table_[slot] == key + 1) return false;
        slot = (slot + 1) & mask;
    }
    table_[slot] = key + 1;
    used_.push_back(static_cast<std::uint32_t>(slot));
    return true;
}

void TCanvas::TSeenShapes::Clear() {
    for (std::uint32_t slot : used_) table_[slot] = 0;
    used_.clear();
}

void TCanvas::FlushThin() {
    for (std::size_t i = 0; i < thinGroups_; ++i) {
        TThinGroup& group = thin_[i];
        ApplyPenKey(group.Pen);
        QPainter& painter = RawPainter();
        if (!group.Lines.empty())
            painter.drawLines(group.Lines.data(), static_cast<int>(group.Lines.size()));
        if (!group.Points.empty())
            painter.drawPoints(group.Points.data(), static_cast<int>(group.Points.size()));
        group.Lines.clear();
        group.Points.clear();
    }
    thinGroups_ = 0;
    lastThin_ = 0;
    seen_.Clear();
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
