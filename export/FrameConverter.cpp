#include "FrameConverter.h"

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "export/Yuv420Converter.h"

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// The scaler wants the full-range YUV formats named by their plain layout and the range set
// apart.
AVPixelFormat PlainLayout(AVPixelFormat f) {
    switch (f) {
        case AV_PIX_FMT_YUVJ420P:
            return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P:
            return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P:
            return AV_PIX_FMT_YUV444P;
        default:
            return f;
    }
}

void KeepImage(void*, uint8_t*) {}  // the QImage owns the pixels, and outlives the conversion

// Converts `frame` (BGRA) into `out` (its buffers allocated) through the scaler. 0 or an FFmpeg
// error.
int ScaleFrame(SwsContext* scaler, const QImage& frame, AVFrame* out) {
    ff::FramePtr source(av_frame_alloc());
    if (!source) return AVERROR(ENOMEM);
    // A reference over the QImage's pixels, so that the scaler does not copy them first.
    source->buf[0] = av_buffer_create(const_cast<uint8_t*>(frame.constBits()),
                                      static_cast<std::size_t>(frame.sizeInBytes()), KeepImage,
                                      nullptr, AV_BUFFER_FLAG_READONLY);
    if (!source->buf[0]) return AVERROR(ENOMEM);
    source->data[0] = source->buf[0]->data;
    source->linesize[0] = static_cast<int>(frame.bytesPerLine());
    source->format = AV_PIX_FMT_BGRA;
    source->width = frame.width();
    source->height = frame.height();
    return sws_scale_frame(scaler, out, source.get());
}

// RGB24 from the frame's pixels is only their bytes reordered, which the scaler does one byte at
// a time: here four pixels at once where the processor can, the same bytes in a quarter the time.
void BgraRowToRgb24(const QRgb* source, uint8_t* target, int width, int from) {
    for (int x = from; x < width; ++x) {
        target[3 * x] = static_cast<uint8_t>(qRed(source[x]));
        target[3 * x + 1] = static_cast<uint8_t>(qGreen(source[x]));
        target[3 * x + 2] = static_cast<uint8_t>(qBlue(source[x]));
    }
}

#if defined(__x86_64__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
__attribute__((target("ssse3"))) void BgraToRgb24Ssse3(const QImage& frame, AVFrame* out) {
    // Blue, green, red, alpha in memory; red, green, blue kept, the last four bytes unused.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const int width = frame.width();
    for (int y = 0; y < frame.height(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        uint8_t* target = out->data[0] + static_cast<std::ptrdiff_t>(y) * out->linesize[0];
        int x = 0;
        // 16 bytes stored for 12: the four after them are the next pixels', written over next.
        for (; x + 6 <= width; x += 4) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 3 * x),
                             _mm_shuffle_epi8(pixels, order));
        }
        BgraRowToRgb24(source, target, width, x);
    }
}
#endif

void BgraToRgb24(const QImage& frame, AVFrame* out) {
#if defined(__x86_64__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    if (__builtin_cpu_supports("ssse3")) {
        BgraToRgb24Ssse3(frame, out);
        return;
    }
#endif
    for (int y = 0; y < frame.height(); ++y)
        BgraRowToRgb24(reinterpret_cast<const QRgb*>(frame.constScanLine(y)),
                       out->data[0] + static_cast<std::ptrdiff_t>(y) * out->linesize[0],
                       frame.width(), 0);
}

}  // namespace

bool IsFullRangeYuv(AVPixelFormat f) {
    return f == AV_PIX_FMT_YUVJ420P || f == AV_PIX_FMT_YUVJ422P || f == AV_PIX_FMT_YUVJ444P;
}

ff::SwsPtr NewFrameScaler(int width, int height, AVPixelFormat format) {
    ff::SwsPtr scaler(sws_alloc_context());
    if (!scaler) return nullptr;
    SwsContext* c = scaler.get();
    if (av_opt_set_int(c, "srcw", width, 0) < 0 || av_opt_set_int(c, "srch", height, 0) < 0 ||
        av_opt_set_int(c, "src_format", AV_PIX_FMT_BGRA, 0) < 0 ||
        av_opt_set_int(c, "dstw", width, 0) < 0 || av_opt_set_int(c, "dsth", height, 0) < 0 ||
        av_opt_set_int(c, "dst_format", PlainLayout(format), 0) < 0 ||
        av_opt_set_int(c, "sws_flags", SWS_BICUBIC, 0) < 0 ||
        av_opt_set_int(c, "threads", 1, 0) < 0 || sws_init_context(c, nullptr, nullptr) < 0)
        return nullptr;
    if (IsFullRangeYuv(format)) {
        const int* matrix = sws_getCoefficients(SWS_CS_ITU601);
        if (matrix == nullptr ||
            sws_setColorspaceDetails(c, matrix, 1, matrix, 1, 0, 1 << 16, 1 << 16) < 0)
            return nullptr;
    }
    return scaler;
}

TFrameConverter::~TFrameConverter() = default;

std::unique_ptr<TFrameConverter> TFrameConverter::Create(int width, int height,
                                                         AVPixelFormat format) {
    std::unique_ptr<TFrameConverter> c(new TFrameConverter);
    c->format_ = format;
    if (format == AV_PIX_FMT_RGB24) return c;
    c->scaler_ = NewFrameScaler(width, height, format);
    if (!c->scaler_) return nullptr;
    if (PlainLayout(format) == AV_PIX_FMT_YUV420P) {
        c->yuv420_ = TYuv420Converter::Create(width, height, IsFullRangeYuv(format));
        if (c->yuv420_ && !c->yuv420_->MatchesScaler(c->scaler_.get())) c->yuv420_.reset();
    }
    return c;
}

int TFrameConverter::Convert(const QImage& frame, AVFrame* out) {
    if (format_ == AV_PIX_FMT_RGB24) {
        BgraToRgb24(frame, out);
        return 0;
    }
    if (yuv420_) {
        yuv420_->Convert(frame.constBits(), frame.bytesPerLine(), out);
        return 0;
    }
    const int r = ScaleFrame(scaler_.get(), frame, out);
    return r < 0 ? r : 0;
}
