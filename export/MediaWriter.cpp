/*
 * Writes export frames into MP4, MOV or WebM files through FFmpeg, with encoder, pixel format and
 * container taken from one fixed codec table. Open checks the extension against the codec, creates
 * a temporary file beside the target, sets up the muxer and either a libavcodec encoder with its
 * scaler or TQtRleEncoder, writes the header and starts the frame queue. Write pushes frames to
 * that queue, which calls EncodeFrame for each one; Finish empties the queue, flushes the encoder,
 * writes the trailer and puts the temporary file in place. Failures after the temporary file
 * exists go through Fail, which discards it before throwing.
 */
#include "export/MediaWriter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "export/FfmpegPtr.h"
#include "export/OutputFiles.h"
#include "export/QtRleEncoder.h"
#include "export/VideoServices.h"
#include "export/X26xSetup.h"
#include "rundata/SystemFiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// One row per codec; InfoOf takes the first row whose Codec matches. CrfAtTop and CrfAtBottom stay
// -1 for codecs without a constant-quality setting, and CrfForQuality then returns -1.
struct TCodecInfo {
    TMediaCodec Codec;
    const char* Name;     // on the command line
    const char* Encoder;  // libavcodec's encoder, or none where the writer has its own
    TMediaContainer Container;
    AVPixelFormat PixelFormat;
    bool Transparent;
    bool Yuv;           // BT.709 YUV (else RGB)
    int CrfAtTop = -1;  // constant-quality values at quality 10000 and 0
    int CrfAtBottom = -1;
};

// The row order is also the order CodecNamesFor lists names in, so .mov gives "qtrle|prores|png".
constexpr TCodecInfo Codecs[] = {
    {TMediaCodec::H264, "h264", "libx264", TMediaContainer::Mp4, AV_PIX_FMT_YUV420P, false, true,
     18, 28},
    {TMediaCodec::Hevc, "hevc", "libx265", TMediaContainer::Mp4, AV_PIX_FMT_YUV420P, false, true,
     20, 30},
    // QuickTime Animation is encoded by TQtRleEncoder, not by libavcodec.
    {TMediaCodec::QtRle, "qtrle", nullptr, TMediaContainer::Mov, AV_PIX_FMT_ARGB, true, false},
    {TMediaCodec::ProRes, "prores", "prores_ks", TMediaContainer::Mov, AV_PIX_FMT_YUVA444P10LE,
     true, true},
    {TMediaCodec::Png, "png", "png", TMediaContainer::Mov, AV_PIX_FMT_RGBA, true, false},
    {TMediaCodec::Vp9, "vp9", "libvpx-vp9", TMediaContainer::Webm, AV_PIX_FMT_YUVA420P, true, true,
     15, 40},
};

// A value missing from the table falls back to the H.264 row instead of failing.
const TCodecInfo& InfoOf(TMediaCodec codec) {
    for (const TCodecInfo& info : Codecs)
        if (info.Codec == codec) return info;
    return Codecs[0];
}

// The WebM case breaks out to the shared return, so every enumerator yields a muxer name.
const char* MuxerOf(TMediaContainer container) {
    switch (container) {
        case TMediaContainer::Mp4:
            return "mp4";
        case TMediaContainer::Mov:
            return "mov";
        case TMediaContainer::Webm:
            break;
    }
    return "webm";
}

// These formats store chroma at half size in both directions, so Open rounds odd sizes down to
// even: 1921 x 1081 is encoded as 1920 x 1080.
bool HalfChroma(AVPixelFormat f) { return f == AV_PIX_FMT_YUV420P || f == AV_PIX_FMT_YUVA420P; }

// Passing each byte as unsigned char keeps tolower defined for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

constexpr const char* Vp9Speed = "4";  // libvpx: a usable speed for long overlays
constexpr const char* ProResProfile4444 = "4444";

// swscale's coefficient tables count from 1 where the colour spaces count from 0 for BT.709.
const int* Bt709() { return sws_getCoefficients(SWS_CS_ITU709); }

}  // namespace

// Only the extension decides, in any letter case: "Clip.MP4" is MP4, while ".avi" and names
// without an extension give nothing.
std::optional<TMediaContainer> MediaContainerFor(const std::string& fileName) {
    const std::string extension = Lower(std::filesystem::path(fileName).extension().string());
    if (extension == ".mp4") return TMediaContainer::Mp4;
    if (extension == ".mov") return TMediaContainer::Mov;
    if (extension == ".webm") return TMediaContainer::Webm;
    return std::nullopt;
}

std::string UnknownFormatMessage(const std::string& fileName) {
    return fileName +
           ": the video format follows the file's extension: .avi (the compressor list), .mp4 "
           "(H.264 or HEVC), .mov (transparent: QuickTime Animation, ProRes 4444 or PNG) or .webm "
           "(transparent VP9)";
}

// Each container's first row in Codecs, so the default always passes CodecFits for that container.
TMediaCodec DefaultCodecFor(TMediaContainer container) {
    switch (container) {
        case TMediaContainer::Mp4:
            return TMediaCodec::H264;
        case TMediaContainer::Mov:
            return TMediaCodec::QtRle;
        case TMediaContainer::Webm:
            break;
    }
    return TMediaCodec::Vp9;
}

bool CodecFits(TMediaCodec codec, TMediaContainer container) {
    return InfoOf(codec).Container == container;
}

bool IsTransparentCodec(TMediaCodec codec) { return InfoOf(codec).Transparent; }

// Case-insensitive, so "HEVC" finds the hevc row.
std::optional<TMediaCodec> MediaCodecByName(const std::string& name) {
    const std::string lower = Lower(name);
    for (const TCodecInfo& info : Codecs)
        if (lower == info.Name) return info.Codec;
    return std::nullopt;
}

const char* MediaCodecName(TMediaCodec codec) { return InfoOf(codec).Name; }

const char* MediaEncoderName(TMediaCodec codec) { return InfoOf(codec).Encoder; }

std::string CodecNamesFor(TMediaContainer container) {
    std::string names;
    for (const TCodecInfo& info : Codecs) {
        if (info.Container != container) continue;
        if (!names.empty()) names += "|";
        names += info.Name;
    }
    return names;
}

int CrfForQuality(TMediaCodec codec, int quality) {
    const TCodecInfo& info = InfoOf(codec);
    if (info.CrfAtTop < 0) return -1;
    const double share = std::clamp(quality, 0, 10000) / 10000.0;
    return static_cast<int>(
        std::lround(info.CrfAtBottom + (info.CrfAtTop - info.CrfAtBottom) * share));
}

// Exists only while a file is open. Members are destroyed in reverse order, so Format, declared
// first, is freed last, after the encoder, scaler, frame and packet; OutputFree closes its file
// first.
struct TMediaWriter::TState {
    ff::OutputPtr Format;
    AVStream* Stream = nullptr;            // owned by Format
    ff::CodecContextPtr Codec;             // libavcodec's encoder, or
    std::unique_ptr<TQtRleEncoder> QtRle;  // our own
    AVRational TimeBase{};                 // of the frames' pts
    ff::SwsPtr Scaler;
    ff::FramePtr Frame;
    ff::PacketPtr Packet;
    int Width = 0;  // of the encoded picture
    int Height = 0;
    // Also each frame's pts, in TimeBase units of one frame.
    std::int64_t Encoded = 0;  // frames sent to the encoder (on the encoding thread)
};

TMediaWriter::TMediaWriter() = default;

// A writer destroyed before Finish removes its temporary file and leaves the target as it was.
TMediaWriter::~TMediaWriter() { Discard(); }

// Discard runs before the throw, so the queue is stopped, state_ is gone and the temporary file is
// removed.
void TMediaWriter::Fail(const std::string& message) {
    Discard();
    throw TMediaWriterError(message);
}

// Any file still open is discarded first. The checks before CreateTemporaryBeside throw directly,
// since nothing has been created that would need removing.
void TMediaWriter::Open(const std::string& fileName, const TMediaSettings& settings) {
    Discard();
    fileName_ = fileName;
    settings_ = settings;
    framesWritten_ = 0;
    const TCodecInfo& info = InfoOf(settings.Codec);
    const auto container = MediaContainerFor(fileName);
    if (!container) throw TMediaWriterError(UnknownFormatMessage(fileName));
    if (!CodecFits(settings.Codec, *container)) {
        throw TMediaWriterError(fileName + ": " + info.Name + " is not written into " +
                                MuxerOf(*container) + " files (" + CodecNamesFor(*container) + ")");
    }
    auto s = std::make_unique<TState>();
    s->Width = HalfChroma(info.PixelFormat) ? settings.Width & ~1 : settings.Width;
    s->Height = HalfChroma(info.PixelFormat) ? settings.Height & ~1 : settings.Height;
    // Checked after the rounding, so a 4:2:0 frame one pixel wide rounds to 0 and is refused.
    if (s->Width < 2 || s->Height < 2) {
        throw TMediaWriterError(fileName + ": a frame of " + std::to_string(settings.Width) +
                                " x " + std::to_string(settings.Height) +
                                " pixels cannot be written");
    }
    if (const std::string refusal = ReplaceRefusal(fileName); !refusal.empty())
        throw TMediaWriterError(refusal);
    // QtRle has no encoder name and gets none here; any named encoder missing from this FFmpeg
    // build is reported by that name.
    const AVCodec* codec = info.Encoder ? avcodec_find_encoder_by_name(info.Encoder) : nullptr;
    if (info.Encoder && !codec) {
        throw TMediaWriterError(std::string("The ") + info.Encoder +
                                " encoder is not installed (FFmpeg's libavcodec)");
    }

    // Written beside the output and renamed over it when complete.
    writePath_ = CreateTemporaryBeside(fileName);
    if (writePath_.empty()) {
        throw TMediaWriterError("Failed to create video file " + fileName + ": " +
                                FfmpegErrorText(AVERROR(errno)));
    }
    // state_ is set before the first Fail, so that Discard finds it and removes the temporary
    // file.
    state_ = std::move(s);
    TState& st = *state_;
    AVFormatContext* raw = nullptr;
    // The "file:" protocol keeps a name with a colon from being read as another protocol; the MP4
    // muxer reopens the file by this name to move the index to the front.
    const std::string url = "file:" + writePath_;
    int r = avformat_alloc_output_context2(&raw, nullptr, MuxerOf(*container), url.c_str());
    if (r < 0) Fail("Failed to create video file " + fileName + ": " + FfmpegErrorText(r));
    st.Format.reset(raw);
    r = avio_open(&st.Format->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) Fail("Failed to create video file " + fileName + ": " + FfmpegErrorText(r));
    st.Stream = avformat_new_stream(st.Format.get(), nullptr);
    if (!st.Stream) Fail("Failed to create the video stream of " + fileName);

    // The QtRle path leaves here with the stream created but no libavcodec context.
    if (!info.Encoder) {
        OpenOwnEncoder();
        return;
    }
    st.Codec.reset(avcodec_alloc_context3(codec));
    if (!st.Codec) Fail("Failed to open the " + std::string(info.Name) + " encoder: out of memory");
    AVCodecContext& c = *st.Codec;
    c.width = st.Width;
    c.height = st.Height;
    // The time base is one frame: at 30000/1001 frames per second it is 1001/30000, so a pts
    // counts frames.
    c.time_base = {settings.Rate.Den, settings.Rate.Num};
    c.framerate = {settings.Rate.Num, settings.Rate.Den};
    c.sample_aspect_ratio = {1, 1};
    c.pix_fmt = info.PixelFormat;
    c.thread_count = 0;  // as many as the encoder finds useful
    if (info.Yuv) TagLimitedRange(c, Bt709Colours);
    // Formats that want codec headers in the stream parameters need this flag set before
    // avcodec_open2.
    if (st.Format->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* opts = nullptr;
    // -1 for QtRle, ProRes and PNG, whose cases below do not use it.
    const int crf = CrfForQuality(settings.Codec, settings.Quality);
    switch (settings.Codec) {
        case TMediaCodec::H264:
        case TMediaCodec::Hevc:
            SetX26xOptions(&opts, settings.Codec, crf);
            break;
        case TMediaCodec::Vp9:
            c.bit_rate = 0;  // constant quality alone
            av_dict_set_int(&opts, "crf", crf, 0);
            av_dict_set(&opts, "deadline", "good", 0);
            av_dict_set(&opts, "cpu-used", Vp9Speed, 0);
            av_dict_set_int(&opts, "row-mt", 1, 0);
            break;
        case TMediaCodec::ProRes:
            av_dict_set(&opts, "profile", ProResProfile4444, 0);
            av_dict_set(&opts, "vendor", "apl0", 0);
            break;
        case TMediaCodec::QtRle:
        case TMediaCodec::Png:
            break;
    }
    // avcodec_open2 leaves only the options it did not take in opts, which are then dropped.
    r = avcodec_open2(st.Codec.get(), codec, &opts);
    av_dict_free(&opts);
    if (r < 0)
        Fail("Failed to open the " + std::string(info.Name) + " encoder: " + FfmpegErrorText(r));

    // Copied from the opened context so the stream carries what the encoder set up when it opened.
    r = avcodec_parameters_from_context(st.Stream->codecpar, st.Codec.get());
    if (r < 0) Fail("Failed to set the video stream format: " + FfmpegErrorText(r));
    TagForApplePlayers(*st.Stream->codecpar, settings.Codec);
    // TimeBase keeps the encoder's frame time base; the muxer may change the stream's while
    // writing the header, and WritePacket rescales between the two.
    st.TimeBase = c.time_base;
    st.Stream->time_base = c.time_base;
    st.Stream->avg_frame_rate = c.framerate;
    // Players and editors pick the track to show by its default flag, which WebM writes as set.
    st.Stream->disposition |= AV_DISPOSITION_DEFAULT;
    // opts is empty again after av_dict_free, so the header gets only the muxer options set here.
    if (*container == TMediaContainer::Mp4) SetMp4FastStart(&opts);
    r = avformat_write_header(st.Format.get(), &opts);
    av_dict_free(&opts);
    if (r < 0) Fail("Failed to write the header of " + fileName + ": " + FfmpegErrorText(r));

    // Same size on both sides: only the pixel format changes, from BGRA to the codec's.
    st.Scaler.reset(sws_getContext(st.Width, st.Height, AV_PIX_FMT_BGRA, st.Width, st.Height,
                                   info.PixelFormat, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr,
                                   nullptr, nullptr));
    if (!st.Scaler) Fail("Failed to set up the pixel conversion for " + std::string(info.Name));
    // Source range 1 (full-range RGB) into target range 0 (limited-range YUV) with BT.709
    // coefficients, matching the encoder's tags, which are also copied onto the frame below.
    if (info.Yuv) {
        sws_setColorspaceDetails(st.Scaler.get(), Bt709(), 1, Bt709(), 0, 0, 1 << 16, 1 << 16);
    }
    st.Frame.reset(av_frame_alloc());
    st.Packet.reset(av_packet_alloc());
    if (!st.Frame || !st.Packet) Fail("Out of memory for the frames of " + fileName);
    st.Frame->format = info.PixelFormat;
    st.Frame->width = st.Width;
    st.Frame->height = st.Height;
    st.Frame->color_range = c.color_range;
    st.Frame->colorspace = c.colorspace;
    st.Frame->color_primaries = c.color_primaries;
    st.Frame->color_trc = c.color_trc;
    // The planes are allocated once; EncodeFrame reuses them, making them writable again for each
    // frame.
    r = av_frame_get_buffer(st.Frame.get(), 0);
    if (r < 0) Fail("Out of memory for the frames of " + fileName);
    // From here the queue calls EncodeFrame for each pushed frame, so encoding and muxing run on
    // the queue's thread.
    queue_.Start([this](const QImage& frame) { return EncodeFrame(frame); });
}

// QuickTime Animation through TQtRleEncoder: the stream described as libavcodec's encoder
// describes it (ARGB, 32 bits a pixel, so that players take the alpha), then the header.
void TMediaWriter::OpenOwnEncoder() {
    TState& st = *state_;
    AVCodecParameters& par = *st.Stream->codecpar;
    par.codec_type = AVMEDIA_TYPE_VIDEO;
    par.codec_id = AV_CODEC_ID_QTRLE;
    par.format = AV_PIX_FMT_ARGB;
    par.width = st.Width;
    par.height = st.Height;
    par.bits_per_coded_sample = 32;
    par.sample_aspect_ratio = {1, 1};
    // The same one-frame time base as the libavcodec path, so pts count frames here too.
    st.TimeBase = {settings_.Rate.Den, settings_.Rate.Num};
    st.Stream->time_base = st.TimeBase;
    st.Stream->avg_frame_rate = {settings_.Rate.Num, settings_.Rate.Den};
    const int r = avformat_write_header(st.Format.get(), nullptr);
    if (r < 0) Fail("Failed to write the header of " + fileName_ + ": " + FfmpegErrorText(r));
    st.QtRle = std::make_unique<TQtRleEncoder>(st.Width, st.Height);
    // Only a packet is needed: TQtRleEncoder takes the QImage as it is, with no frame or scaler.
    st.Packet.reset(av_packet_alloc());
    if (!st.Packet) Fail("Out of memory for the frames of " + fileName_);
    queue_.Start([this](const QImage& frame) { return EncodeFrame(frame); });
}

// The size is checked against the settings, not the rounded encoded size, so an odd-sized 4:2:0
// video takes frames of that odd size and the scaler reads only their even top-left area.
void TMediaWriter::Write(const QImage& frame) {
    if (!state_) throw TMediaWriterError("The video must be opened before frames are written");
    if (frame.width() != settings_.Width || frame.height() != settings_.Height) {
        Fail("Frame " + std::to_string(framesWritten_ + 1) + " of " + fileName_ + " is " +
             std::to_string(frame.width()) + " x " + std::to_string(frame.height()) +
             " pixels; the video is " + std::to_string(settings_.Width) + " x " +
             std::to_string(settings_.Height));
    }
    // A negative result from Push ends the video through Fail, which also removes the temporary
    // file.
    const int r = queue_.Push(frame);
    if (r < 0) {
        Fail("Failed to add a frame to " + fileName_ + " after frame " +
             std::to_string(queue_.Encoded()) + ": " + FfmpegErrorText(r));
    }
    // Counts frames accepted; the size message uses it to number the offending frame.
    ++framesWritten_;
}

// Called for each frame in the order pushed. A QtRle frame becomes one packet whose pts and dts
// are both the frame count, one frame long, flagged as key when the encoder made a key frame.
int TMediaWriter::EncodeFrame(const QImage& frame) {
    TState& s = *state_;
    if (s.QtRle) {
        const auto chunk = s.QtRle->Encode(frame);
        int r = av_new_packet(s.Packet.get(), static_cast<int>(chunk.size()));
        if (r < 0) return r;
        std::memcpy(s.Packet->data, chunk.data(), chunk.size());
        s.Packet->pts = s.Packet->dts = s.Encoded;
        s.Packet->duration = 1;
        if (s.QtRle->KeyFrame()) s.Packet->flags |= AV_PKT_FLAG_KEY;
        ++s.Encoded;
        return WritePacket();
    }
    // BGRA in memory: RGB32 (alpha 255) and straight ARGB32 as they are.
    const QImage source =
        frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32
            ? frame
            : frame.convertToFormat(QImage::Format_ARGB32);
    // The encoder may still hold the previous picture (frame threads): take a buffer of our own.
    int r = av_frame_make_writable(s.Frame.get());
    if (r < 0) return r;
    const uint8_t* src[4] = {source.constBits(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {static_cast<int>(source.bytesPerLine()), 0, 0, 0};
    // Reads s.Height rows of s.Width pixels from the image's top left.
    sws_scale(s.Scaler.get(), src, srcStride, 0, s.Height, s.Frame->data, s.Frame->linesize);
    s.Frame->pts = s.Encoded;
    r = avcodec_send_frame(s.Codec.get(), s.Frame.get());
    if (r < 0) return r;
    ++s.Encoded;
    // Collects whatever packets the encoder has ready now; more may follow later frames.
    return Drain(false);
}

// Loops until the encoder has nothing more. Without flushing, EAGAIN means it wants more frames
// and ends the loop; when flushing, only AVERROR_EOF ends it normally, and any other negative
// result, EAGAIN included, is returned.
int TMediaWriter::Drain(bool flushing) {
    TState& s = *state_;
    for (;;) {
        int r = avcodec_receive_packet(s.Codec.get(), s.Packet.get());
        if (r == AVERROR(EAGAIN) && !flushing) return 0;
        if (r == AVERROR_EOF) return 0;
        if (r < 0) return r;
        if (s.Packet->duration == 0)
            s.Packet->duration = 1;  // one frame, in the encoder's time base
        r = WritePacket();
        if (r < 0) return r;
    }
}

// The packet in s.Packet, timed in frames (s.TimeBase), into the file.
int TMediaWriter::WritePacket() {
    // Rescales the packet's times from TimeBase to the stream's time base, then unrefs it whatever
    // the result so it can be reused. A write error held by the I/O context is returned even when
    // the muxer reported success.
    TState& s = *state_;
    av_packet_rescale_ts(s.Packet.get(), s.TimeBase, s.Stream->time_base);
    s.Packet->stream_index = s.Stream->index;
    int r = av_interleaved_write_frame(s.Format.get(), s.Packet.get());
    av_packet_unref(s.Packet.get());
    if (r >= 0 && s.Format->pb && s.Format->pb->error < 0) r = s.Format->pb->error;
    return r;
}

// A call with no file open does nothing. The order matters: the queue is emptied first so every
// pushed frame has reached the encoder, then a null frame flushes the encoder, then the trailer is
// written and the file closed.
void TMediaWriter::Finish() {
    if (!state_) return;
    int r = queue_.Finish();
    if (r < 0) {
        Fail("Failed to add a frame to " + fileName_ + " after frame " +
             std::to_string(queue_.Encoded()) + ": " + FfmpegErrorText(r));
    }
    TState& s = *state_;
    if (s.Codec) {  // what libavcodec's encoder still holds
        r = avcodec_send_frame(s.Codec.get(), nullptr);
        if (r >= 0) r = Drain(true);
    }
    if (r < 0) Fail("Failed to complete " + fileName_ + ": " + FfmpegErrorText(r));
    r = av_write_trailer(s.Format.get());
    // The trailer can succeed while the I/O layer holds an error, so pb->error is checked too;
    // avio_closep then reports a failure to flush or close.
    if (r >= 0 && s.Format->pb->error < 0) r = s.Format->pb->error;
    if (r >= 0) r = avio_closep(&s.Format->pb);
    if (r < 0) Fail("Failed to complete " + fileName_ + ": " + FfmpegErrorText(r));
    // Frees the encoder and the format context, whose file is already closed, before the completed
    // file is put in place; Discard finds no state after this.
    state_.reset();
    std::string error;
    if (!PutInPlace(writePath_, fileName_, error))
        throw TMediaWriterError("Failed to complete " + fileName_ + ": " + SystemErrorText(errno));
}

// Can be called at any time: the queue is abandoned whatever the state, and only with a file open
// is the state freed and the temporary file removed.
void TMediaWriter::Discard() {
    queue_.Abandon();  // the thread stops before the encoder goes
    if (!state_) return;
    state_.reset();
    RemoveTemporary(writePath_);
}
