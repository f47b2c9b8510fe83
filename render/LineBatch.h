#pragma once

#include <QLineF>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRgb>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

class QPainter;
enum class TPenStyle;  // render/Canvas.h

// How TCanvas's lines reach the painter in batches. TCanvas decides what a call draws; these only
// gather the lines so that the painter sets the same pixels in fewer calls.

// A pen as the painter receives it: colour, width, style and the dotted pattern's offset.
struct TLinePen {
    QRgb Color = 0;
    int Width = 0;
    TPenStyle Style{};
    double DashOffset = 0;
    friend bool operator==(const TLinePen&, const TLinePen&) = default;
};

// The painter's pen for one of ours: a one-pixel pen is cosmetic with square caps (both ends drawn,
// which is why a one-pixel line reaches the painter one step short of its end); wider pens have
// round caps and joins.
QPen PainterPen(const TLinePen& pen);

// The one-pixel line from (x1, y1) towards (x2, y2) as the canvas hands it to the painter when it
// is not clipped: it stops one step short of its end on its own course.
QLineF ThinLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);

// The painter with its pen set to the one given (the canvas sends a pen only when it changes);
// asked for only when there is something to draw.
using TPainterWithPen = std::function<QPainter&(const TLinePen&)>;

// One-pixel lines and points of one colour waiting for the painter, one group per pen (solid, or
// dotted with its phase): lines of one opaque colour set the same pixels in any order, so handing
// them over in one call per pen leaves the bitmap as drawing each at once would. A shape gathered
// again before the hand-over (a long run passes over its own track lap after lap) is dropped.
class TThinLineBatch {
  public:
    // Shapes of another colour wait: they go to the painter before one of `colour` is added.
    bool WaitsInOtherColour(QRgb colour) const { return groups_ > 0 && colour != colour_; }
    bool Empty() const { return groups_ == 0; }

    void AddLine(const TLinePen& pen, const QLineF& line) { Group(pen).Lines.push_back(line); }
    void AddPoint(const TLinePen& pen, QPoint point) { Group(pen).Points.push_back(point); }

    // True when the same line or point with the same pen was gathered since the last hand-over;
    // otherwise it is remembered. The shape lies within the bitmap grown by `margin` on each side,
    // whose size decides whether it can be remembered at all (false when not).
    bool GatheredBefore(const TLinePen& pen, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                        std::int64_t y2, bool point, int width, int height, int margin);

    // Draws what waits, one call per pen, and starts empty.
    void HandOver(const TPainterWithPen& painter);

  private:
    struct TGroup {
        TLinePen Pen;
        std::vector<QLineF> Lines;
        std::vector<QPoint> Points;
    };
    TGroup& Group(const TLinePen& pen);

    std::vector<TGroup> groupStore_;  // kept with their storage from one colour to the next
    std::size_t groups_ = 0;          // in use
    std::size_t last_ = 0;            // the group used last
    QRgb colour_ = 0;
    std::unordered_set<std::uint64_t> seen_;
};

// Wide solid lines joined end to start, waiting to go to the painter as one polyline: with round
// caps and joins it covers the same pixels as the separate lines, for a fraction of the work.
class TWideStroke {
  public:
    // Whether a line of `pen` from `from` continues the polyline that waits.
    bool Continues(const TLinePen& pen, QPointF from) const {
        return !points_.empty() && pen_ == pen && points_.back() == from;
    }
    bool Empty() const { return points_.empty(); }
    void Start(const TLinePen& pen, QPointF from) {
        points_.clear();
        points_.push_back(from);
        pen_ = pen;
    }
    void Add(QPointF to) { points_.push_back(to); }

    // Draws the polyline that waits, and starts empty.
    void HandOver(const TPainterWithPen& painter);

  private:
    std::vector<QPointF> points_;
    TLinePen pen_;
};
