#include "composite/Blend.h"

#include <algorithm>

#include "composite/CameraReader.h"
#include "render/Overlay.h"
#include "rundata/StatesAtTime.h"

namespace {

constexpr int LimitedBlack = 16;  // luma of black in limited range
constexpr int NeutralChroma = 128;

inline std::uint8_t Mix(int premultiplied, int alpha, int picture, int zero) {
    // premultiplied + (1 - a) * (picture - zero), a in 0..255
    const int v = premultiplied + ((255 - alpha) * (picture - zero) + 127) / 255;
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

TOverlayFrames::TOverlayFrames(const TModel& model, const TPipLayout& layout)
    : model_(std::make_unique<TModel>(model)),
      width_(model.Edition.FrameWidth),
      height_(model.Edition.FrameHeight) {
    model_->PlaySpeed = 1;  // the overlay plays at the camera's pace
    canvas_ = std::make_unique<TCanvas>(width_, height_, TCanvas::TBackground::Transparent);
    PrepareOverlayCanvas(*canvas_);
    overlay_ = QImage(width_, height_, QImage::Format_ARGB32_Premultiplied);
    backgroundAlpha_ =
        layout.Full ? 0 : static_cast<int>(std::lround(std::clamp(layout.Opacity, 0.0, 1.0) * 255));
}

TOverlayFrames::~TOverlayFrames() = default;

const QImage& TOverlayFrames::At(long double runTime) {
    TModel& m = *model_;
    m.CurTime.Store(runTime);
    BringStatesToTime(m, runTime);
    RenderOverlayFrame(*canvas_, m);
    // Everything drawn is opaque; where nothing was drawn, the background of the layout.
    const QImage& drawn = canvas_->Image();
    const QRgb background = qPremultiply(qRgba(255, 255, 255, backgroundAlpha_));
    for (int y = 0; y < height_; ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(overlay_.scanLine(y));
        for (int x = 0; x < width_; ++x) d[x] = qAlpha(s[x]) == 0 ? background : s[x];
    }
    return overlay_;
}

TOverlayBlender::TOverlayBlender(const TPipBox& box, AVColorSpace colorSpace)
    : box_(box), colorSpace_(colorSpace) {
    boxed_ = ff::NewFrame();
    boxed_->format = AV_PIX_FMT_YUVA420P;
    boxed_->width = std::max(2, box_.Width);
    boxed_->height = std::max(2, box_.Height);
    av_frame_get_buffer(boxed_.get(), 0);
    chromaAlpha_.resize(static_cast<std::size_t>(boxed_->width / 2) * (boxed_->height / 2));
}

TOverlayBlender::~TOverlayBlender() = default;

bool TOverlayBlender::SetOverlay(const QImage& premultiplied) {
    if (premultiplied.format() != QImage::Format_ARGB32_Premultiplied || box_.Width < 2 ||
        box_.Height < 2 || boxed_->data[0] == nullptr)
        return false;
    const int w = premultiplied.width(), h = premultiplied.height();
    // Area averaging keeps one-pixel lines visible when the overlay shrinks.
    const int filter = box_.Width < w ? SWS_AREA : SWS_BICUBIC;
    scaler_.reset(sws_getCachedContext(scaler_.release(), w, h, AV_PIX_FMT_BGRA, box_.Width,
                                       box_.Height, AV_PIX_FMT_YUVA420P, filter, nullptr, nullptr,
                                       nullptr));
    if (!scaler_) return false;
    const int* matrix = sws_getCoefficients(SwsColorSpace(colorSpace_));
    sws_setColorspaceDetails(scaler_.get(), matrix, 1, matrix, 0, 0, 1 << 16, 1 << 16);
    const std::uint8_t* src[4] = {premultiplied.constBits(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {static_cast<int>(premultiplied.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler_.get(), src, srcStride, 0, h, boxed_->data, boxed_->linesize);
    const int cw = box_.Width / 2, ch = box_.Height / 2;
    for (int y = 0; y < ch; ++y) {
        const std::uint8_t* a0 =
            boxed_->data[3] + static_cast<std::ptrdiff_t>(2 * y) * boxed_->linesize[3];
        const std::uint8_t* a1 = a0 + boxed_->linesize[3];
        for (int x = 0; x < cw; ++x)
            chromaAlpha_[static_cast<std::size_t>(y) * cw + x] = static_cast<std::uint8_t>(
                (a0[2 * x] + a0[2 * x + 1] + a1[2 * x] + a1[2 * x + 1] + 2) / 4);
    }
    return true;
}

void TOverlayBlender::Blend(AVFrame& picture) const {
    const int bx = std::clamp(box_.X, 0, picture.width) & ~1;
    const int by = std::clamp(box_.Y, 0, picture.height) & ~1;
    const int bw = std::min(box_.Width, picture.width - bx) & ~1;
    const int bh = std::min(box_.Height, picture.height - by) & ~1;
    if (bw < 2 || bh < 2) return;
    for (int y = 0; y < bh; ++y) {
        const std::uint8_t* o =
            boxed_->data[0] + static_cast<std::ptrdiff_t>(y) * boxed_->linesize[0];
        const std::uint8_t* a =
            boxed_->data[3] + static_cast<std::ptrdiff_t>(y) * boxed_->linesize[3];
        std::uint8_t* p =
            picture.data[0] + static_cast<std::ptrdiff_t>(by + y) * picture.linesize[0] + bx;
        for (int x = 0; x < bw; ++x) p[x] = Mix(o[x], a[x], p[x], LimitedBlack);
    }
    const int cw = bw / 2, ch = bh / 2;
    for (int plane = 1; plane <= 2; ++plane)
        for (int y = 0; y < ch; ++y) {
            const std::uint8_t* o =
                boxed_->data[plane] + static_cast<std::ptrdiff_t>(y) * boxed_->linesize[plane];
            const std::uint8_t* a =
                chromaAlpha_.data() + static_cast<std::size_t>(y) * (box_.Width / 2);
            std::uint8_t* p = picture.data[plane] +
                              static_cast<std::ptrdiff_t>(by / 2 + y) * picture.linesize[plane] +
                              bx / 2;
            for (int x = 0; x < cw; ++x) p[x] = Mix(o[x], a[x], p[x], NeutralChroma);
        }
}
