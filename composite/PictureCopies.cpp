/*
 * Hands out frames whose single buffer comes from a pool sized for the last format and size asked
 * for. A different format or size replaces the pool; MakeWritable uses New to copy a frame the
 * decoder still shares.
 */
#include "composite/PictureCopies.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
}

TPictureCopies::~TPictureCopies() { av_buffer_pool_uninit(&pool_); }

ff::FramePtr TPictureCopies::New(AVPixelFormat format, int width, int height) {
    if (!pool_ || format != format_ || width != width_ || height != height_) {
        av_buffer_pool_uninit(&pool_);
        std::ptrdiff_t linesizes[4] = {};
        std::size_t planes[4] = {};
        // Line sizes are worked out for the width rounded up to 64, so 1000 pixels wide gives a
        // 1024-byte luma line in YUV420P.
        if (av_image_fill_linesizes(linesize_, format, FFALIGN(width, LineAlign)) < 0)
            return nullptr;
        for (int p = 0; p < 4; ++p) linesizes[p] = linesize_[p];
        if (av_image_fill_plane_sizes(planes, format, height, linesizes) < 0) return nullptr;
        // One buffer holds all planes plus the padding FFmpeg codecs expect past the data.
        std::size_t size = AV_INPUT_BUFFER_PADDING_SIZE;
        for (const std::size_t plane : planes) size += plane;
        pool_ = av_buffer_pool_init(size, av_buffer_alloc);
        if (!pool_) return nullptr;
        format_ = format;
        width_ = width;
        height_ = height;
    }
    ff::FramePtr picture = ff::NewFrame();
    if (!picture) return nullptr;
    picture->format = format_;
    picture->width = width_;
    picture->height = height_;
    picture->buf[0] = av_buffer_pool_get(pool_);
    if (picture->buf[0] == nullptr || av_image_fill_pointers(picture->data, format_, height_,
                                                             picture->buf[0]->data, linesize_) < 0)
        return nullptr;
    std::copy(std::begin(linesize_), std::end(linesize_), picture->linesize);
    return picture;
}

bool TPictureCopies::MakeWritable(AVFrame& picture) {
    // A frame only this one holds is used in place; otherwise the copy replaces its buffers, and
    // the decoder keeps the old ones.
    if (av_frame_is_writable(&picture)) return true;
    ff::FramePtr copy =
        New(static_cast<AVPixelFormat>(picture.format), picture.width, picture.height);
    if (!copy || av_frame_copy(copy.get(), &picture) < 0 ||
        av_frame_copy_props(copy.get(), &picture) < 0)
        return false;
    av_frame_unref(&picture);
    av_frame_move_ref(&picture, copy.get());
    return true;
}
