#pragma once

#include <QImage>
#include <memory>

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
    const TModel& Model() const { return *model_; }

  private:
    std::unique_ptr<TModel> model_;
    std::unique_ptr<TCanvas> canvas_;
    QImage overlay_;
    int width_ = 0, height_ = 0;
    int backgroundAlpha_ = 0;
};

// Lays a premultiplied ARGB overlay into a box of 8-bit 4:2:0 limited-range pictures. The overlay
// is scaled once per SetOverlay into the box and converted with the pictures' colour matrix; each
// Blend then mixes it into a picture.
class TOverlayBlender {
  public:
    TOverlayBlender(const TPipBox& box, AVColorSpace colorSpace);
    ~TOverlayBlender();

    const TPipBox& Box() const { return box_; }
    bool SetOverlay(const QImage& premultiplied);
    // picture: writable AV_PIX_FMT_YUV420P holding the box.
    void Blend(AVFrame& picture) const;

  private:
    TPipBox box_;
    AVColorSpace colorSpace_;
    ff::SwsPtr scaler_;
    ff::FramePtr boxed_;  // YUVA 4:2:0 at the box size, colour premultiplied by alpha
    std::vector<std::uint8_t> chromaAlpha_;
};
