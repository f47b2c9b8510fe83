#include "export/QtRleEncoder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int MaxSkip = 254;              // a skip byte holds the count + 1
constexpr int MaxRepeat = 128;            // -128
constexpr int MaxLiteral = 127;           // 127
constexpr std::uint8_t EndOfLine = 0xFF;  // -1
constexpr std::uint16_t WholeFrame = 0;
constexpr std::uint16_t LineRange = 8;

// The worst case of a line: five bytes a pixel (a one-pixel literal; repeats and skips cost less),
// the skip byte and the end code.
std::size_t MaxLineSize(int width) { return 2 + 5 * static_cast<std::size_t>(width); }

std::uint8_t* Put16(std::uint8_t* out, std::uint16_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 8);
    out[1] = static_cast<std::uint8_t>(value);
    return out + 2;
}

void Put32(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

// 0xAARRGGBB as the bytes A, R, G, B.
std::uint8_t* PutPixel(std::uint8_t* out, std::uint32_t argb) {
    Put32(out, argb);
    return out + 4;
}

const std::uint32_t* Line(const QImage& image, int y) {
    return reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
}

}  // namespace

TQtRleEncoder::TQtRleEncoder(int width, int height, int keyInterval)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      keyInterval_(keyInterval),
      buffer_(4 + 10 + static_cast<std::size_t>(height_) * MaxLineSize(width_) + 1) {}

std::uint8_t* TQtRleEncoder::EncodeLine(const std::uint32_t* line, const std::uint32_t* previous,
                                        std::uint8_t* out) const {
    const int w = width_;
    // Pixels from x on that the previous frame already has (none in a key frame).
    const auto kept = [&](int x) {
        int n = 0;
        if (previous) {
            while (x + n < w && line[x + n] == previous[x + n]) ++n;
        }
        return n;
    };
    int skip = kept(0);
    if (skip == w) {  // an unchanged line inside the changed range
        *out++ = 1;
        *out++ = EndOfLine;
        return out;
    }
    const int lead = std::min(skip, MaxSkip);
    *out++ = static_cast<std::uint8_t>(lead + 1);
    int x = lead;
    skip -= lead;
    for (;;) {
        for (; skip > 0; skip -= std::min(skip, MaxSkip)) {
            const int n = std::min(skip, MaxSkip);
            *out++ = 0;
            *out++ = static_cast<std::uint8_t>(n + 1);
            x += n;
        }
        // line[x] differs from the previous frame's (or this is a key frame).
        const std::uint32_t p = line[x];
        int run = 1;
        while (x + run < w && run < MaxRepeat && line[x + run] == p) ++run;
        if (run >= 2) {
            *out++ = static_cast<std::uint8_t>(-run);
            out = PutPixel(out, p);
            x += run;
        } else {
            // Up to the next kept pixel or the next pair of equal pixels.
            int n = 1;
            while (x + n < w && n < MaxLiteral && !(previous && line[x + n] == previous[x + n]) &&
                   !(x + n + 1 < w && line[x + n] == line[x + n + 1]))
                ++n;
            *out++ = static_cast<std::uint8_t>(n);
            for (int i = 0; i < n; ++i) out = PutPixel(out, line[x + i]);
            x += n;
        }
        if (x >= w) break;
        skip = kept(x);
        if (x + skip == w) break;  // the rest of the line stays as it was
    }
    *out++ = EndOfLine;
    return out;
}

std::span<const std::uint8_t> TQtRleEncoder::Encode(const QImage& frame) {
    // Format_RGB32 converts with its alpha set to 255.
    QImage source = frame.format() == QImage::Format_ARGB32
                        ? frame
                        : frame.convertToFormat(QImage::Format_ARGB32);
    if (source.width() != width_ || source.height() != height_) {
        // The caller checks the size; a frame that still differs is cut or padded (transparent).
        QImage fitted(width_, height_, QImage::Format_ARGB32);
        fitted.fill(Qt::transparent);
        const int width = std::min(width_, source.width());
        for (int y = 0; y < std::min(height_, source.height()); ++y)
            std::memcpy(fitted.scanLine(y), source.constScanLine(y), width * 4u);
        source = fitted;
    }
    key_ = keyInterval_ <= 0 || frames_ % keyInterval_ == 0 || previous_.isNull();

    int first = 0, end = height_;
    if (!key_) {
        const std::size_t bytes = static_cast<std::size_t>(width_) * 4;
        while (first < height_ &&
               std::memcmp(Line(source, first), Line(previous_, first), bytes) == 0)
            ++first;
        while (end > first &&
               std::memcmp(Line(source, end - 1), Line(previous_, end - 1), bytes) == 0)
            --end;
    }
    std::uint8_t* out = buffer_.data() + 4;  // the chunk size comes last
    if ((first == 0 && end == height_) || first == end) {
        out = Put16(out, WholeFrame);
    } else {
        out = Put16(out, LineRange);
        out = Put16(out, static_cast<std::uint16_t>(first));
        out = Put16(out, 0);
        out = Put16(out, static_cast<std::uint16_t>(end - first));
        out = Put16(out, 0);
    }
    for (int y = first; y < end; ++y)
        out = EncodeLine(Line(source, y), key_ ? nullptr : Line(previous_, y), out);
    *out++ = 0;
    const auto size = static_cast<std::size_t>(out - buffer_.data());
    Put32(buffer_.data(), static_cast<std::uint32_t>(size));
    previous_ = source;
    ++frames_;
    return {buffer_.data(), size};
}
