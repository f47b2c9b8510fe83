/*
 * Turns gathered line requests into painter calls. PainterPen builds the platform pen for a
 * TLinePen key, and ThinLine shortens a one-pixel line so that the square-capped pen stops one
 * step before its end. TThinLineBatch groups one-pixel lines and points by pen and can spot
 * repeats; TWideStroke keeps the points of one polyline. Each HandOver draws what waits through a
 * callback that returns the painter set to a pen, then empties its batch for the next gathering.
 */
#include "render/LineBatch.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "render/Canvas.h"

QPen PainterPen(const TLinePen& key) {
    QPen pen(QColor::fromRgba(key.Color));
    pen.setWidth(key.Width);
    // A cosmetic pen keeps its one-pixel width under any painter transform.
    if (key.Width == 1) {
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::SquareCap);  // both ends drawn; LineTo stops one step short
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    if (key.Style == TPenStyle::Dot) {
        pen.setDashPattern({static_cast<qreal>(DotOnPixels), static_cast<qreal>(DotOffPixels)});
        pen.setDashOffset(key.DashOffset);
    }
    return pen;
}

QLineF ThinLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
    const std::int64_t steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    // Shortened by one major-axis step: (0,0) to (4,2) has 4 steps, keep 0.75, so the line ends at
    // (3,1.5) and the end pixel stays unset.
    const long double keep = static_cast<long double>(steps - 1) / steps;
    const long double dx = static_cast<long double>(x2 - x1) * keep;
    const long double dy = static_cast<long double>(y2 - y1) * keep;
    return QLineF(QPointF(x1, y1),
                  QPointF(static_cast<double>(x1 + dx), static_cast<double>(y1 + dy)));
}

TThinLineBatch::TGroup& TThinLineBatch::Group(const TLinePen& pen) {
    colour_ = pen.Color;
    // A trace keeps one pen for long stretches, and a dotted stretch cycles through a few phases.
    if (last_ < groups_ && groupStore_[last_].Pen == pen) return groupStore_[last_];
    for (std::size_t i = 0; i < groups_; ++i) {
        if (groupStore_[i].Pen == pen) {
            last_ = i;
            return groupStore_[i];
        }
    }
    if (groups_ == groupStore_.size()) groupStore_.emplace_back();
    last_ = groups_++;
    TGroup& group = groupStore_[last_];
    group.Pen = pen;
    return group;
}

bool TThinLineBatch::GatheredBefore(const TLinePen& pen, std::int64_t x1, std::int64_t y1,
                                    std::int64_t x2, std::int64_t y2, bool point, int width,
                                    int height, int margin) {
    // 14 bits a coordinate, with the dotted pen's phase and the kind of shape beside them, make
    // the key.
    constexpr int Bits = 14;
    // Shifted by the margin, coordinates must fit 14 bits; larger canvases skip the check and
    // report nothing seen.
    if (width + 2 * margin >= (1 << Bits) || height + 2 * margin >= (1 << Bits)) return false;
    const auto coordinate = [margin](std::int64_t v) {
        return static_cast<std::uint64_t>(v + margin);
    };
    const std::uint64_t phase = pen.Style == TPenStyle::Dot
                                    ? static_cast<std::uint64_t>(pen.DashOffset) + 1
                                    : 0;  // 0 solid, 1 to the pattern's period dotted
    // Four coordinates fill bits 0 to 55, the phase the next three bits and the point flag bit 59.
    const std::uint64_t key = coordinate(x1) | coordinate(y1) << Bits |
                              coordinate(x2) << (2 * Bits) | coordinate(y2) << (3 * Bits) |
                              phase << (4 * Bits) | std::uint64_t{point} << (4 * Bits + 3);
    return !seen_.insert(key).second;
}

void TThinLineBatch::HandOver(const TPainterWithPen& painterWithPen) {
    // One painter request per group, and the cleared vectors keep their capacity for the next
    // batch.
    for (std::size_t i = 0; i < groups_; ++i) {
        TGroup& group = groupStore_[i];
        QPainter& painter = painterWithPen(group.Pen);
        if (!group.Lines.empty())
            painter.drawLines(group.Lines.data(), static_cast<int>(group.Lines.size()));
        if (!group.Points.empty())
            painter.drawPoints(group.Points.data(), static_cast<int>(group.Points.size()));
        group.Lines.clear();
        group.Points.clear();
    }
    groups_ = 0;
    last_ = 0;
    seen_.clear();
}

void TWideStroke::HandOver(const TPainterWithPen& painterWithPen) {
    // A single point makes no polyline and is dropped with the rest.
    if (points_.size() >= 2) {
        painterWithPen(pen_).drawPolyline(points_.data(), static_cast<int>(points_.size()));
    }
    points_.clear();
}
