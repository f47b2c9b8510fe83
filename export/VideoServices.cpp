/*
 * Finds the FFmpeg video encoders whose output an AVI file can hold, and writes compressed AVI
 * videos with them. TVideoServices lists encoders one per codec kind (InstalledCompressors), finds
 * one by four-character code (LocateCompressor) and keeps settings per encoder name.
 * TCompressedVideo needs its calls in order: CreateFile opens a temporary file beside the output,
 * CreateStream adds the video stream, Prepare opens the encoder and writes the header, WriteFrame
 * (or Convert then Encode) turns each QImage into encoded packets, and Finish flushes, writes the
 * trailer and renames the file over the output, or Discard removes it. Configure is shared by the
 * trial opens and by Prepare, so a listed encoder is opened the same way for real.
 */
#include "VideoServices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include "export/FfmpegPtr.h"
#include "export/FrameConverter.h"
#include "export/OutputFiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace {

// ShortName cuts every display name to this many characters.
constexpr int ShortNameLength = 16;
// The quantiser range offered as the qscale scale and also written to qmin and qmax in Configure.
constexpr int QscaleMin = 1;
constexpr int QscaleMax = 31;

using ff::CodecContextPtr;
using ff::FramePtr;
using ff::PacketPtr;
using FormatContextPtr = ff::OutputPtr;

// An options dictionary for opening an encoder, freed however the opening ends. The encoder
// takes the options it knows out of it; any left over were not taken.
class TOptions {
  public:
    TOptions() = default;
    // av_dict_free accepts a null dictionary, so an options object that was never filled frees
    // nothing.
    ~TOptions() { av_dict_free(&dict_); }
    TOptions(const TOptions&) = delete;
    TOptions& operator=(const TOptions&) = delete;

    // avcodec_open2 replaces the dictionary through this address with one holding only the entries
    // it did not take.
    AVDictionary** Address() { return &dict_; }
    // The names of the options left over, or empty when every one was taken.
    std::string Unused() const {
        std::string names;
        // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and passing the previous
        // entry resumes after it; left entries "crf" and "foo" give "crf, foo".
        const AVDictionaryEntry* e = nullptr;
        while ((e = av_dict_get(dict_, "", e, AV_DICT_IGNORE_SUFFIX)) != nullptr)
            names += (names.empty() ? "" : ", ") + std::string(e->key);
        return names;
    }

  private:
    AVDictionary* dict_ = nullptr;
};

// Opens the encoder with the options, each of which it must take: a misspelt or unknown option
// is an error, not a setting silently ignored.
int OpenEncoder(AVCodecContext* ctx, const AVCodec* codec, TOptions& options,
                std::string* unused = nullptr) {
    // A failed open is returned as it is, with no check of the options.
    const int r = avcodec_open2(ctx, codec, options.Address());
    if (r < 0) return r;
    const std::string left = options.Unused();
    if (left.empty()) return 0;
    if (unused != nullptr) *unused = left;
    // The encoder did open, but a left-over option still makes this a failure for both the trial
    // and the real open.
    return AVERROR_OPTION_NOT_FOUND;
}

// Only the AVI muxer's codec tag table is used from this format.
const AVOutputFormat* AviFormat() { return av_guess_format("avi", nullptr, nullptr); }

// The first character is the lowest byte: the tag 0x44434241 gives "ABCD".
std::string TagText(unsigned tag) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((tag >> (8 * i)) & 0xFF);
    return s;
}

// A tag with any byte outside 0x20 to 0x7E cannot be shown as text, and FirstThatOpens skips its
// encoder.
bool PrintableTag(unsigned tag) {
    for (int i = 0; i < 4; ++i) {
        const unsigned c = (tag >> (8 * i)) & 0xFF;
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

// A code shorter than four characters is padded with spaces: "H26" becomes "H26 ".
unsigned TagFromText(const std::string& code) {
    unsigned tag = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const unsigned char c = i < code.size() ? static_cast<unsigned char>(code[i]) : ' ';
        tag |= static_cast<unsigned>(c) << (8 * i);
    }
    return tag;
}

// Four-character codes compared as the AVI format reads them: letters in either case.
bool SameCode(unsigned a, unsigned b) {
    for (int i = 0; i < 4; ++i) {
        // Bytes that are not letters are compared unchanged.
        const int ca = std::toupper(static_cast<int>((a >> (8 * i)) & 0xFF));
        const int cb = std::toupper(static_cast<int>((b >> (8 * i)) & 0xFF));
        if (ca != cb) return false;
    }
    return true;
}

// Only software video encoders that are not experimental and for which the AVI table holds a tag
// pass.
bool Usable(const AVCodec* codec) {
    if (!av_codec_is_encoder(codec) || codec->type != AVMEDIA_TYPE_VIDEO) return false;
    if (codec->capabilities &
        (AV_CODEC_CAP_HARDWARE | AV_CODEC_CAP_HYBRID | AV_CODEC_CAP_EXPERIMENTAL)) {
        return false;
    }
    // SVT-AV1 does not return from closing an encoder that was opened and given no frame.
    if (std::string_view(codec->name) == "libsvtav1") return false;
    // A zero tag means the AVI table has no entry for this codec kind.
    return av_codec_get_tag(AviFormat()->codec_tag, codec->id) != 0;
}

bool IsX264(const AVCodec* codec) {
    const std::string_view name = codec->name;
    return name == "libx264" || name == "libx264rgb";
}

// Encoders that take a fixed quantiser through global_quality with AV_CODEC_FLAG_QSCALE.
bool UsesQscale(const AVCodec* codec) {
    switch (codec->id) {
        case AV_CODEC_ID_MJPEG:
        case AV_CODEC_ID_MPEG4:
        case AV_CODEC_ID_MPEG1VIDEO:
        case AV_CODEC_ID_MPEG2VIDEO:
        case AV_CODEC_ID_MSMPEG4V2:
        case AV_CODEC_ID_MSMPEG4V3:
        case AV_CODEC_ID_WMV1:
        case AV_CODEC_ID_WMV2:
        case AV_CODEC_ID_FLV1:
        case AV_CODEC_ID_H263P:
        case AV_CODEC_ID_AMV:
            return true;
        default:
            return false;
    }
}

// Known codec kinds get a readable name, others the library's encoder name.
std::string ShortName(const AVCodec* codec) {
    std::string name;
    if (IsX264(codec)) {
        name = "H.264 (x264)";
    } else {
        switch (codec->id) {
            case AV_CODEC_ID_MJPEG:
                name = "Motion JPEG";
                break;
            case AV_CODEC_ID_MPEG4:
                name = "MPEG-4 part 2";
                break;
            case AV_CODEC_ID_FFV1:
                name = "FFV1";
                break;
            case AV_CODEC_ID_HUFFYUV:
                name = "HuffYUV";
                break;
            case AV_CODEC_ID_FFVHUFF:
                name = "HuffYUV (FFmpeg)";
                break;
            case AV_CODEC_ID_UTVIDEO:
                name = "UT Video";
                break;
            default:
                name = codec->name;
                break;
        }
    }
    if (name.size() > ShortNameLength) name.resize(ShortNameLength);
    return name;
}

// The 8-bit pixel formats of each chroma choice, best first.
const std::vector<AVPixelFormat>& ChromaFormats(TChroma chroma) {
    // The YUVJ formats are the full-range forms; Configure marks the range from whichever is
    // chosen.
    static const std::vector<AVPixelFormat> yuv420{AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV420P};
    static const std::vector<AVPixelFormat> yuv422{AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUV422P};
    static const std::vector<AVPixelFormat> yuv444{AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_YUV444P};
    static const std::vector<AVPixelFormat> rgb{
        AV_PIX_FMT_BGR0, AV_PIX_FMT_BGR24, AV_PIX_FMT_RGB24, AV_PIX_FMT_GBRP,
        AV_PIX_FMT_BGRA, AV_PIX_FMT_RGBA,  AV_PIX_FMT_GBRAP, AV_PIX_FMT_RGB32};
    switch (chroma) {
        case TChroma::Yuv420:
            return yuv420;
        case TChroma::Yuv422:
            return yuv422;
        case TChroma::Yuv444:
            return yuv444;
        case TChroma::Rgb:
            break;
    }
    // Rgb breaks out of the switch to reach this return, so every chroma value yields a list.
    return rgb;
}

std::vector<AVPixelFormat> EncoderFormats(const AVCodec* codec) {
    std::vector<AVPixelFormat> formats;
    // pix_fmts ends with AV_PIX_FMT_NONE; an encoder that declares no formats gives an empty list.
    if (codec->pix_fmts) {
        for (const AVPixelFormat* p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p) {
            formats.push_back(*p);
        }
    }
    return formats;
}

AVPixelFormat FormatFor(const AVCodec* codec, TChroma chroma) {
    const auto formats = EncoderFormats(codec);
    // An encoder without a declared list is assumed to take YUV420P.
    if (formats.empty()) return AV_PIX_FMT_YUV420P;
    for (AVPixelFormat wanted : ChromaFormats(chroma)) {
        // Example: an encoder listing only YUV420P with Yuv420 asked for skips YUVJ420P and
        // returns YUV420P.
        if (std::find(formats.begin(), formats.end(), wanted) != formats.end()) return wanted;
    }
    // No format of the chosen kind: the encoder's nearest to the frames' own BGRA.
    return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_BGRA, 0, nullptr);
}

TCompressorCaps CapsOf(const AVCodec* codec) {
    TCompressorCaps caps;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec->id);
    // Without a descriptor the properties are 0: not lossless, with key frame interval and
    // bitrate, no reordering.
    const int props = descriptor ? descriptor->props : 0;
    caps.Lossless = (props & AV_CODEC_PROP_LOSSLESS) && !(props & AV_CODEC_PROP_LOSSY);
    caps.HasKeyFrameInterval = !(props & AV_CODEC_PROP_INTRA_ONLY);
    caps.CanReorder = (props & AV_CODEC_PROP_REORDER) && !(props & AV_CODEC_PROP_INTRA_ONLY);
    caps.HasBitrate = !caps.Lossless;
    if (IsX264(codec)) {
        caps.HasQualityScale = true;
        // CRF 0 is mathematically lossless; about 18 looks the same as the source.
        caps.Scale = {"CRF", 0, 51, true, 18};
        caps.Presets = {"ultrafast", "superfast", "veryfast", "faster",  "fast",
                        "medium",    "slow",      "slower",   "veryslow"};
        caps.DefaultPreset = "medium";
    } else if (UsesQscale(codec)) {
        caps.HasQualityScale = true;
        // Quantiser 1 is the finest; 2 is the usual visually lossless setting.
        caps.Scale = {"qscale", QscaleMin, QscaleMax, true, 2};
    }
    const auto formats = EncoderFormats(codec);
    // A chroma is offered when the encoder takes at least one of its formats; the break keeps each
    // chroma to one entry, in the order 4:2:0, 4:2:2, 4:4:4, RGB.
    for (TChroma chroma : {TChroma::Yuv420, TChroma::Yuv422, TChroma::Yuv444, TChroma::Rgb}) {
        for (AVPixelFormat f : ChromaFormats(chroma)) {
            if (std::find(formats.begin(), formats.end(), f) != formats.end()) {
                caps.Chromas.push_back(chroma);
                break;
            }
        }
    }
    return caps;
}

// Sets up an encoder context for the settings. The writer's Quality reaches the encoder through
// the compressor's scale (MapQuality); lossless encoders and those without a known scale keep
// their own defaults.
void Configure(AVCodecContext* ctx, AVDictionary** options, const AVCodec* codec,
               const TCompressorCaps& caps, const TCompressorSettings& settings, int width,
               int height, int frameTime, int quality, bool threads) {
    ctx->width = width;
    ctx->height = height;
    // One tick of the time base is one frame: frameTime 40 gives a 40/1000 s tick and a frame rate
    // of 1000/40 = 25.
    ctx->time_base = {frameTime, 1000};
    ctx->framerate = {1000, frameTime};
    ctx->sample_aspect_ratio = {1, 1};
    ctx->pix_fmt = FormatFor(codec, settings.Chroma);
    const auto* desc = av_pix_fmt_desc_get(ctx->pix_fmt);
    if (desc && !(desc->flags & AV_PIX_FMT_FLAG_RGB)) {
        ctx->colorspace = AVCOL_SPC_BT470BG;  // swscale's default matrix (BT.601)
        ctx->color_range = IsFullRangeYuv(ctx->pix_fmt) ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    }
    // The default key frame interval is one second of frames: 40 ms gives 25; 3000 ms gives 0.33,
    // rounded to 0 and raised to 1.
    const int perSecond = std::max(1, static_cast<int>(std::lround(1000.0 / frameTime)));
    ctx->gop_size = settings.KeyFrameInterval > 0 ? settings.KeyFrameInterval : perSecond;
    // An AVI stores no presentation times: frames must be stored in the order they are shown, or
    // readers guess the frame rate and the first frame's time wrongly. No B-frames.
    ctx->max_b_frames = 0;
    // Trial opens pass threads as false and keep one thread.
    if (threads && (codec->capabilities & (AV_CODEC_CAP_FRAME_THREADS | AV_CODEC_CAP_SLICE_THREADS |
                                           AV_CODEC_CAP_OTHER_THREADS))) {
        ctx->thread_count = 0;  // as many as FFmpeg finds useful
    } else {
        ctx->thread_count = 1;
    }

    // Bitrate is used only by lossy encoders in AverageBitrate mode; otherwise the quality scale
    // applies; with neither, the encoder's defaults stay. A BitrateKbps of 0 or less becomes 1000
    // bit/s.
    if (!caps.Lossless && settings.RateControl == TRateControl::AverageBitrate && caps.HasBitrate) {
        ctx->bit_rate = static_cast<int64_t>(std::max(1, settings.BitrateKbps)) * 1000;
    } else if (caps.HasQualityScale) {
        // ConstantQuality takes the user's value clamped to the scale; other modes map the
        // writer's quality, for qscale 5000 giving lround(31 + (2 − 31) × 0.5) = 17.
        const int value = settings.RateControl == TRateControl::ConstantQuality
                              ? std::clamp(settings.QualityValue, caps.Scale.Min, caps.Scale.Max)
                              : MapQuality(quality, caps.Scale);
        if (IsX264(codec)) {
            // x264 reads its CRF from the "crf" option and not from global_quality.
            av_dict_set_int(options, "crf", value, 0);
        } else {
            ctx->flags |= AV_CODEC_FLAG_QSCALE;
            // global_quality is in lambda units; FF_QP2LAMBDA converts the quantiser to them.
            ctx->global_quality = FF_QP2LAMBDA * value;
            ctx->qmin = QscaleMin;  // let quantiser 1 through when asked for
            ctx->qmax = QscaleMax;
        }
    }
    if (!caps.Presets.empty()) {
        // Only x264 gets presets from CapsOf; an empty Preset takes its "medium".
        const std::string& preset = settings.Preset.empty() ? caps.DefaultPreset : settings.Preset;
        av_dict_set(options, "preset", preset.c_str(), 0);
    }
}

// Opens the encoder for a trial (one thread) at the frame size and frame time of the videos it
// is to write, and answers its four-character code, or 0.
unsigned TryOpen(const AVCodec* codec, int width, int height, int frameTime) {
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) return 0;
    const TCompressorCaps caps = CapsOf(codec);
    TOptions options;
    // The trial uses default settings and quality 10000, so the visually lossless value, on one
    // thread.
    Configure(ctx.get(), options.Address(), codec, caps, TVideoServices::DefaultSettings(caps),
              width, height, frameTime, 10000, false);
    // An encoder that fails or leaves an option unused does not open, answering 0.
    if (OpenEncoder(ctx.get(), codec, options) < 0) return 0;
    // The tag the encoder set on its context wins over the AVI table's tag for the codec kind.
    return ctx->codec_tag ? ctx->codec_tag : av_codec_get_tag(AviFormat()->codec_tag, codec->id);
}

// The encoders of one kind, the library's preferred one first.
std::vector<const AVCodec*> Candidates(AVCodecID id) {
    std::vector<const AVCodec*> list;
    // The preferred encoder is skipped in the iteration below so it is not listed twice; when it
    // is unusable, only the others are tried.
    const AVCodec* preferred = avcodec_find_encoder(id);
    if (preferred && Usable(preferred)) list.push_back(preferred);
    void* it = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&it)) {
        if (codec->id == id && codec != preferred && Usable(codec)) list.push_back(codec);
    }
    return list;
}

// Returns the first candidate that opens with a printable tag, with its caps; candidates that fail
// are passed over.
std::optional<TCompressorInfo> FirstThatOpens(AVCodecID id, int width, int height, int frameTime) {
    for (const AVCodec* codec : Candidates(id)) {
        const unsigned tag = TryOpen(codec, width, height, frameTime);
        if (tag == 0 || !PrintableTag(tag)) continue;
        return TCompressorInfo{TagText(tag), ShortName(codec), codec->name, CapsOf(codec)};
    }
    return std::nullopt;
}

}  // namespace

const char* ChromaName(TChroma chroma) {
    switch (chroma) {
        case TChroma::Yuv420:
            return "4:2:0";
        case TChroma::Yuv422:
            return "4:2:2";
        case TChroma::Yuv444:
            return "4:4:4";
        case TChroma::Rgb:
            break;
    }
    return "RGB";
}

// Linear from the scale's worst value at quality 0 to its visually lossless value at 10000; for
// CRF (51 worst, 18 best) 5000 gives 34.5, rounded away from zero to 35.
int MapQuality(int quality, const TQualityScale& scale) {
    const int q = std::clamp(quality, 0, 10000);
    const int worst = scale.LowerIsBetter ? scale.Max : scale.Min;
    const double value = worst + (scale.VisuallyLossless - worst) * (q / 10000.0);
    return static_cast<int>(std::lround(value));
}

std::string FfmpegErrorText(int error) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    // A code av_strerror does not know is written as "error" and its number.
    if (av_strerror(error, buffer, sizeof buffer) < 0) {
        std::snprintf(buffer, sizeof buffer, "error %d", error);
    }
    return buffer;
}

std::vector<TCompressorInfo> TVideoServices::InstalledCompressors(int width, int height,
                                                                  int frameTime) const {
    std::vector<TCompressorInfo> list;
    std::set<AVCodecID> seen;
    std::set<std::string> codes;
    void* it = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&it)) {
        // The codec kind is marked seen before it is tried, so a kind whose encoders all fail is
        // not tried again.
        if (!Usable(codec) || !seen.insert(codec->id).second) continue;
        auto info = FirstThatOpens(codec->id, width, height, frameTime);
        // Two kinds that open under the same code are listed once, the first found.
        if (info && codes.insert(info->Code).second) list.push_back(std::move(*info));
    }
    return list;
}

std::optional<TCompressorInfo> TVideoServices::LocateCompressor(const std::string& code, int width,
                                                                int height, int frameTime) const {
    // An empty code, or one longer than four characters, is refused without a search.
    if (code.empty() || code.size() > 4) return std::nullopt;
    // The kind the AVI format reads under this code first, then every other kind stored under it
    // (the list shows "H263" for H.263+, which opens at sizes plain H.263 refuses).
    const unsigned tag = TagFromText(code);
    std::vector<AVCodecID> ids;
    const AVCodecID first = av_codec_get_id(AviFormat()->codec_tag, tag);
    if (first != AV_CODEC_ID_NONE) ids.push_back(first);
    void* it = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&it)) {
        // Each codec kind appears once in ids; the one read first for the code keeps first place.
        if (!Usable(codec) || std::find(ids.begin(), ids.end(), codec->id) != ids.end()) continue;
        if (SameCode(av_codec_get_tag(AviFormat()->codec_tag, codec->id), tag))
            ids.push_back(codec->id);
    }
    // The first kind with an encoder that opens wins.
    for (const AVCodecID id : ids) {
        if (auto info = FirstThatOpens(id, width, height, frameTime)) return info;
    }
    return std::nullopt;
}

TCompressorSettings TVideoServices::DefaultSettings(const TCompressorCaps& caps) {
    TCompressorSettings s;
    // QualityValue starts at the scale's visually lossless value; encoders without a scale get 0.
    s.QualityValue = caps.HasQualityScale ? caps.Scale.VisuallyLossless : 0;
    s.Preset = caps.DefaultPreset;
    // Lossless encoders keep the frames' own RGB; lossy ones default to the 4:2:0 that every
    // player decodes.
    const auto has = [&](TChroma c) {
        return std::find(caps.Chromas.begin(), caps.Chromas.end(), c) != caps.Chromas.end();
    };
    if (caps.Lossless && has(TChroma::Rgb)) {
        s.Chroma = TChroma::Rgb;
    } else if (has(TChroma::Yuv420)) {
        s.Chroma = TChroma::Yuv420;
    } else if (!caps.Chromas.empty()) {
        // With neither RGB for lossless nor 4:2:0 offered, the first chroma listed; with none
        // listed, the settings' own default chroma stays.
        s.Chroma = caps.Chromas.front();
    }
    return s;
}

TCompressorSettings TVideoServices::Settings(const TCompressorInfo& info) const {
    const auto it = kept_.find(info.EncoderName);
    // Settings kept for this encoder name, else the defaults of its caps; KeepSettings overwrites
    // per name.
    return it != kept_.end() ? it->second : DefaultSettings(info.Caps);
}

void TVideoServices::KeepSettings(const TCompressorInfo& info,
                                  const TCompressorSettings& settings) {
    kept_[info.EncoderName] = settings;
}

// Everything one file needs; resetting state_ frees it, and HeaderWritten tells Finish a trailer
// is due.
struct TCompressedVideo::TState {
    FormatContextPtr Format;
    AVStream* Stream = nullptr;  // owned by Format
    CodecContextPtr Codec;
    std::unique_ptr<TFrameConverter> Converter;
    // The converted pictures: the encoder keeps a reference to those it still works on (frame
    // threads), and the others are converted into again rather than allocated for every frame.
    std::vector<FramePtr> Pictures;
    PacketPtr Packet;
    bool HeaderWritten = false;
};

void QuietFfmpegLog() {
    // Once, before any other use: the level is the library's global, read by every thread.
    static const bool set = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)set;
}

// Both constructors silence the log before this object makes any library call.
TVideoServices::TVideoServices() { QuietFfmpegLog(); }

TCompressedVideo::TCompressedVideo() { QuietFfmpegLog(); }

// An open file is completed through Finish rather than left unclosed.
TCompressedVideo::~TCompressedVideo() {
    if (state_) Finish();
}

bool TCompressedVideo::Open() const { return state_ != nullptr; }

bool TCompressedVideo::Prepared() const { return state_ && state_->HeaderWritten; }

int TCompressedVideo::CreateFile(const std::string& fileName) {
    // Any earlier state is dropped and the counters cleared before the new file is set up.
    state_.reset();
    fileName_ = fileName;
    framesConverted_ = 0;
    framesWritten_ = 0;
    broken_ = false;
    auto state = std::make_unique<TState>();
    AVFormatContext* raw = nullptr;
    // The AVI muxer is named outright, so the file name's extension does not choose the format.
    int r = avformat_alloc_output_context2(&raw, AviFormat(), nullptr, fileName.c_str());
    if (r < 0) return r;
    state->Format.reset(raw);
    // Written beside the output and renamed over it by Finish, so a video that fails leaves an
    // earlier file of that name as it was.
    writePath_ = CreateTemporaryBeside(fileName);
    // An empty name means no temporary file; the failure is reported from errno.
    if (writePath_.empty()) return AVERROR(errno);
    // The "file:" protocol keeps a name with a colon from being read as another protocol.
    r = avio_open(&state->Format->pb, ("file:" + writePath_).c_str(), AVIO_FLAG_WRITE);
    if (r < 0) {
        // The temporary is removed when it cannot be opened; the local state frees the format
        // context.
        RemoveTemporary(writePath_);
        return r;
    }
    // state_ is set only on success, so Open() stays false after any failure here.
    state_ = std::move(state);
    return 0;
}

bool TCompressedVideo::CreateStream() {
    if (!state_) return false;
    // The stream belongs to the format context; Prepare refuses to run without it.
    state_->Stream = avformat_new_stream(state_->Format.get(), nullptr);
    return state_->Stream != nullptr;
}

// The encoder is opened before its parameters are copied to the stream, and the header is written
// before the converter is made; the failure kind says which of these steps failed.
TPrepareResult TCompressedVideo::Prepare(const TCompressorInfo& info,
                                         const TCompressorSettings& settings, int width, int height,
                                         int frameTime, int quality) {
    if (!state_ || !state_->Stream) return {TPrepareFailure::Encoder, AVERROR(EINVAL)};
    TState& s = *state_;
    const AVCodec* codec = avcodec_find_encoder_by_name(info.EncoderName.c_str());
    if (!codec) return {TPrepareFailure::Encoder, AVERROR_ENCODER_NOT_FOUND};
    s.Codec.reset(avcodec_alloc_context3(codec));
    if (!s.Codec) return {TPrepareFailure::Encoder, AVERROR(ENOMEM)};
    TOptions options;
    Configure(s.Codec.get(), options.Address(), codec, info.Caps, settings, width, height,
              frameTime, quality, true);
    // A muxer asking for global headers gets the encoder's extradata in the stream header rather
    // than in each key frame.
    if (s.Format->oformat->flags & AVFMT_GLOBALHEADER) {
        s.Codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    std::string unused;
    int r = OpenEncoder(s.Codec.get(), codec, options, &unused);
    if (r < 0) return {TPrepareFailure::Encoder, r, unused};

    r = avcodec_parameters_from_context(s.Stream->codecpar, s.Codec.get());
    if (r < 0) return {TPrepareFailure::Header, r};
    // The muxer may change the stream time base while writing the header, which is why Drain
    // rescales every packet.
    s.Stream->time_base = s.Codec->time_base;
    s.Stream->avg_frame_rate = {1000, frameTime};
    r = avformat_write_header(s.Format.get(), nullptr);
    if (r < 0) return {TPrepareFailure::Header, r};
    s.HeaderWritten = true;

    s.Converter = TFrameConverter::Create(width, height, s.Codec->pix_fmt);
    if (!s.Converter) return {TPrepareFailure::Converter, AVERROR(EINVAL)};
    s.Packet.reset(av_packet_alloc());
    if (!s.Packet) return {TPrepareFailure::Converter, AVERROR(ENOMEM)};
    // One picture is made ready so the first Convert reuses it.
    r = AddPicture(s);
    if (r < 0) return {TPrepareFailure::Converter, r};
    return {};
}

int TCompressedVideo::AddPicture(TState& s) {
    FramePtr picture(av_frame_alloc());
    if (!picture) return AVERROR(ENOMEM);
    picture->format = s.Codec->pix_fmt;
    picture->width = s.Codec->width;
    picture->height = s.Codec->height;
    picture->color_range = s.Codec->color_range;
    picture->colorspace = s.Codec->colorspace;
    // Align 0 lets the library choose the buffer alignment for the current CPU.
    const int r = av_frame_get_buffer(picture.get(), 0);
    if (r < 0) return r;
    s.Pictures.push_back(std::move(picture));
    return 0;
}

// Moves every packet the encoder has ready into the file; while flushing, only the end of stream
// stops the loop.
int TCompressedVideo::Drain(bool flushing) {
    TState& s = *state_;
    for (;;) {
        int r = avcodec_receive_packet(s.Codec.get(), s.Packet.get());
        if (r == AVERROR(EAGAIN) && !flushing) return 0;
        if (r == AVERROR_EOF) return 0;
        if (r < 0) return r;
        av_packet_rescale_ts(s.Packet.get(), s.Codec->time_base, s.Stream->time_base);
        s.Packet->stream_index = s.Stream->index;
        r = av_interleaved_write_frame(s.Format.get(), s.Packet.get());
        av_packet_unref(s.Packet.get());
        // A failed disk write shows in the I/O context's error, which is checked so it is not
        // missed.
        if (r >= 0 && s.Format->pb && s.Format->pb->error < 0) r = s.Format->pb->error;
        if (r < 0) {
            // broken_ marks only failures to write packets, not encoder errors.
            broken_ = true;
            return r;
        }
    }
}

int TCompressedVideo::WriteFrame(const QImage& frame) {
    FramePtr picture;
    const int r = Convert(frame, picture);
    return r < 0 ? r : Encode(picture);
}

int TCompressedVideo::Convert(const QImage& frame, FramePtr& picture) {
    if (!Prepared() || state_->Pictures.empty()) return AVERROR(EINVAL);
    TState& s = *state_;
    if (frame.width() != s.Codec->width || frame.height() != s.Codec->height) {
        return AVERROR(EINVAL);
    }
    // A picture the encoder no longer holds, else a new one.
    auto free = std::find_if(s.Pictures.begin(), s.Pictures.end(),
                             [](const FramePtr& p) { return av_frame_is_writable(p.get()); });
    if (free == s.Pictures.end()) {
        const int r = AddPicture(s);
        if (r < 0) return r;
        free = s.Pictures.end() - 1;
    }
    AVFrame* target = free->get();
    int r = s.Converter->Convert(frame, target);
    if (r < 0) return r;
    // pts counts frames, one tick each in the codec's time base.
    target->pts = framesConverted_;
    // The clone gives the encoder its own reference, keeping the target unwritable until the
    // encoder lets go of it.
    picture.reset(av_frame_clone(target));
    if (!picture) return AVERROR(ENOMEM);
    ++framesConverted_;
    return 0;
}

int TCompressedVideo::Encode(const FramePtr& picture) {
    if (!Prepared() || !picture) return AVERROR(EINVAL);
    int r = avcodec_send_frame(state_->Codec.get(), picture.get());
    if (r < 0) return r;
    r = Drain(false);
    if (r < 0) return r;
    // framesWritten_ counts frames the encoder took, not packets in the file.
    ++framesWritten_;
    return 0;
}

int TCompressedVideo::Finish(bool putInPlace) {
    if (!state_) return 0;
    int result = 0;
    TState& s = *state_;
    // With a header, the encoder is flushed and the trailer written even when flushing failed; the
    // first error is kept as the result.
    if (s.HeaderWritten) {
        if (s.Codec && s.Packet) {
            result = avcodec_send_frame(s.Codec.get(), nullptr);
            if (result >= 0) result = Drain(true);
        }
        const int trailer = av_write_trailer(s.Format.get());
        if (result >= 0) result = trailer;
    }
    if (s.Format->pb) {
        // The I/O context's error is read before avio_closep frees it.
        const int error = s.Format->pb->error;
        const int closed = avio_closep(&s.Format->pb);
        if (result >= 0) result = error < 0 ? error : closed;
    }
    // A file whose header was never written ends as a failure, so its temporary is removed.
    if (!s.HeaderWritten && result >= 0) result = AVERROR(EINVAL);
    state_.reset();
    if (result >= 0 && putInPlace) {
        std::string error;
        if (!PutInPlace(writePath_, fileName_, error)) result = AVERROR(errno);
    }
    // On success without putInPlace, the completed file stays under the temporary name.
    if (result < 0) RemoveTemporary(writePath_);
    return result < 0 ? result : 0;
}

void TCompressedVideo::Discard() {
    if (!state_) return;
    // The file is closed without flushing the encoder or writing a trailer, then deleted.
    if (state_->Format->pb) avio_closep(&state_->Format->pb);
    state_.reset();
    RemoveTemporary(writePath_);
}
