#pragma once

#include <functional>
#include <string>
#include <vector>

// What a compressor's configuration dialog offers and what it keeps. Plain values: the dialog
// (in the application) edits a TCompressorSettings within the limits of a TCompressorCaps.

enum class TRateControl {
    FollowQuality,    // the writer's Quality, mapped to the encoder's own scale
    ConstantQuality,  // a fixed value on the encoder's own scale
    AverageBitrate,   // a target bit rate
};

enum class TChroma {
    Yuv420,  // 4:2:0: colour at half resolution both ways; thin coloured lines lose colour
    Yuv422,
    Yuv444,  // full colour resolution
    Rgb,     // the frame's own RGB (lossless encoders)
};

const char* ChromaName(TChroma chroma);

// The encoder's own quality scale, where it has one.
struct TQualityScale {
    std::string Name;  // e.g. "qscale" or "CRF"
    int Min = 0;
    int Max = 0;
    bool LowerIsBetter = true;
    int VisuallyLossless = 0;  // the value that Quality 10000 maps to
};

struct TCompressorCaps {
    bool Lossless = false;         // no rate control at all
    bool HasQualityScale = false;  // ConstantQuality and FollowQuality use Scale
    TQualityScale Scale;
    bool HasBitrate = false;           // AverageBitrate is offered
    std::vector<std::string> Presets;  // empty when the encoder has none
    std::string DefaultPreset;
    bool HasKeyFrameInterval = false;  // false for encoders whose every frame is a key frame
    // The encoder could store frames out of the order they are shown (B-frames); it never does in
    // an AVI, which keeps no presentation times.
    bool CanReorder = false;
    std::vector<TChroma> Chromas;  // the choices; one entry means no choice
};

struct TCompressorSettings {
    TRateControl RateControl = TRateControl::FollowQuality;
    int QualityValue = 0;      // on the encoder's scale, for ConstantQuality
    int BitrateKbps = 8000;    // for AverageBitrate
    std::string Preset;        // empty: the encoder's default
    int KeyFrameInterval = 0;  // frames; 0: one key frame per second of video
    TChroma Chroma = TChroma::Yuv420;
};

// One installed compressor as the list shows it.
struct TCompressorInfo {
    std::string Code;         // four characters
    std::string Name;         // short name, at most 16 characters
    std::string EncoderName;  // libavcodec's name of the encoder that does the work
    TCompressorCaps Caps;
};

// The application's dialog: edits the settings in place and answers whether they were accepted.
using TCompressorConfigure = std::function<bool(const TCompressorInfo&, TCompressorSettings&)>;

// The writer's Quality 0..10000 on an encoder's own scale: a straight line from the scale's
// worst end (Quality 0) to its visually lossless value (Quality 10000), rounded to the nearest.
int MapQuality(int quality, const TQualityScale& scale);
