#include "composite/CameraReader.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "export/VideoServices.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace {

// Pictures taller than this are taken as HD (BT.709) when their matrix is not tagged.
constexpr int HdHeight = 720;
// Rotation is done in square tiles so that both the rows read and the rows written stay cached.
constexpr int RotateTile = 32;
constexpr std::size_t MemoryProbeBytes = 64u << 20;

// A tag this close to a quarter turn is one (the matrix holds fixed-point sines and cosines).
constexpr double QuarterTolerance = 0.01;

// The clockwise quarter turn of the stream's display matrix; any other angle is named in
// `warning` and not followed.
int ClockwiseRotation(const AVStream* stream, std::string& warning) {
    const std::uint8_t* matrix =
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (matrix == nullptr) return 0;
    const double ccw = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix));
    if (!std::isfinite(ccw)) return 0;
    // The matrix gives the counter-clockwise angle of the display; the picture turns the other
    // way.
    const double quarters = -ccw / 90.0;
    const double nearest = std::round(quarters);
    if (std::abs(quarters - nearest) * 90.0 > QuarterTolerance) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "the video is tagged to turn by %.1f degrees; only quarter turns are "
                      "made, so it is shown as stored",
                      std::fmod(std::fmod(-ccw, 360.0) + 360.0, 360.0));
        warning = text;
        return 0;
    }
    const long quarter = std::lround(nearest);
    return static_cast<int>(((quarter % 4) + 4) % 4) * 90;
}

// Stamps in whole milliseconds (Matroska, WebM) cannot hold a rate such as 30000/1001: they lie
// up to a millisecond off the pictures' grid, and a video made in that time base steps 33, 34,
// 33, 34 ms, which editors read as a variable rate. Such stamps are put back on the grid, in a
// time base that holds both the grid and the file's own ticks. 0 (the file's time base is kept)
// when its ticks hold the grid already, the rate is not one to trust, or no such time base is
// small enough.
std::int64_t GridTimescale(AVRational tick, AVRational rate) {
    constexpr std::int64_t MaxTimescale = 1'000'000;
    constexpr double MinRate = 1, MaxRate = 240;
    if (tick.num <= 0 || tick.den <= 0 || rate.num <= 0 || rate.den <= 0 ||
        !(av_q2d(rate) >= MinRate && av_q2d(rate) <= MaxRate))
        return 0;
    // One picture's step in ticks: stepNum / stepDen.
    const std::int64_t stepNum = std::int64_t{rate.den} * tick.den;
    const std::int64_t stepDen = std::int64_t{rate.num} * tick.num;
    if (stepNum % stepDen == 0 || stepNum < 2 * stepDen) return 0;
    const std::int64_t scale = std::lcm(std::int64_t{rate.num}, std::int64_t{tick.den});
    return scale <= MaxTimescale ? scale : 0;
}

AVPixelFormat WithoutJpegRange(AVPixelFormat format, bool& full) {
    switch (format) {
        case AV_PIX_FMT_YUVJ420P:
            full = true;
            return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P:
            full = true;
            return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P:
            full = true;
            return AV_PIX_FMT_YUV444P;
        case AV_PIX_FMT_YUVJ440P:
            full = true;
            return AV_PIX_FMT_YUV440P;
        case AV_PIX_FMT_YUVJ411P:
            full = true;
            return AV_PIX_FMT_YUV411P;
        default:
            return format;
    }
}

// "2024-05-01T10:20:30.000000Z" and Apple's "2024-05-01T12:20:30+0200".
std::optional<std::int64_t> ParseCreationTime(const char* text) {
    if (text == nullptr) return std::nullopt;
    QString s = QString::fromUtf8(text).trimmed();
    // Qt wants the offset with a colon; cameras often write +0200.
    if (s.size() > 5 && (s[s.size() - 5] == '+' || s[s.size() - 5] == '-') &&
        s.right(4).toInt() >= 0 && !s.right(4).contains(':'))
        s.insert(s.size() - 2, ':');
    // Microseconds are more than Qt reads; milliseconds are plenty.
    const qsizetype dot = s.indexOf('.');
    if (dot > 0) {
        qsizetype end = dot + 1;
        while (end < s.size() && s[end].isDigit()) ++end;
        s = s.left(dot + 1) + s.mid(dot + 1, std::min<qsizetype>(3, end - dot - 1)) + s.mid(end);
    }
    QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!t.isValid()) return std::nullopt;
    if (t.timeSpec() == Qt::LocalTime) t.setTimeSpec(Qt::UTC);  // no zone written: taken as UTC
    return t.toMSecsSinceEpoch();
}

}  // namespace

std::string CreationTimeAfter(const std::string& text, double seconds) {
    constexpr double MaxSeconds = 1e9;
    const std::optional<std::int64_t> ms = ParseCreationTime(text.c_str());
    if (!ms || !std::isfinite(seconds) || std::abs(seconds) > MaxSeconds) return text;
    const std::int64_t shift = std::llround(seconds * 1000);
    if (shift == 0) return text;
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(*ms + shift, Qt::UTC);
    if (!t.isValid()) return text;
    return t.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'000Z'")).toStdString();
}

namespace {

template <typename TSample, typename TByte>
TSample* Row(TByte* base, int stride, int y) {
    return reinterpret_cast<TSample*>(base + static_cast<std::ptrdiff_t>(y) * stride);
}

template <typename TSample>
void RotatePlane(const std::uint8_t* src, int srcStride, int w, int h, std::uint8_t* dst,
                 int dstStride, int rotation) {
    if (rotation == 180) {
        for (int y = 0; y < h; ++y) {
            const TSample* s = Row<const TSample>(src, srcStride, h - 1 - y);
            TSample* d = Row<TSample>(dst, dstStride, y);
            for (int x = 0; x < w; ++x) d[x] = s[w - 1 - x];
        }
        return;
    }
    // The turned plane is h wide and w high.
    for (int ty = 0; ty < w; ty += RotateTile)
        for (int tx = 0; tx < h; tx += RotateTile)
            for (int y = ty; y < std::min(ty + RotateTile, w); ++y) {
                TSample* d = Row<TSample>(dst, dstStride, y);
                for (int x = tx; x < std::min(tx + RotateTile, h); ++x) {
                    // clockwise: (x, y) shows the source's (y, h-1-x); counter-clockwise:
                    // (w-1-y, x).
                    const int sx = rotation == 90 ? y : w - 1 - y;
                    const int sy = rotation == 90 ? h - 1 - x : x;
                    d[x] = Row<const TSample>(src, srcStride, sy)[sx];
                }
            }
}

// Limited-range black in every plane of a 4:2:0 picture of 8 or 10 bits.
void FillBlack(AVFrame& frame, int bitDepth) {
    for (int p = 0; p < 3; ++p) {
        const int value = (p == 0 ? 16 : 128) << (bitDepth - 8);
        const int pw = p == 0 ? frame.width : frame.width / 2;
        const int ph = p == 0 ? frame.height : frame.height / 2;
        for (int y = 0; y < ph; ++y) {
            std::uint8_t* line = frame.data[p] + static_cast<std::ptrdiff_t>(y) * frame.linesize[p];
            if (bitDepth > 8)
                std::fill_n(reinterpret_cast<std::uint16_t*>(line), pw,
                            static_cast<std::uint16_t>(value));
            else
                std::memset(line, value, static_cast<std::size_t>(pw));
        }
    }
}

// The largest even size of a w x h picture's shape inside a box.
void FitInside(int w, int h, int boxWidth, int boxHeight, int& fitWidth, int& fitHeight) {
    if (static_cast<std::int64_t>(w) * boxHeight > static_cast<std::int64_t>(h) * boxWidth) {
        fitWidth = boxWidth;
        fitHeight = static_cast<int>(static_cast<std::int64_t>(h) * boxWidth / w);
    } else {
        fitHeight = boxHeight;
        fitWidth = static_cast<int>(static_cast<std::int64_t>(w) * boxHeight / h);
    }
    fitWidth = std::max(2, fitWidth & ~1);
    fitHeight = std::max(2, fitHeight & ~1);
}

// A converter to 4:2:0 limited range of `target`, scaling w x h to dw x dh. The ranges are given
// before the converter is set up: told afterwards, a plain copy between same-size planes would
// keep full-range levels.
ff::SwsPtr RangeConverter(int w, int h, AVPixelFormat format, bool full, AVColorSpace colorSpace,
                          int dw, int dh, AVPixelFormat target) {
    ff::SwsPtr sws(sws_alloc_context());
    if (!sws) return sws;
    SwsContext* c = sws.get();
    av_opt_set_int(c, "srcw", w, 0);
    av_opt_set_int(c, "srch", h, 0);
    av_opt_set_int(c, "src_format", format, 0);
    av_opt_set_int(c, "dstw", dw, 0);
    av_opt_set_int(c, "dsth", dh, 0);
    av_opt_set_int(c, "dst_format", target, 0);
    av_opt_set_int(c, "src_range", full ? 1 : 0, 0);
    av_opt_set_int(c, "dst_range", 0, 0);
    av_opt_set_int(c, "sws_flags", SWS_BILINEAR | SWS_ACCURATE_RND, 0);
    if (sws_init_context(c, nullptr, nullptr) < 0) return nullptr;
    // Same matrix on both sides: only the range, the depth and the size change.
    const int* matrix = sws_getCoefficients(SwsColorSpace(colorSpace));
    sws_setColorspaceDetails(c, matrix, full ? 1 : 0, matrix, 0, 0, 1 << 16, 1 << 16);
    return sws;
}

// Why the video cannot be decoded: memory running out is said as everywhere else.
std::string DecodeFailure(const std::string& fileName, int code) {
    return fileName + ": " +
           (code == AVERROR(ENOMEM) ? std::string(OutOfMemoryText)
                                    : "cannot decode the video (" + FfmpegErrorText(code) + ")");
}

// Seconds of video the file states (the camera time of its end).
double VideoSeconds(const AVFormatContext& in, const AVStream& video) {
    if (video.duration != AV_NOPTS_VALUE && video.duration > 0)
        return static_cast<double>(video.duration) * av_q2d(video.time_base);
    if (in.duration != AV_NOPTS_VALUE && in.duration > 0)
        return static_cast<double>(in.duration) / AV_TIME_BASE;
    return 0;
}

// Sound that one output stream can carry on from the other, packets as they are.
bool SameSound(const AVCodecParameters& a, const AVCodecParameters& b) {
    return a.codec_id == b.codec_id && a.sample_rate == b.sample_rate &&
           a.ch_layout.nb_channels == b.ch_layout.nb_channels;
}

}  // namespace

bool MemoryShort(std::size_t pictureBytes) {
    // A few pictures' worth: the encoder may have failed on more than one picture's bytes.
    const std::size_t bytes = std::max<std::size_t>(pictureBytes * 4, MemoryProbeBytes);
    // FFmpeg's allocator, which the compiler cannot leave out as it may a malloc freed unused.
    void* probe = av_malloc(bytes);
    av_free(probe);
    return probe == nullptr;
}

std::size_t CameraItemBytes(const TCameraItem& item) {
    std::size_t bytes = 0;
    if (item.Picture) {
        const AVFrame& f = *item.Picture;
        for (const AVBufferRef* b : f.buf)
            if (b != nullptr) bytes += b->size;
        for (int i = 0; i < f.nb_extended_buf; ++i) bytes += f.extended_buf[i]->size;
    }
    if (item.Audio && item.Audio->size > 0) bytes += static_cast<std::size_t>(item.Audio->size);
    return bytes;
}

int SwsColorSpace(AVColorSpace colorSpace) {
    switch (colorSpace) {
        case AVCOL_SPC_BT709:
            return SWS_CS_ITU709;
        case AVCOL_SPC_FCC:
            return SWS_CS_FCC;
        case AVCOL_SPC_SMPTE240M:
            return SWS_CS_SMPTE240M;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            return SWS_CS_BT2020;
        default:
            return SWS_CS_ITU601;
    }
}

struct TCameraReader::TState {
    ff::InputPtr Input;
    ff::CodecContextPtr Decoder;
    ff::PacketPtr Packet = ff::NewPacket();
    ff::FramePtr Decoded = ff::NewFrame();
    ff::SwsPtr Converter;
    AVPixelFormat ConverterFormat = AV_PIX_FMT_NONE;
    bool ConverterFull = false;
    int ConverterWidth = 0, ConverterHeight = 0;
    int ConverterFitWidth = 0, ConverterFitHeight = 0;
    int VideoIndex = -1;
    int AudioIndex = -1;
    std::int64_t StartPts = 0;              // of the video stream
    std::int64_t AudioStart = 0;            // of the audio stream
    std::int64_t LastPts = AV_NOPTS_VALUE;  // of the pictures given, on the recording's timeline
    // Stamps put back on the pictures' grid (see GridTimescale): the pictures' pts are then in
    // 1 / GridScale, the file's ticks FileTick and the grid's step Rate's.
    std::int64_t GridScale = 0;
    AVRational FileTick{1, 1};
    AVRational Rate{0, 1};
    bool Draining = false;  // the end of the file was reached and the decoder was flushed
    bool Ended = false;

    // A recording in chapters: the file of each, where its pictures and its sound start on the
    // recording's timeline (in the first chapter's time bases), and the first chapter's file,
    // kept open for its streams. None for a single file.
    struct TChapter {
        std::string File;
        std::int64_t VideoOffset = 0;
        std::int64_t AudioOffset = 0;
        double Start = 0;  // camera seconds
    };
    std::vector<TChapter> Chapters;
    std::size_t Chapter = 0;  // the one being read
    ff::InputPtr First;
    int FirstVideoIndex = -1, FirstAudioIndex = -1;
    AVRational VideoTimeBase{1, 1}, AudioTimeBase{1, 1};
};

TCameraReader::TCameraReader() : state_(std::make_unique<TState>()) {}
TCameraReader::~TCameraReader() = default;

AVStream* TCameraReader::VideoStream() const {
    const TState& s = *state_;
    if (s.First) return s.First->streams[s.FirstVideoIndex];
    return s.Input && s.VideoIndex >= 0 ? s.Input->streams[s.VideoIndex] : nullptr;
}

AVStream* TCameraReader::AudioStream() const {
    const TState& s = *state_;
    if (s.First) return s.FirstAudioIndex >= 0 ? s.First->streams[s.FirstAudioIndex] : nullptr;
    return s.Input && s.AudioIndex >= 0 ? s.Input->streams[s.AudioIndex] : nullptr;
}

const std::string& TCameraReader::FileBeingRead() const {
    return state_->Chapters.empty() ? info_.FileName : state_->Chapters[state_->Chapter].File;
}

bool TCameraReader::OpenFile(const std::string& fileName, std::string& error) {
    state_->Input.reset();
    state_->Decoder.reset();
    state_->VideoIndex = state_->AudioIndex = -1;
    state_->Draining = state_->Ended = false;
    // A FIFO or a device would block the reader for ever; a name is never a protocol's address.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) {
        error =
            fileName + (std::filesystem::exists(fileName, ec) ? ": not a video (not a regular file)"
                                                              : ": no such file");
        return false;
    }
    AVFormatContext* raw = nullptr;
    const std::string url = "file:" + fileName;
    int r = avformat_open_input(&raw, url.c_str(), nullptr, nullptr);
    if (r < 0) {
        error = fileName + ": not a video file this program can read (" + FfmpegErrorText(r) + ")";
        return false;
    }
    state_->Input.reset(raw);
    AVFormatContext* in = raw;
    r = avformat_find_stream_info(in, nullptr);
    if (r < 0) {
        error = fileName + ": cannot read the streams (" + FfmpegErrorText(r) + ")";
        return false;
    }
    const AVCodec* decoder = nullptr;
    int video = -1;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream* s = in->streams[i];
        if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO ||
            (s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;  // cover pictures are not the video
        video = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, static_cast<int>(i), -1, &decoder, 0);
        break;
    }
    if (video < 0 || decoder == nullptr) {
        error = fileName + ": holds no video stream that can be decoded";
        return false;
    }
    // A still picture under a video's name is read by an image reader as one frame.
    if (std::strstr(in->iformat->name, "_pipe") != nullptr ||
        std::strcmp(in->iformat->name, "image2") == 0) {
        error = fileName + ": not a video (it holds a still picture)";
        return false;
    }
    AVStream* vs = in->streams[video];
    if (vs->codecpar->width <= 1 || vs->codecpar->height <= 1) {
        error = fileName + ": the video has no picture size";
        return false;
    }
    state_->VideoIndex = video;
    state_->Decoder.reset(avcodec_alloc_context3(decoder));
    AVCodecContext* dec = state_->Decoder.get();
    avcodec_parameters_to_context(dec, vs->codecpar);
    dec->thread_count = 0;  // as many as the machine has
    dec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    dec->pkt_timebase = vs->time_base;
    r = avcodec_open2(dec, decoder, nullptr);
    if (r < 0) {
        // Its threads not started (EAGAIN) is memory running out too where memory is short.
        const std::size_t pictureBytes = static_cast<std::size_t>(
            std::max(0, av_image_get_buffer_size(AV_PIX_FMT_YUV420P, dec->width, dec->height, 1)));
        error = fileName + ": " +
                (r == AVERROR(ENOMEM) || MemoryShort(pictureBytes)
                     ? std::string(OutOfMemoryText)
                     : "cannot open the video decoder (" + FfmpegErrorText(r) + ")");
        return false;
    }
    for (unsigned i = 0; i < in->nb_streams; ++i)
        if (static_cast<int>(i) != video) in->streams[i]->discard = AVDISCARD_ALL;
    const int audio = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
    if (audio >= 0) {
        state_->AudioIndex = audio;
        const AVStream* as = in->streams[audio];
        in->streams[audio]->discard = AVDISCARD_DEFAULT;
        state_->AudioStart = as->start_time != AV_NOPTS_VALUE ? as->start_time : 0;
    }
    state_->StartPts = vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0;
    return true;
}

bool TCameraReader::Open(const std::string& fileName, std::string& error) {
    return Open(std::vector<std::string>{fileName}, error);
}

bool TCameraReader::Open(const std::vector<std::string>& chapters, std::string& error) {
    *state_ = TState{};
    info_ = TCameraInfo{};
    if (chapters.empty()) {
        error = "no camera file";
        return false;
    }
    const std::string& fileName = chapters.front();
    info_.FileName = fileName;
    info_.Chapters = chapters;
    if (!OpenFile(fileName, error)) return false;
    AVFormatContext* in = state_->Input.get();
    AVStream* vs = in->streams[state_->VideoIndex];
    if (const AVStream* as = AudioStream()) {
        info_.HasAudio = true;
        info_.AudioCodec = avcodec_get_name(as->codecpar->codec_id);
    }
    info_.StreamStart = static_cast<double>(state_->StartPts) * av_q2d(vs->time_base);
    info_.VideoCodec = avcodec_get_name(vs->codecpar->codec_id);
    info_.StoredWidth = vs->codecpar->width;
    info_.StoredHeight = vs->codecpar->height;
    std::string rotationWarning;
    info_.Rotation = ClockwiseRotation(vs, rotationWarning);
    if (!rotationWarning.empty()) info_.Warnings.push_back(fileName + ": " + rotationWarning);
    const int w = info_.StoredWidth & ~1, h = info_.StoredHeight & ~1;
    const bool turned = info_.Rotation == 90 || info_.Rotation == 270;
    info_.Width = turned ? h : w;
    info_.Height = turned ? w : h;
    info_.TimeBase = vs->time_base;
    info_.FrameRate = vs->avg_frame_rate.num > 0 && vs->avg_frame_rate.den > 0 ? vs->avg_frame_rate
                                                                               : AVRational{0, 1};
    info_.Duration = VideoSeconds(*in, *vs);
    state_->GridScale = GridTimescale(vs->time_base, info_.FrameRate);
    if (state_->GridScale > 0) {
        state_->FileTick = vs->time_base;
        state_->Rate = info_.FrameRate;
        info_.TimeBase = AVRational{1, static_cast<int>(state_->GridScale)};
    }
    bool full = vs->codecpar->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat format =
        WithoutJpegRange(static_cast<AVPixelFormat>(vs->codecpar->format), full);
    info_.FullRange = full;
    if (const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format))
        info_.BitDepth = d->comp[0].depth;
    info_.PictureFormat = info_.BitDepth > 8 ? AV_PIX_FMT_YUV420P10 : AV_PIX_FMT_YUV420P;
    info_.ColorSpace = vs->codecpar->color_space;
    if (info_.ColorSpace == AVCOL_SPC_UNSPECIFIED || info_.ColorSpace == AVCOL_SPC_RESERVED ||
        info_.ColorSpace == AVCOL_SPC_RGB)
        info_.ColorSpace = info_.StoredHeight >= HdHeight && info_.StoredWidth >= HdHeight
                               ? AVCOL_SPC_BT709
                               : AVCOL_SPC_SMPTE170M;
    info_.Primaries = vs->codecpar->color_primaries;
    info_.Transfer = vs->codecpar->color_trc;

    // Apple's own tag keeps the camera's time zone; the common one is meant as UTC.
    const AVDictionaryEntry* apple =
        av_dict_get(in->metadata, "com.apple.quicktime.creationdate", nullptr, 0);
    const AVDictionaryEntry* common = av_dict_get(in->metadata, "creation_time", nullptr, 0);
    if (common == nullptr) common = av_dict_get(vs->metadata, "creation_time", nullptr, 0);
    if (apple != nullptr) info_.CreationTimeMs = ParseCreationTime(apple->value);
    if (!info_.CreationTimeMs && common != nullptr)
        info_.CreationTimeMs = ParseCreationTime(common->value);
    if (common != nullptr && ParseCreationTime(common->value))
        info_.CreationTimeText = common->value;
    // The timecode: the file's, the video's, or its timecode track's.
    const AVDictionaryEntry* timecode = av_dict_get(in->metadata, "timecode", nullptr, 0);
    for (unsigned i = 0; timecode == nullptr && i < in->nb_streams; ++i)
        timecode = av_dict_get(in->streams[i]->metadata, "timecode", nullptr, 0);
    if (timecode != nullptr) info_.Timecode = timecode->value;
    return chapters.size() == 1 || OpenLaterChapters(error);
}

bool TCameraReader::OpenLaterChapters(std::string& error) {
    TState& s = *state_;
    const AVStream* vs = VideoStream();
    const AVStream* as = AudioStream();
    s.VideoTimeBase = vs->time_base;
    if (as != nullptr) s.AudioTimeBase = as->time_base;
    // The first chapter stays open for its streams' parameters, which the output copies.
    s.First = std::move(s.Input);
    s.FirstVideoIndex = s.VideoIndex;
    s.FirstAudioIndex = as != nullptr ? s.AudioIndex : -1;
    std::int64_t videoAt = 0;
    std::int64_t audioAt = s.AudioStart;
    for (std::size_t k = 0; k < info_.Chapters.size(); ++k) {
        const std::string& file = info_.Chapters[k];
        if (k > 0 && !OpenFile(file, error)) return false;
        AVFormatContext* in = k == 0 ? s.First.get() : s.Input.get();
        const AVStream* v = in->streams[k == 0 ? s.FirstVideoIndex : s.VideoIndex];
        const AVStream* a = k == 0 ? as : (s.AudioIndex >= 0 ? in->streams[s.AudioIndex] : nullptr);
        if (as != nullptr && (a == nullptr || !SameSound(*as->codecpar, *a->codecpar))) {
            error = file + ": its sound differs from that of the first chapter (" + info_.FileName +
                    ")";
            return false;
        }
        s.Chapters.push_back(
            {file, videoAt, audioAt, static_cast<double>(videoAt) * av_q2d(s.VideoTimeBase)});
        // Each chapter follows on at the exact end of the one before: its pictures at the
        // stated length of the video before (as the camera's GPS is counted), its sound at the
        // end of the sound before, so that no sample is lost or doubled at a join.
        videoAt += std::llround(VideoSeconds(*in, *v) / av_q2d(s.VideoTimeBase));
        if (a != nullptr)
            audioAt += a->duration != AV_NOPTS_VALUE && a->duration > 0
                           ? av_rescale_q(a->duration, a->time_base, s.AudioTimeBase)
                           : std::llround(VideoSeconds(*in, *v) / av_q2d(s.AudioTimeBase));
    }
    info_.Duration = static_cast<double>(videoAt) * av_q2d(s.VideoTimeBase);
    return UseChapter(0, error);
}

bool TCameraReader::UseChapter(std::size_t chapter, std::string& error) {
    TState& s = *state_;
    if (!OpenFile(s.Chapters[chapter].File, error)) return false;
    s.Chapter = chapter;
    return true;
}

bool TCameraReader::Seek(double cameraTime, std::string& error) {
    if (VideoStream() == nullptr) return false;
    if (!std::isfinite(cameraTime)) cameraTime = 0;
    cameraTime = std::clamp(cameraTime, 0.0, std::max(0.0, info_.Duration) + 1.0);
    TState& s = *state_;
    if (!s.Chapters.empty()) {
        // The chapter that holds the moment; the pictures of the next one start at its end.
        std::size_t chapter = 0;
        while (chapter + 1 < s.Chapters.size() && s.Chapters[chapter + 1].Start <= cameraTime)
            ++chapter;
        if (chapter != s.Chapter && !UseChapter(chapter, error)) return false;
        cameraTime -= s.Chapters[chapter].Start;
    }
    const AVStream* vs = s.Input->streams[s.VideoIndex];
    const std::int64_t target =
        state_->StartPts +
        static_cast<std::int64_t>(std::floor(cameraTime / av_q2d(vs->time_base)));
    int r = av_seek_frame(state_->Input.get(), state_->VideoIndex, target, AVSEEK_FLAG_BACKWARD);
    if (r < 0) r = av_seek_frame(state_->Input.get(), state_->VideoIndex, target, 0);
    if (r < 0) {
        error = FileBeingRead() + ": cannot seek (" + FfmpegErrorText(r) + ")";
        return false;
    }
    avcodec_flush_buffers(state_->Decoder.get());
    state_->Draining = false;
    state_->Ended = false;
    state_->LastPts = AV_NOPTS_VALUE;
    return true;
}

std::int64_t TCameraReader::VideoTimeline(std::int64_t pts) const {
    const TState& s = *state_;
    if (s.Chapters.empty()) return pts - s.StartPts;
    return av_rescale_q(pts - s.StartPts, s.Input->streams[s.VideoIndex]->time_base,
                        s.VideoTimeBase) +
           s.Chapters[s.Chapter].VideoOffset;
}

bool TCameraReader::SoundOnTimeline(AVPacket& packet) const {
    const TState& s = *state_;
    if (s.Chapter == 0) return true;
    if (s.FirstAudioIndex < 0) return false;  // a recording whose first chapter has no sound
    // A later chapter's sound before its start is the encoder's priming, which its file cuts
    // off and the chapter before has already played.
    if (packet.duration > 0 && packet.pts + packet.duration <= s.AudioStart) return false;
    const AVRational tb = s.Input->streams[s.AudioIndex]->time_base;
    const std::int64_t offset = s.Chapters[s.Chapter].AudioOffset;
    packet.pts = av_rescale_q(packet.pts - s.AudioStart, tb, s.AudioTimeBase) + offset;
    if (packet.dts != AV_NOPTS_VALUE)
        packet.dts = av_rescale_q(packet.dts - s.AudioStart, tb, s.AudioTimeBase) + offset;
    packet.duration = av_rescale_q(packet.duration, tb, s.AudioTimeBase);
    return true;
}

std::int64_t TCameraReader::OnGrid(std::int64_t pts) const {
    const TState& s = *state_;
    if (s.GridScale <= 0) return pts;
    const std::int64_t tick = s.FileTick.num * (s.GridScale / s.FileTick.den);
    const std::int64_t step = s.Rate.den * (s.GridScale / s.Rate.num);
    constexpr std::int64_t Limit = std::int64_t{1} << 52;
    if (pts > Limit / tick || pts < -Limit / tick) return 0;  // no recording's: taken as the start
    const std::int64_t p = pts * tick;
    const std::int64_t n = (p >= 0 ? p + step / 2 : p - step / 2) / step;
    // A stamp more than a tick off the grid is a picture of a variable rate: kept as it is.
    const std::int64_t grid = n * step;
    return std::abs(grid - p) < tick ? grid : p;
}

bool TCameraReader::ReceivePicture(TCameraItem& item, std::string& error) {
    AVFrame* src = state_->Decoded.get();
    std::int64_t pts = src->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = src->pts;
    pts = pts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : OnGrid(VideoTimeline(pts));
    if (pts == AV_NOPTS_VALUE) pts = state_->LastPts == AV_NOPTS_VALUE ? 0 : state_->LastPts + 1;
    // Timestamps only go forward, as a player shows them.
    if (state_->LastPts != AV_NOPTS_VALUE && pts <= state_->LastPts) pts = state_->LastPts + 1;
    state_->LastPts = pts;

    bool full = src->color_range == AVCOL_RANGE_JPEG || info_.FullRange;
    const AVPixelFormat format = WithoutJpegRange(static_cast<AVPixelFormat>(src->format), full);
    const int w = src->width & ~1, h = src->height & ~1;
    if (w < 2 || h < 2) {
        error = FileBeingRead() + ": a picture of the video has no size";
        return false;
    }
    // The picture as stored is made the size of the first one (stored orientation).
    const bool turned = info_.Rotation == 90 || info_.Rotation == 270;
    const int tw = turned ? info_.Height : info_.Width, th = turned ? info_.Width : info_.Height;
    const AVPixelFormat target = info_.PictureFormat;
    const int depth = target == AV_PIX_FMT_YUV420P ? 8 : 10;
    ff::FramePtr straight;
    if (format == target && !full && w == src->width && h == src->height && w == tw && h == th) {
        straight.reset(av_frame_clone(src));
        if (!straight) {
            error = OutOfMemoryText;
            return false;
        }
    } else {
        straight = ff::NewFrame();
        straight->format = target;
        straight->width = tw;
        straight->height = th;
        if (av_frame_get_buffer(straight.get(), 0) < 0) {
            error = OutOfMemoryText;
            return false;
        }
        int fw = tw, fh = th;
        if (w != tw || h != th) {
            FitInside(w, h, tw, th, fw, fh);
            FillBlack(*straight, depth);
        }
        if (!state_->Converter || state_->ConverterFormat != format ||
            state_->ConverterFull != full || state_->ConverterWidth != w ||
            state_->ConverterHeight != h || state_->ConverterFitWidth != fw ||
            state_->ConverterFitHeight != fh) {
            state_->Converter =
                RangeConverter(w, h, format, full, info_.ColorSpace, fw, fh, target);
            state_->ConverterFormat = format;
            state_->ConverterFull = full;
            state_->ConverterWidth = w;
            state_->ConverterHeight = h;
            state_->ConverterFitWidth = fw;
            state_->ConverterFitHeight = fh;
        }
        if (!state_->Converter) {
            error = FileBeingRead() + ": the picture format " +
                    (av_get_pix_fmt_name(format) ? av_get_pix_fmt_name(format) : "?") +
                    " cannot be converted";
            return false;
        }
        // Centred: the offsets are even, so that the half-size planes line up.
        const int ox = ((tw - fw) / 2) & ~1, oy = ((th - fh) / 2) & ~1;
        const int sampleBytes = depth > 8 ? 2 : 1;
        std::uint8_t* dst[4] = {};
        for (int p = 0; p < 3; ++p) {
            const int shift = p == 0 ? 0 : 1;
            dst[p] = straight->data[p] +
                     static_cast<std::ptrdiff_t>(oy >> shift) * straight->linesize[p] +
                     static_cast<std::ptrdiff_t>(ox >> shift) * sampleBytes;
        }
        sws_scale(state_->Converter.get(), src->data, src->linesize, 0, h, dst, straight->linesize);
    }
    ff::FramePtr upright;
    if (info_.Rotation == 0) {
        upright = std::move(straight);
    } else {
        upright = ff::NewFrame();
        upright->format = target;
        upright->width = info_.Width;
        upright->height = info_.Height;
        if (av_frame_get_buffer(upright.get(), 0) < 0) {
            error = OutOfMemoryText;
            return false;
        }
        for (int p = 0; p < 3; ++p) {
            const int pw = p == 0 ? tw : tw / 2, ph = p == 0 ? th : th / 2;
            (depth > 8 ? RotatePlane<std::uint16_t>
                       : RotatePlane<std::uint8_t>)(straight->data[p], straight->linesize[p], pw,
                                                    ph, upright->data[p], upright->linesize[p],
                                                    info_.Rotation);
        }
    }
    upright->pts = pts;
    upright->color_range = AVCOL_RANGE_MPEG;
    upright->colorspace = info_.ColorSpace;
    upright->color_primaries = info_.Primaries;
    upright->color_trc = info_.Transfer;
    upright->pict_type = AV_PICTURE_TYPE_NONE;
    upright->pkt_duration = src->pkt_duration;
    item.Kind = TCameraItem::TKind::Picture;
    item.Time = static_cast<double>(upright->pts) * av_q2d(info_.TimeBase);
    item.Picture = std::move(upright);
    item.Audio.reset();
    return true;
}

TReadStatus TCameraReader::Next(TCameraItem& item, std::string& error) {
    TState& s = *state_;
    if (!s.Input || s.Ended) return TReadStatus::End;
    AVCodecContext* dec = s.Decoder.get();
    for (;;) {
        int r = avcodec_receive_frame(dec, s.Decoded.get());
        if (r == 0) {
            const bool ok = ReceivePicture(item, error);
            av_frame_unref(s.Decoded.get());
            return ok ? TReadStatus::Item : TReadStatus::Error;
        }
        if (r == AVERROR_INVALIDDATA) continue;  // a damaged picture is left out, as on send
        if (r != AVERROR_EOF && r != AVERROR(EAGAIN)) {
            error = DecodeFailure(FileBeingRead(), r);
            return TReadStatus::Error;
        }
        // At the end of a chapter (a flushed decoder never asks for more), the next one goes on.
        if (r == AVERROR_EOF || s.Draining) {
            if (s.Chapter + 1 < s.Chapters.size()) {
                if (!UseChapter(s.Chapter + 1, error)) return TReadStatus::Error;
                dec = s.Decoder.get();
                continue;
            }
            s.Ended = true;
            return TReadStatus::End;
        }
        r = av_read_frame(s.Input.get(), s.Packet.get());
        if (r == AVERROR_EOF) {
            s.Draining = true;
            avcodec_send_packet(dec, nullptr);
            continue;
        }
        if (r < 0) {
            error = FileBeingRead() + ": cannot be read any further (" + FfmpegErrorText(r) + ")";
            return TReadStatus::Error;
        }
        if (s.Packet->stream_index == s.VideoIndex) {
            r = avcodec_send_packet(dec, s.Packet.get());
            av_packet_unref(s.Packet.get());
            // A damaged packet costs its picture, not the video.
            if (r < 0 && r != AVERROR_INVALIDDATA && r != AVERROR(EAGAIN)) {
                error = DecodeFailure(FileBeingRead(), r);
                return TReadStatus::Error;
            }
            continue;
        }
        if (s.Packet->stream_index == s.AudioIndex && audioWanted_ &&
            s.Packet->pts != AV_NOPTS_VALUE && SoundOnTimeline(*s.Packet)) {
            const AVStream* as = AudioStream();
            item.Kind = TCameraItem::TKind::Audio;
            item.Picture.reset();
            item.Time =
                static_cast<double>(s.Packet->pts) * av_q2d(as->time_base) - info_.StreamStart;
            item.Duration = static_cast<double>(std::max<std::int64_t>(0, s.Packet->duration)) *
                            av_q2d(as->time_base);
            item.Audio = ff::NewPacket();
            av_packet_move_ref(item.Audio.get(), s.Packet.get());
            return TReadStatus::Item;
        }
        av_packet_unref(s.Packet.get());
    }
}

std::optional<TCameraItem> TCameraReader::PictureNear(double cameraTime, bool after,
                                                      std::string& error) {
    const bool audio = audioWanted_;
    audioWanted_ = false;
    std::optional<TCameraItem> found;
    if (Seek(cameraTime, error)) {
        const double tolerance = 1e-6;  // a picture stamped at cameraTime is not after it
        for (TCameraItem item; Next(item, error) == TReadStatus::Item; item = {}) {
            const bool later = item.Time > cameraTime + tolerance;
            // At: the last picture not later (or the first, when all are later). After: the
            // first later one.
            if (later && (after || found)) {
                if (after) found = std::move(item);
                break;
            }
            if (!after) found = std::move(item);
            if (later) break;
        }
    }
    audioWanted_ = audio;
    return found;
}

std::optional<TCameraItem> TCameraReader::PictureAt(double cameraTime, std::string& error) {
    return PictureNear(cameraTime, false, error);
}

std::optional<TCameraItem> TCameraReader::PictureAfter(double cameraTime, std::string& error) {
    return PictureNear(cameraTime, true, error);
}

QImage PictureImage(const AVFrame& picture, AVColorSpace colorSpace) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    SwsContext* sws = sws_getContext(
        picture.width, picture.height, static_cast<AVPixelFormat>(picture.format), picture.width,
        picture.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (sws == nullptr) return {};
    ff::SwsPtr owned(sws);
    const int* matrix = sws_getCoefficients(SwsColorSpace(colorSpace));
    sws_setColorspaceDetails(sws, matrix, picture.color_range == AVCOL_RANGE_JPEG ? 1 : 0, matrix,
                             1, 0, 1 << 16, 1 << 16);
    std::uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(sws, picture.data, picture.linesize, 0, picture.height, dst, dstStride);
    return image;
}
