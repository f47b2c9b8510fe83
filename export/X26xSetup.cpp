/*
 * Fills in the x264 and x265 settings the MP4 writers share: encoder options as dictionary
 * entries, the colour fields of the encoder context, the stream's codec tag and the muxer's
 * fast-start flag.
 */
#include "export/X26xSetup.h"

namespace {

// The x265 library prints its settings to the terminal unless told otherwise.
constexpr const char* QuietX265 = "log-level=error";

}  // namespace

void SetX26xOptions(AVDictionary** options, TMediaCodec codec, int crf, const char* preset) {
    av_dict_set(options, "preset", preset, 0);
    av_dict_set_int(options, "crf", crf, 0);
    if (codec == TMediaCodec::Hevc) av_dict_set(options, "x265-params", QuietX265, 0);
}

void TagLimitedRange(AVCodecContext& encoder, const TVideoColours& colours) {
    // AVCOL_RANGE_MPEG is FFmpeg's limited range; only the range is fixed here, the rest comes
    // from colours.
    encoder.color_range = AVCOL_RANGE_MPEG;
    encoder.colorspace = colours.Matrix;
    encoder.color_primaries = colours.Primaries;
    encoder.color_trc = colours.Transfer;
}

void TagForApplePlayers(AVCodecParameters& stream, TMediaCodec codec) {
    if (codec == TMediaCodec::Hevc) stream.codec_tag = MKTAG('h', 'v', 'c', '1');
}

void SetMp4FastStart(AVDictionary** options) { av_dict_set(options, "movflags", "+faststart", 0); }
