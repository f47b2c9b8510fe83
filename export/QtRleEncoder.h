#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// QuickTime Animation ("rle ", 32 bits a pixel: A, R, G, B) for the transparent overlay.
//
// A frame is a chunk: its size (32 bits, big-endian), a header (0: every line follows; 8: the
// start line and the number of lines follow, each as 16 bits and 16 unused), then per line a
// skip byte (pixels kept from the previous frame, plus 1) and codes until -1 ends the line:
//   0, n        n - 1 more pixels kept
//   -2 .. -128  one pixel repeated that many times
//   1 .. 127    that many pixels as they are
// and a final 0 byte. Only the lines from the first changed one to the last changed one are
// written; a frame equal to the previous one is a 7-byte chunk, which readers show as the previous
// picture again.
//
// The choice of codes is greedy, pixels compared as 32-bit words: a pixel equal to the previous
// frame's is skipped, two or more equal pixels are a repeat, anything else goes into a literal.
// A key frame (the first, then every KeyInterval frames) is complete in itself: every line, no
// skips.
class TQtRleEncoder {
  public:
    // libavcodec's default picture-group size, which the writer had through FFmpeg's own
    // encoder: editors seek to a key frame at most this many frames back.
    static constexpr int DefaultKeyInterval = 12;

    // `keyInterval` <= 0: every frame is a key frame.
    TQtRleEncoder(int width, int height, int keyInterval = DefaultKeyInterval);

    // Encodes the next frame, a QImage of the encoder's size in Format_ARGB32 (straight alpha) or
    // Format_RGB32 (written opaque); other formats are converted. The chunk stays valid until
    // the next call.
    std::span<const std::uint8_t> Encode(const QImage& frame);
    // Whether the last frame encoded is a key frame.
    bool KeyFrame() const { return key_; }
    // The largest chunk a frame of this size can give.
    std::size_t MaxChunkSize() const { return buffer_.size(); }

  private:
    std::uint8_t* EncodeLine(const std::uint32_t* line, const std::uint32_t* previous,
                             std::uint8_t* out) const;

    int width_;
    int height_;
    int keyInterval_;
    std::int64_t frames_ = 0;
    bool key_ = false;
    QImage previous_;
    std::vector<std::uint8_t> buffer_;
};
