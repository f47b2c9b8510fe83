#include "render/ShortLines.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cstdlib>

#include "render/Canvas.h"
#include "render/LineBatch.h"

namespace {

constexpr int Reach = TShortLineTable::Reach;
constexpr int DotPeriod = DotOnPixels + DotOffPixels;
constexpr int Patterns = 1 + DotPeriod;  // solid, then dotted at phase 0, 1, ...
constexpr int Side = 2 * Reach + 1;
constexpr int Origin = 2 * Reach;  // of the scratch bitmap, room on every side

std::size_t Index(int dx, int dy, int pattern) {
    return static_cast<std::size_t>((pattern * Side + dy + Reach) * Side + dx + Reach);
}

class TTable {
  public:
    static const TTable& Get() {
        static const TTable table;
        return table;
    }

    const std::vector<QPoint>* Pixels(int dx, int dy, int pattern) const {
        const std::size_t i = Index(dx, dy, pattern);
        return usable_[i] ? &pixels_[i] : nullptr;
    }

  private:
    TTable() {
        QImage scratch(2 * Origin + 1, 2 * Origin + 1, QImage::Format_RGB32);
        const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
        for (int pattern = 0; pattern < Patterns; ++pattern) {
            const QPen pen = PainterPen({white, 1, pattern == 0 ? TPenStyle::Solid : TPenStyle::Dot,
                                         pattern == 0 ? 0.0 : static_cast<double>(pattern - 1)});
            for (int dy = -Reach; dy <= Reach; ++dy) {
                for (int dx = -Reach; dx <= Reach; ++dx) {
                    if (std::max(std::abs(dx), std::abs(dy)) < 2) continue;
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

const std::vector<QPoint>* TShortLineTable::Pixels(int dx, int dy, int pattern) {
    return TTable::Get().Pixels(dx, dy, pattern);
}

void TBitmapPixels::Acquire() {
    // bits() makes the bitmap this canvas's own if it was shared; a painter drawing on it draws
    // into this very buffer.
    bits_ = reinterpret_cast<QRgb*>(image_.bits());
    row_ = image_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
}

void TBitmapPixels::SetPixels(std::int64_t x, std::int64_t y, const std::vector<QPoint>& offsets,
                              QRgb colour) {
    QRgb* start = At(x, y);
    for (const QPoint& d : offsets) start[d.y() * row_ + d.x()] = colour;
}
