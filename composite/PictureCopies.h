#pragma once

#include "export/FfmpegPtr.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

// Pictures in buffers used over and over: a fresh buffer for each picture would be faulted in and
// zeroed by the kernel each time. A buffer goes back to the pool when the last frame holding it is
// freed, on any thread; the pool may go before its buffers (they then free themselves).
class TPictureCopies {
  public:
    TPictureCopies() = default;
    TPictureCopies(const TPictureCopies&) = delete;
    TPictureCopies& operator=(const TPictureCopies&) = delete;
    ~TPictureCopies();

    // A writable picture of that format and size, its contents whatever the buffer last held;
    // nullptr when out of memory.
    ff::FramePtr New(AVPixelFormat format, int width, int height);
    // Makes `picture` writable, copying it where the decoder still holds it (as a reference);
    // false when out of memory.
    bool MakeWritable(AVFrame& picture);

  private:
    static constexpr int LineAlign = 64;
    AVBufferPool* pool_ = nullptr;
    AVPixelFormat format_ = AV_PIX_FMT_NONE;
    int width_ = 0, height_ = 0;
    int linesize_[4] = {};
};
