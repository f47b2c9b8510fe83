#pragma once

#include <QImage>
#include <memory>

#include "export/FfmpegPtr.h"

class TYuv420Converter;

// Whether `format` is one of the full-range (JPEG) YUV formats.
bool IsFullRangeYuv(AVPixelFormat format);

// The library's scaler from BGRA frames to `format` (a full-range YUV format included), same
// size, bicubic, one thread: the writer converts on a thread of its own, beside drawing and
// encoding, which keep the other core busy; slices would only add hand-overs between threads.
// nullptr when the scaler cannot convert into `format`.
ff::SwsPtr NewFrameScaler(int width, int height, AVPixelFormat format);

// The frames (BGRA) in an encoder's picture format, same size. RGB24 is only the bytes
// reordered; 4:2:0 YUV goes through a converter of our own once it has been seen to write the
// scaler's very bytes here; the rest through the scaler.
class TFrameConverter {
  public:
    ~TFrameConverter();
    static std::unique_ptr<TFrameConverter> Create(int width, int height, AVPixelFormat format);

    // `frame` into `out` (its buffers allocated). 0 or an FFmpeg error.
    int Convert(const QImage& frame, AVFrame* out);

    // Whether 4:2:0 frames take our own converter.
    bool OwnYuv420() const { return yuv420_ != nullptr; }

  private:
    TFrameConverter() = default;

    AVPixelFormat format_ = AV_PIX_FMT_NONE;
    ff::SwsPtr scaler_;
    std::unique_ptr<TYuv420Converter> yuv420_;
};
