#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <cstdint>
#include <vector>

// Short one-pixel lines set straight into the bitmap. Most lines of a long trace span a few
// pixels: the pixels the painter sets for each such line are asked of the painter once, by the
// line's displacement and pattern, and then written directly, sparing the painter's per-line
// work. Lines keep their pixels when moved by whole pixels (the painter's fixed-point grid is the
// pixel grid subdivided). TCanvas decides what a call draws; this only sets the same pixels faster.
class TShortLineTable {
  public:
    static constexpr int Reach = 8;  // displacements up to this many pixels on each axis

    // The table, asked of the painter on first use.
    static const TShortLineTable& Get();

    // The painter's pixels of the one-pixel line from (0, 0) towards (dx, dy) as TCanvas hands it
    // over (one step short of its end), as offsets from its start. `pattern`: 0 solid, 1 + phase
    // for the dotted pen at that phase. Null where the painter set a pixel more than one pixel
    // beyond the line's end points (never seen): such a line is left to the painter.
    const std::vector<QPoint>* Pixels(int dx, int dy, int pattern) const {
        const std::size_t i = Index(dx, dy, pattern);
        return usable_[i] ? &pixels_[i] : nullptr;
    }

  private:
    static constexpr int Side = 2 * Reach + 1;
    static std::size_t Index(int dx, int dy, int pattern) {
        return static_cast<std::size_t>((pattern * Side + dy + Reach) * Side + dx + Reach);
    }

    TShortLineTable();

    std::vector<std::vector<QPoint>> pixels_;
    std::vector<char> usable_;
};

// The bitmap of a canvas written pixel by pixel while the canvas alone holds it.
class TBitmapPixels {
  public:
    explicit TBitmapPixels(QImage& image) : image_(image) {}

    // The bitmap may have been handed out (shared): the next write makes it the canvas's own
    // again first.
    void Release() { bits_ = nullptr; }

    void Set(std::int64_t x, std::int64_t y, QRgb colour) { *At(x, y) = colour; }

    // The pixels at `offsets` from (x, y), all within the bitmap, in `colour`.
    void SetPixels(std::int64_t x, std::int64_t y, const std::vector<QPoint>& offsets,
                   QRgb colour) {
        QRgb* start = At(x, y);
        for (const QPoint& d : offsets) start[d.y() * row_ + d.x()] = colour;
    }

  private:
    QRgb* At(std::int64_t x, std::int64_t y) {
        if (bits_ == nullptr) Acquire();
        return bits_ + y * row_ + x;
    }
    void Acquire();

    QImage& image_;
    QRgb* bits_ = nullptr;  // the first row, while the bitmap is ours alone
    qsizetype row_ = 0;     // pixels from one row to the next
};
