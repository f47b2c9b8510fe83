#include "render/ShortLines.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "render/Canvas.h"
#include "render/LineBatch.h"

namespace {

constexpr int Reach = TShortLineTable::Reach;
constexpr int DotPeriod = DotOnPixels + DotOffPixels;
constexpr int Patterns = 1 + DotPeriod;  // solid, then dotted at phase 0, 1, ...
constexpr int Origin = 2 * Reach;        // of the scratch bitmap, room on every side

}  // namespace

const TShortLineTable& TShortLineTable::Get() {
    static const TShortLineTable table;
    return table;
}

TShortLineTable::TShortLineTable()
    : pixels_(static_cast<std::size_t>(Patterns * Side * Side)),
      usable_(static_cast<std::size_t>(Patterns * Side * Side), 0) {
    QImage scratch(2 * Origin + 1, 2 * Origin + 1, QImage::Format_RGB32);
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    for (int pattern = 0; pattern < Patterns; ++pattern) {
        // One painter draws every line of a pattern, each onto the scratch bitmap made black.
        QPainter painter(&scratch);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(PainterPen({white, 1, pattern == 0 ? TPenStyle::Solid : TPenStyle::Dot,
                                   pattern == 0 ? 0.0 : static_cast<double>(pattern - 1)}));
        for (int dy = -Reach; dy <= Reach; ++dy) {
            for (int dx = -Reach; dx <= Reach; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) < 2) continue;
                painter.fillRect(scratch.rect(), QColor::fromRgb(black));
                painter.drawLine(ThinLine(Origin, Origin, Origin + dx, Origin + dy));
                const std::size_t i = Index(dx, dy, pattern);
                bool usable = true;
                for (int y = 0; y < scratch.height(); ++y) {
                    const QRgb* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
                    for (int x = 0; x < scratch.width(); ++x) {
                        if (row[x] == black) continue;
                        const QPoint d(x - Origin, y - Origin);
                        pixels_[i].push_back(d);
                        usable = usable && d.x() >= std::min(dx, 0) - 1 &&
                                 d.x() <= std::max(dx, 0) + 1 && d.y() >= std::min(dy, 0) - 1 &&
                                 d.y() <= std::max(dy, 0) + 1;
                    }
                }
                usable_[i] = usable;
            }
        }
    }
}

void TBitmapPixels::Acquire() {
    // bits() makes the bitmap this canvas's own if it was shared; a painter drawing on it draws
    // into this very buffer.
    bits_ = reinterpret_cast<QRgb*>(image_.bits());
    row_ = image_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
}
