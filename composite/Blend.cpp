#include "composite/Blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "composite/CameraReader.h"
#include "render/Overlay.h"
#include "rundata/LapState.h"
#include "rundata/Slots.h"
#include "rundata/StatesAtTime.h"

namespace {

constexpr int LimitedBlack = 16;  // luma of black in limited range, 8 bits
constexpr int NeutralChroma = 128;
// Box rows rescaled and tested together, and the columns of a blending tile (both even: 4:2:0).
constexpr int BandRows = 16;
constexpr int TileColumns = 64;
// Linear light in the colour tables: 0..LinearOne is black to SDR white.
constexpr int LinearOne = 65535;
constexpr int MatrixShift = 14;
// SDR white on HDR cameras, as BT.2408 places it: 203 cd/m2 (PQ), which an HLG display of
// 1000 cd/m2 shows at 75 % signal.
constexpr double SdrWhiteNits = 203;
constexpr double PqPeakNits = 10000;
constexpr double HlgPeakNits = 1000;
constexpr double HlgSystemGamma = 1.2;
constexpr double DisplayGamma = 2.4;  // BT.1886: what the overlay's values mean on a screen

// overlay + (1 - a) * (picture - zero): the overlay's premultiplied 8-bit value shifted to the
// picture's depth, a in 0..255.
template <typename TSample>
inline TSample Mix(int premultiplied, int alpha, int picture, int zero, int shift, int max) {
    const int v = (premultiplied << shift) + ((255 - alpha) * (picture - zero) + 127) / 255;
    return static_cast<TSample>(std::clamp(v, 0, max));
}

// One row of a tile: Mix where the overlay has any alpha, the picture as it is elsewhere. Without
// a branch, so that the compiler mixes many samples at once.
template <typename TSample>
void MixRow(TSample* __restrict picture, const std::uint8_t* __restrict overlay,
            const std::uint8_t* __restrict alpha, int count, int zero, int shift, int max) {
    for (int x = 0; x < count; ++x) {
        const TSample mixed = Mix<TSample>(overlay[x], alpha[x], picture[x], zero, shift, max);
        picture[x] = alpha[x] != 0 ? mixed : picture[x];
    }
}

// The same for 8-bit pictures in 16-bit steps, eight samples to a vector: the distance from zero
// times (255 - a) stays within 16 bits, and t / 255 is (t + 1 + (t >> 8)) >> 8 for every t below
// 65535; the rounding towards zero of negative distances is kept.
template <>
void MixRow<std::uint8_t>(std::uint8_t* __restrict picture, const std::uint8_t* __restrict overlay,
                          const std::uint8_t* __restrict alpha, int count, int zero, int /*shift*/,
                          int /*max*/) {
    const auto z = static_cast<std::uint8_t>(zero);
    for (int x = 0; x < count; ++x) {
        const std::uint8_t p = picture[x], a = alpha[x];
        const bool below = p < z;
        const auto distance = static_cast<std::uint16_t>(below ? z - p : p - z);
        const auto u = static_cast<std::uint16_t>((255 - a) * distance);
        const auto t = static_cast<std::uint16_t>(below ? (u > 127 ? u - 127 : 0) : u + 127);
        const auto q = static_cast<std::uint16_t>((t + 1 + (t >> 8)) >> 8);
        const auto v = static_cast<std::int16_t>(below ? overlay[x] - q : overlay[x] + q);
        const auto mixed = static_cast<std::uint8_t>(std::clamp<std::int16_t>(v, 0, 255));
        picture[x] = a != 0 ? mixed : p;
    }
}

// Whether any of `count` alpha values is not 0.
bool AnyAlpha(const std::uint8_t* alpha, int count) {
    unsigned any = 0;
    for (int x = 0; x < count; ++x) any |= alpha[x];
    return any != 0;
}

// The mean of each 2x2 block of alpha in rows `a0` and `a1`, for the half-size chroma planes.
void HalveAlpha(const std::uint8_t* __restrict a0, const std::uint8_t* __restrict a1,
                std::uint8_t* __restrict out, int count) {
    for (int x = 0; x < count; ++x)
        out[x] = static_cast<std::uint8_t>(
            (a0[2 * x] + a0[2 * x + 1] + a1[2 * x] + a1[2 * x + 1] + 2) / 4);
}

double PqEncode(double nits) {
    constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096,
                     c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
    const double y = std::pow(std::clamp(nits / PqPeakNits, 0.0, 1.0), m1);
    return std::pow((c1 + c2 * y) / (1 + c3 * y), m2);
}

double HlgEncode(double scene) {
    constexpr double a = 0.17883277, b = 0.28466892, c = 0.55991073;
    scene = std::clamp(scene, 0.0, 1.0);
    return scene <= 1.0 / 12 ? std::sqrt(3 * scene) : a * std::log(12 * scene - b) + c;
}

bool IsBt2020(AVColorPrimaries primaries) { return primaries == AVCOL_PRI_BT2020; }
bool IsHdr(AVColorTransferCharacteristic transfer) {
    return transfer == AVCOL_TRC_SMPTE2084 || transfer == AVCOL_TRC_ARIB_STD_B67;
}

// Some libswscale versions place every plane of an output slice at the chroma planes' row (half
// the slice's start for 4:2:0), luma and alpha included. Found out once by scaling a small white
// picture's lower half: the rows a slice lands on are then moved into place by the caller.
bool SlicesLandAtChromaRows() {
    static const bool halved = [] {
        constexpr int Size = 8;
        ff::SwsPtr sws(sws_getContext(Size, Size, AV_PIX_FMT_BGRA, Size, Size, AV_PIX_FMT_YUVA420P,
                                      SWS_POINT, nullptr, nullptr, nullptr));
        ff::FramePtr src = ff::NewFrame(), dst = ff::NewFrame();
        if (!sws || !src || !dst) return false;
        src->format = AV_PIX_FMT_BGRA;
        dst->format = AV_PIX_FMT_YUVA420P;
        src->width = dst->width = Size;
        src->height = dst->height = Size;
        if (av_frame_get_buffer(src.get(), 0) < 0 || av_frame_get_buffer(dst.get(), 0) < 0)
            return false;
        for (int y = 0; y < Size; ++y)
            std::memset(src->data[0] + static_cast<std::ptrdiff_t>(y) * src->linesize[0], 0xFF,
                        Size * 4);
        for (int p = 0; p < 4; ++p)
            std::memset(dst->data[p], 0,
                        static_cast<std::size_t>(dst->linesize[p]) * (p == 1 || p == 2 ? 4 : 8));
        int r = sws_frame_start(sws.get(), dst.get(), src.get());
        if (r >= 0) r = sws_send_slice(sws.get(), 0, Size);
        if (r >= 0) r = sws_receive_slice(sws.get(), Size / 2, Size / 2);
        sws_frame_end(sws.get());
        // White is opaque: alpha rows 4 to 7 written are right, rows 2 to 5 the fault.
        const auto alpha = [&](int row) {
            return dst->data[3][static_cast<std::ptrdiff_t>(row) * dst->linesize[3]];
        };
        return r >= 0 && alpha(Size / 4) != 0 && alpha(Size - 1) == 0;
    }();
    return halved;
}

// BT.709 primaries to BT.2020 in linear light (BT.2087), in fixed point.
constexpr int Bt709To2020[3][3] = {{10279, 5395, 710}, {1132, 15065, 187}, {269, 1442, 14673}};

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

const QImage& TOverlayFrames::At(long double runTime) { return At(runTime, {}); }

const QImage& TOverlayFrames::At(long double runTime, const std::vector<long double>& slotTimes) {
    TModel& m = *model_;
    m.CurTime.Store(runTime);
    BringStatesToTime(m, runTime);
    const std::size_t count = std::min(slotTimes.size(), static_cast<std::size_t>(m.MaxSlots));
    for (std::size_t slot = 1; slot < count; ++slot)
        if (const TLapDtRec* run = RunOfSlot(m, static_cast<int>(slot));
            run != nullptr && m.Slots[slot].Active)
            CalcLapDtState(*run, slotTimes[slot], m.SlotStates[slot]);
    RenderOverlayFrame(*canvas_, m);
    // Everything drawn is opaque; where nothing was drawn, the background of the layout.
    const QImage& drawn = canvas_->Image();
    const QRgb background = qPremultiply(qRgba(255, 255, 255, backgroundAlpha_));
    const int w = width_;
    for (int y = 0; y < height_; ++y) {
        const QRgb* __restrict s = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        QRgb* __restrict d = reinterpret_cast<QRgb*>(overlay_.scanLine(y));
        for (int x = 0; x < w; ++x) d[x] = qAlpha(s[x]) == 0 ? background : s[x];
    }
    return overlay_;
}

TOverlayBlender::TOverlayBlender(const TPipBox& box, const TCameraInfo& camera)
    : box_(box),
      colorSpace_(camera.ColorSpace),
      tenBit_(camera.PictureFormat != AV_PIX_FMT_YUV420P),
      convertColours_(IsBt2020(camera.Primaries) || IsHdr(camera.Transfer)),
      wideGamut_(IsBt2020(camera.Primaries)) {
    boxed_ = ff::NewFrame();
    boxed_->format = AV_PIX_FMT_YUVA420P;
    boxed_->width = std::max(2, box_.Width);
    boxed_->height = std::max(2, box_.Height);
    av_frame_get_buffer(boxed_.get(), 0);
    chromaAlpha_.resize(static_cast<std::size_t>(boxed_->width / 2) * (boxed_->height / 2));
    tileColumns_ = (boxed_->width + TileColumns - 1) / TileColumns;
    tiles_.assign(
        static_cast<std::size_t>(tileColumns_) * ((boxed_->height + BandRows - 1) / BandRows), 0);
    if (!convertColours_) return;
    // The tables are made once; each pixel then takes three look-ups and a matrix in integers.
    toLinear_.resize(256);
    for (int v = 0; v < 256; ++v)
        toLinear_[v] =
            static_cast<std::uint16_t>(std::lround(std::pow(v / 255.0, DisplayGamma) * LinearOne));
    fromLinear_.resize(LinearOne + 1);
    for (int l = 0; l <= LinearOne; ++l) {
        const double light = static_cast<double>(l) / LinearOne;  // SDR white = 1
        double signal = std::pow(light, 1 / DisplayGamma);
        if (camera.Transfer == AVCOL_TRC_SMPTE2084)
            signal = PqEncode(light * SdrWhiteNits);
        else if (camera.Transfer == AVCOL_TRC_ARIB_STD_B67)
            signal = HlgEncode(std::pow(light * SdrWhiteNits / HlgPeakNits, 1 / HlgSystemGamma));
        fromLinear_[l] = static_cast<std::uint8_t>(std::lround(std::clamp(signal, 0.0, 1.0) * 255));
    }
}

TOverlayBlender::~TOverlayBlender() = default;

// Rows of the overlay in the camera's primaries and transfer, premultiplied as given.
void TOverlayBlender::ConvertRows(const QImage& premultiplied, int firstRow, int endRow) {
    const int w = premultiplied.width();
    for (int y = firstRow; y < endRow; ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(converted_.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = qAlpha(s[x]);
            if (a == 0) {
                d[x] = 0;
                continue;
            }
            const auto straight = [a](int c) { return std::min(255, (c * 255 + a / 2) / a); };
            int l[3] = {toLinear_[straight(qRed(s[x]))], toLinear_[straight(qGreen(s[x]))],
                        toLinear_[straight(qBlue(s[x]))]};
            if (wideGamut_) {
                int m[3];
                for (int i = 0; i < 3; ++i)
                    m[i] = std::clamp((Bt709To2020[i][0] * l[0] + Bt709To2020[i][1] * l[1] +
                                       Bt709To2020[i][2] * l[2] + (1 << (MatrixShift - 1))) >>
                                          MatrixShift,
                                      0, LinearOne);
                std::copy(m, m + 3, l);
            }
            const auto again = [a](int c) { return (c * a + 127) / 255; };
            d[x] = qRgba(again(fromLinear_[l[0]]), again(fromLinear_[l[1]]),
                         again(fromLinear_[l[2]]), a);
        }
    }
}

bool TOverlayBlender::SetOverlay(const QImage& premultiplied) {
    if (premultiplied.format() != QImage::Format_ARGB32_Premultiplied || box_.Width < 2 ||
        box_.Height < 2 || boxed_->data[0] == nullptr)
        return false;
    const int w = premultiplied.width(), h = premultiplied.height();
    if (w < 1 || h < 1) return false;
    const bool fresh = !scaler_ || source_.size() != premultiplied.size();
    if (fresh) {
        source_ = premultiplied.copy();
        if (convertColours_) converted_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        // Area averaging keeps one-pixel lines visible when the overlay shrinks.
        const int filter = box_.Width < w ? SWS_AREA : SWS_BICUBIC;
        scaler_.reset(sws_getContext(w, h, AV_PIX_FMT_BGRA, box_.Width, box_.Height,
                                     AV_PIX_FMT_YUVA420P, filter, nullptr, nullptr, nullptr));
        if (!scaler_) return false;
        const int* matrix = sws_getCoefficients(SwsColorSpace(colorSpace_));
        sws_setColorspaceDetails(scaler_.get(), matrix, 1, matrix, 0, 0, 1 << 16, 1 << 16);
    }
    // The box bands that rows of the overlay reach through the scaler's filter.
    const int bands = static_cast<int>(tiles_.size()) / tileColumns_;
    const int reach = 4 + 2 * (h + box_.Height - 1) / box_.Height;
    std::vector<bool> dirty(static_cast<std::size_t>(bands), fresh);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        const uchar* row = premultiplied.constScanLine(y);
        if (!fresh && std::memcmp(row, source_.constScanLine(y), rowBytes) == 0) continue;
        if (!fresh) std::memcpy(source_.scanLine(y), row, rowBytes);
        if (convertColours_) ConvertRows(source_, y, y + 1);
        const auto boxRow = [&](int r) {
            return static_cast<int>(static_cast<std::int64_t>(r) * box_.Height / h);
        };
        const int first = std::clamp(boxRow(y - reach) / BandRows, 0, bands - 1);
        const int last = std::clamp(boxRow(y + reach + 1) / BandRows, 0, bands - 1);
        for (int b = first; b <= last; ++b) dirty[b] = true;
    }
    for (int b = 0; b < bands;) {
        if (!dirty[b]) {
            ++b;
            continue;
        }
        int end = b;
        while (end < bands && dirty[end]) ++end;
        if (!Rescale(b * BandRows, std::min(end * BandRows, box_.Height))) return false;
        b = end;
    }
    return true;
}

// Scales the overlay into box rows [firstRow, endRow) and notes where they hold pixels.
bool TOverlayBlender::Rescale(int firstRow, int endRow) {
    const QImage& image = convertColours_ ? converted_ : source_;
    ff::FramePtr src = ff::NewFrame();
    src->format = AV_PIX_FMT_BGRA;
    src->width = image.width();
    src->height = image.height();
    src->data[0] = const_cast<std::uint8_t*>(image.constBits());
    src->linesize[0] = static_cast<int>(image.bytesPerLine());
    // The frame borrows the image's pixels: a reference that frees nothing.
    src->buf[0] = av_buffer_create(
        src->data[0], static_cast<std::size_t>(image.sizeInBytes()), [](void*, std::uint8_t*) {},
        nullptr, AV_BUFFER_FLAG_READONLY);
    if (src->buf[0] == nullptr) return false;
    // The output: the box's own buffers, its luma and alpha rows moved where needed.
    ff::FramePtr out = ff::NewFrame();
    if (!out || av_frame_ref(out.get(), boxed_.get()) < 0) return false;
    if (SlicesLandAtChromaRows())
        for (int p : {0, 3})
            out->data[p] +=
                static_cast<std::ptrdiff_t>(out->linesize[p]) * (firstRow - firstRow / 2);
    SwsContext* c = scaler_.get();
    int r = sws_frame_start(c, out.get(), src.get());
    if (r >= 0) r = sws_send_slice(c, 0, static_cast<unsigned>(src->height));
    if (r >= 0)
        r = sws_receive_slice(c, static_cast<unsigned>(firstRow),
                              static_cast<unsigned>(endRow - firstRow));
    sws_frame_end(c);
    if (r < 0) return false;

    const int cw = box_.Width / 2;
    for (int y = firstRow / 2; y < endRow / 2; ++y) {
        const std::uint8_t* a0 =
            boxed_->data[3] + static_cast<std::ptrdiff_t>(2 * y) * boxed_->linesize[3];
        HalveAlpha(a0, a0 + boxed_->linesize[3],
                   chromaAlpha_.data() + static_cast<std::size_t>(y) * cw, cw);
    }
    for (int band = firstRow / BandRows; band * BandRows < endRow; ++band)
        for (int t = 0; t < tileColumns_; ++t) {
            const int x0 = t * TileColumns, x1 = std::min(x0 + TileColumns, box_.Width);
            bool any = false;
            for (int y = band * BandRows; !any && y < std::min((band + 1) * BandRows, box_.Height);
                 ++y)
                any = AnyAlpha(
                    boxed_->data[3] + static_cast<std::ptrdiff_t>(y) * boxed_->linesize[3] + x0,
                    x1 - x0);
            tiles_[static_cast<std::size_t>(band) * tileColumns_ + t] = any;
        }
    return true;
}

template <typename TSample>
void TOverlayBlender::BlendInto(AVFrame& picture, int bx, int by, int bw, int bh) const {
    const int shift = sizeof(TSample) == 1 ? 0 : 2;
    const int max = (256 << shift) - 1;
    const auto row = [](const AVFrame& f, int plane, int y) {
        return reinterpret_cast<TSample*>(f.data[plane] +
                                          static_cast<std::ptrdiff_t>(y) * f.linesize[plane]);
    };
    const int cw = box_.Width / 2;
    for (int band = 0; band * BandRows < bh; ++band) {
        const int y0 = band * BandRows, y1 = std::min(y0 + BandRows, bh);
        for (int t = 0; t < tileColumns_; ++t) {
            if (!tiles_[static_cast<std::size_t>(band) * tileColumns_ + t]) continue;
            const int x0 = t * TileColumns, x1 = std::min(x0 + TileColumns, bw);
            if (x0 >= x1) break;
            for (int y = y0; y < y1; ++y)
                MixRow(row(picture, 0, by + y) + bx + x0,
                       boxed_->data[0] + static_cast<std::ptrdiff_t>(y) * boxed_->linesize[0] + x0,
                       boxed_->data[3] + static_cast<std::ptrdiff_t>(y) * boxed_->linesize[3] + x0,
                       x1 - x0, LimitedBlack << shift, shift, max);
            for (int plane = 1; plane <= 2; ++plane)
                for (int y = y0 / 2; y < y1 / 2; ++y)
                    MixRow(row(picture, plane, by / 2 + y) + bx / 2 + x0 / 2,
                           boxed_->data[plane] +
                               static_cast<std::ptrdiff_t>(y) * boxed_->linesize[plane] + x0 / 2,
                           chromaAlpha_.data() + static_cast<std::size_t>(y) * cw + x0 / 2,
                           (x1 - x0) / 2, NeutralChroma << shift, shift, max);
        }
    }
}

void TOverlayBlender::Blend(AVFrame& picture) const {
    const int bx = std::clamp(box_.X, 0, picture.width) & ~1;
    const int by = std::clamp(box_.Y, 0, picture.height) & ~1;
    const int bw = std::min(box_.Width, picture.width - bx) & ~1;
    const int bh = std::min(box_.Height, picture.height - by) & ~1;
    if (bw < 2 || bh < 2 || !scaler_) return;
    if (tenBit_)
        BlendInto<std::uint16_t>(picture, bx, by, bw, bh);
    else
        BlendInto<std::uint8_t>(picture, bx, by, bw, bh);
}
