#pragma once

#include <QImage>
#include <memory>
#include <vector>

#include "composite/CameraReader.h"
#include "composite/Layout.h"
#include "export/FfmpegPtr.h"
#include "render/Canvas.h"
#include "rundata/Model.h"

// The overlay as the compositor lays it over a picture: the export frame for a run time, drawn on
// the export's own canvas (kept from frame to frame, as an export keeps its bitmap), its
// background given the layout's opacity (white) or left transparent; everything drawn stays
// opaque. Works on its own copy of the runs and the view, so it may run on any thread.
class TOverlayFrames {
  public:
    TOverlayFrames(const TModel& model, const TPipLayout& layout);
    ~TOverlayFrames();

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The overlay at `runTime`, premultiplied ARGB (QImage::Format_ARGB32_Premultiplied).
    const QImage& At(long double runTime);
    // The same with the runs of slots 1 and up each at a time of its own, slotTimes[slot] (its
    // marker and its speed): runs lined up by place rather than by time. Slot 0, the view and
    // the clock stay at `runTime`.
    const QImage& At(long double runTime, const std::vector<long double>& slotTimes);
    const TModel& Model() const { return *model_; }

  private:
    std::unique_ptr<TModel> model_;
    std::unique_ptr<TCanvas> canvas_;
    QImage overlay_;
    int width_ = 0, height_ = 0;
    int backgroundAlpha_ = 0;
};

// Lays a premultiplied ARGB overlay into a box of the camera's pictures (4:2:0 limited range, 8
// or 10 bits, as TCameraReader gives them). The overlay's colours (sRGB, BT.709) are converted
// into the camera's: its matrix, and for BT.2020 or HLG/PQ cameras its primaries and transfer.
// The overlay is scaled into the box (libswscale) where it changed since the last SetOverlay, and
// Blend mixes it in only in the tiles where it has pixels: a full-picture overlay is mostly
// transparent, and from one picture to the next only its markers, bars and texts move.
class TOverlayBlender {
  public:
    TOverlayBlender(const TPipBox& box, const TCameraInfo& camera);
    ~TOverlayBlender();

    const TPipBox& Box() const { return box_; }
    bool SetOverlay(const QImage& premultiplied);
    // picture: writable, of the camera info's PictureFormat, holding the box.
    void Blend(AVFrame& picture) const;

  private:
    bool Rescale(int firstRow, int endRow);
    void ConvertRows(const QImage& premultiplied, int firstRow, int endRow);
    template <typename TSample>
    void BlendInto(AVFrame& picture, int bx, int by, int bw, int bh) const;

    TPipBox box_;
    AVColorSpace colorSpace_;
    bool tenBit_ = false;
    bool convertColours_ = false;  // the camera is not BT.709/sRGB: colours go through the tables
    bool wideGamut_ = false;       // BT.2020 primaries
    std::vector<std::uint16_t> toLinear_;   // 8-bit sRGB value to linear light, 0..LinearOne
    std::vector<std::uint8_t> fromLinear_;  // linear light (a step of LinearOne / its size) to
                                            // the camera's transfer, 8 bits
    QImage source_;                         // the last overlay, as given
    QImage converted_;  // the same in the camera's primaries and transfer (when converting)
    ff::SwsPtr scaler_;
    ff::FramePtr boxed_;  // YUVA 4:2:0 at the box size, colour premultiplied by alpha
    std::vector<std::uint8_t> chromaAlpha_;
    std::vector<std::uint8_t> tiles_;  // per band of rows and tile of columns: any pixel at all
    int tileColumns_ = 0;
};
