#pragma once

#include "export/MediaWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/pixfmt.h>
}

// The x264 and x265 set-up that the MP4 writers share (the overlay export's and the camera
// composite's): the preset and constant quality, x265 kept quiet, the colour tags, the tag Apple's
// players need and the index at the front of the file. Said once here, so that the two files
// cannot drift apart.

// x264's and x265's own default preset: the MP4 files use it unless told otherwise.
inline constexpr const char* X26xPreset = "medium";

// The encoder options for avcodec_open2 of an H.264 or HEVC encoder: the preset and the constant
// quality `crf` (as CrfForQuality gives it); x265 prints only its errors.
void SetX26xOptions(AVDictionary** options, TMediaCodec codec, int crf,
                    const char* preset = X26xPreset);

// What the pictures' colours are, as the file tags them.
struct TVideoColours {
    AVColorSpace Matrix = AVCOL_SPC_BT709;
    AVColorPrimaries Primaries = AVCOL_PRI_BT709;
    AVColorTransferCharacteristic Transfer = AVCOL_TRC_BT709;
};
// Drawn pictures converted from RGB: BT.709 throughout.
inline constexpr TVideoColours Bt709Colours{};

// Tags the encoder's pictures as limited-range YUV of these colours.
void TagLimitedRange(AVCodecContext& encoder, const TVideoColours& colours);

// After avcodec_parameters_from_context: HEVC under the tag Apple's players open ("hvc1"; others
// play either). Other codecs keep theirs.
void TagForApplePlayers(AVCodecParameters& stream, TMediaCodec codec);

// The MP4 muxer's option that moves the index to the front, so that a player starts at once.
void SetMp4FastStart(AVDictionary** options);
