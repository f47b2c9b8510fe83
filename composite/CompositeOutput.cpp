/*
 * Writes composited pictures and the camera's sound into an MP4 file through FFmpeg. Open builds
 * the video encoder and an audio stream that either copies the camera's packets or decodes,
 * resamples and re-encodes them to AAC. It also opens a temporary file beside the target, writes
 * the header and starts a worker thread that pops queued items and passes them to Encode. A worker
 * failure is recorded in error_ and failed_ and reported at the next Write or at Finish. Finish
 * flushes the encoders, writes the trailer and moves the temporary into place; Discard, also run
 * by the destructor, stops the worker and removes the temporary. TSoundStart drops sound packets
 * that end before a start moment.
 */
#include "composite/CompositeOutput.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "export/MediaWriter.h"
#include "export/OutputFiles.h"
#include "export/VideoServices.h"
#include "export/X26xSetup.h"
#include "rundata/SystemFiles.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
}

namespace {

constexpr std::int64_t AacBitRatePerChannel = 96'000;
// A layout with more channels than this, or not in native order, is replaced by a default mono or
// stereo layout.
constexpr int AacMaxChannels = 8;

// swr_free needs the pointer's address, so it frees and nulls this copy, not the unique_ptr's own
// member.
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoFree {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
// Resetting the owning unique_ptr therefore also closes the file, which fail and Discard rely on
// before they remove the temporary.
struct OutputFree {
    void operator()(AVFormatContext* f) const {
        if (f->pb) avio_closep(&f->pb);
        avformat_free_context(f);
    }
};

// The input's sample rate where AAC has it (up to 96 kHz), else the rate sound is made at.
int AacRateFor(const AVCodec& aac, int rate) {
    // Used when the input rate is not listed, or the encoder lists no rates; the resampler then
    // converts to it.
    constexpr int CommonRate = 48000;
    // supported_samplerates is a zero-terminated list, or null when the encoder gives none.
    for (const int* r = aac.supported_samplerates; r != nullptr && *r != 0; ++r)
        if (*r == rate) return rate;
    return CommonRate;
}

// Any codec other than Hevc maps to H264.
TMediaCodec MediaCodecOf(TVideoCodec codec) {
    return codec == TVideoCodec::Hevc ? TMediaCodec::Hevc : TMediaCodec::H264;
}

}  // namespace

// Decides at Open between copying the sound and encoding it to AAC; any codec not listed, Opus or
// PCM for example, is encoded.
bool Mp4CarriesAudio(AVCodecID codec) {
    // MP4 as players and editors read it (Opus in MP4 is refused by many of them).
    switch (codec) {
        case AV_CODEC_ID_AAC:
        case AV_CODEC_ID_MP3:
        case AV_CODEC_ID_AC3:
        case AV_CODEC_ID_EAC3:
        case AV_CODEC_ID_ALAC:
            return true;
        default:
            return false;
    }
}

// Per-file state: Open builds it locally and moves it into state_ only once the header is written.
// From then until Finish joins it, only the worker thread touches it.
struct TCompositeOutput::TState {
    std::unique_ptr<AVFormatContext, OutputFree> Output;
    ff::CodecContextPtr Video;
    AVStream* VideoStream = nullptr;
    AVStream* AudioStream = nullptr;
    AVRational AudioInTimeBase{1, 1};
    // Subtracted from copied packets' stamps so the output's first picture is at 0.
    std::int64_t AudioOrigin = 0;  // in AudioInTimeBase
    // Copied packets skip all of the members below; those are set only when CopyAudio is false.
    bool CopyAudio = false;
    // Encoding audio that MP4 cannot carry.
    ff::CodecContextPtr AudioDecoder;
    ff::CodecContextPtr AudioEncoder;
    std::unique_ptr<SwrContext, SwrFree> Resampler;
    std::unique_ptr<AVAudioFifo, FifoFree> Fifo;
    // Samples sent to the AAC encoder so far; each frame's pts is the start sample plus this
    // count.
    std::int64_t AudioSamplesOut = 0;
    std::int64_t AudioStartSample = -1;  // of the first sample, counted from the output's start
    // Reused for every packet received from either encoder; writing it hands over its data and
    // leaves it empty.
    ff::PacketPtr Packet = ff::NewPacket();
    ff::FramePtr AudioFrame = ff::NewFrame();
    bool HeaderWritten = false;
};

TCompositeOutput::TCompositeOutput() = default;

// An Open that is never followed by a successful Finish leaves no file behind.
TCompositeOutput::~TCompositeOutput() { Discard(); }

bool TCompositeOutput::AudioCopied() const { return state_ && state_->CopyAudio; }

// Only the first failure is kept; later calls return false without changing the message. error_ is
// written before the atomic failed_ is set, so a thread that sees failed_ also finds the message.
bool TCompositeOutput::Fail(const std::string& message, int code) {
    if (!failed_) {
        // A memory failure gets the plain OutOfMemoryText, with no FFmpeg error text appended.
        if (code == AVERROR(ENOMEM) || message == OutOfMemoryText) {
            outOfMemory_ = true;
            error_ = OutOfMemoryText;
        } else {
            // A negative code adds FFmpeg's text for it in parentheses; code 0 keeps the message
            // alone.
            error_ = code < 0 ? message + " (" + FfmpegErrorText(code) + ")" : message;
        }
        failed_ = true;
    }
    return false;
}

// When MemoryShort reports memory short for a picture of pictureBytes_ bytes, an encoder failure
// is reported as running out of memory instead of with its own message.
bool TCompositeOutput::FailEncoding(const std::string& message, int code) {
    return MemoryShort(pictureBytes_) ? Fail(OutOfMemoryText, 0) : Fail(message, code);
}

int CrfForQuality(TVideoCodec codec, int quality) {
    return CrfForQuality(MediaCodecOf(codec), quality);
}

bool TCompositeOutput::Open(const TCompositeOutputSettings& settings, std::string& error) {
    Discard();
    failed_ = false;
    error_.clear();
    picturesWritten_ = 0;
    outOfMemory_ = false;
    fileName_ = settings.FileName;
    // A negative size (bad format or dimensions) becomes 0. For example, 1920x1080 YUV420P gives
    // 1920*1080*3/2 = 3110400 bytes.
    pictureBytes_ = static_cast<std::size_t>(std::max(
        0, av_image_get_buffer_size(settings.PixelFormat, settings.Width, settings.Height, 1)));
    auto state = std::make_unique<TState>();
    // Unlike Fail, this does not set failed_; it prefixes the file name. Once the temporary
    // exists, it frees the state first so the file is closed, then removes it.
    const auto fail = [&](std::string what, int code) {
        if (code == AVERROR(ENOMEM) || what == OutOfMemoryText) {
            outOfMemory_ = true;
            what = OutOfMemoryText;
            code = 0;
        }
        error = fileName_ + ": " + what + (code < 0 ? " (" + FfmpegErrorText(code) + ")" : "");
        if (!writePath_.empty()) {
            state.reset();
            RemoveTemporary(writePath_);
            writePath_.clear();
        }
        return false;
    };
    // The plain export's rule: no folder, FIFO or read-only file is replaced.
    if (const std::string refusal = ReplaceRefusal(fileName_); !refusal.empty()) {
        error = refusal;
        return false;
    }
    AVFormatContext* raw = nullptr;
    // The muxer is chosen by name, not by the file name's extension.
    int r = avformat_alloc_output_context2(&raw, nullptr, "mp4", nullptr);
    if (r < 0 || raw == nullptr) return fail("cannot set up an MP4 file", r);
    state->Output.reset(raw);
    AVFormatContext* oc = raw;

    const TMediaCodec mediaCodec = MediaCodecOf(settings.Codec);
    const char* encoderName = MediaEncoderName(mediaCodec);
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    if (codec == nullptr) return fail(std::string("the encoder ") + encoderName + " is missing", 0);
    state->Video.reset(avcodec_alloc_context3(codec));
    AVCodecContext* v = state->Video.get();
    v->width = settings.Width;
    v->height = settings.Height;
    v->pix_fmt = settings.PixelFormat;
    v->time_base = settings.TimeBase;
    if (settings.FrameRate.num > 0) v->framerate = settings.FrameRate;
    TagLimitedRange(*v, {settings.ColorSpace, settings.Primaries, settings.Transfer});
    // 0 lets the encoder pick its own thread count.
    v->thread_count = 0;
    // MP4 keeps codec headers in the stream's extradata, not in the packets.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* encoderOptions = nullptr;
    SetX26xOptions(&encoderOptions, mediaCodec, settings.Crf, settings.Preset.c_str());
    // avcodec_open2 takes the options it knows from the dictionary; what is left is freed right
    // after.
    r = avcodec_open2(v, codec, &encoderOptions);
    av_dict_free(&encoderOptions);
    if (r < 0)
        return MemoryShort(pictureBytes_)
                   ? fail(OutOfMemoryText, 0)
                   : fail(std::string("cannot open the encoder ") + encoderName, r);
    state->VideoStream = avformat_new_stream(oc, nullptr);
    if (state->VideoStream == nullptr) return fail("cannot add the video stream", AVERROR(ENOMEM));
    // Copied after avcodec_open2 so the stream parameters include the encoder's extradata.
    avcodec_parameters_from_context(state->VideoStream->codecpar, v);
    TagForApplePlayers(*state->VideoStream->codecpar, mediaCodec);
    // The muxer may change the stream's time base when the header is written, so packets are
    // rescaled at write time, not here.
    state->VideoStream->time_base = v->time_base;
    if (settings.FrameRate.num > 0) state->VideoStream->avg_frame_rate = settings.FrameRate;
    // The MP4 muxer writes a timecode track for a video stream that carries one.
    if (!settings.Timecode.empty())
        av_dict_set(&state->VideoStream->metadata, "timecode", settings.Timecode.c_str(), 0);
    if (!settings.CreationTime.empty())
        av_dict_set(&oc->metadata, "creation_time", settings.CreationTime.c_str(), 0);

    if (settings.Audio != nullptr) {
        const AVCodecParameters* in = settings.Audio->codecpar;
        state->AudioInTimeBase = settings.Audio->time_base;
        // Converts the origin into ticks of the audio stream: 12.5 s at 1/48000 gives 600000.
        state->AudioOrigin = static_cast<std::int64_t>(
            std::llround(settings.OriginSeconds / av_q2d(settings.Audio->time_base)));
        state->CopyAudio = Mp4CarriesAudio(in->codec_id);
        state->AudioStream = avformat_new_stream(oc, nullptr);
        if (state->AudioStream == nullptr) return fail("cannot add the audio stream", 0);
        if (state->CopyAudio) {
            avcodec_parameters_copy(state->AudioStream->codecpar, in);
            // 0 lets the MP4 muxer choose its own tag for the codec instead of keeping the camera
            // container's.
            state->AudioStream->codecpar->codec_tag = 0;
            state->AudioStream->time_base = settings.Audio->time_base;
        } else {
            const AVCodec* dc = avcodec_find_decoder(in->codec_id);
            const AVCodec* ec = avcodec_find_encoder(AV_CODEC_ID_AAC);
            if (dc == nullptr || ec == nullptr)
                return fail(std::string("the sound (") + avcodec_get_name(in->codec_id) +
                                ") cannot be converted to AAC",
                            0);
            state->AudioDecoder.reset(avcodec_alloc_context3(dc));
            avcodec_parameters_to_context(state->AudioDecoder.get(), in);
            state->AudioDecoder->pkt_timebase = settings.Audio->time_base;
            r = avcodec_open2(state->AudioDecoder.get(), dc, nullptr);
            if (r < 0) return fail("cannot open the sound's decoder", r);
            state->AudioEncoder.reset(avcodec_alloc_context3(ec));
            AVCodecContext* a = state->AudioEncoder.get();
            const int rate = AacRateFor(*ec, in->sample_rate);
            a->sample_rate = rate;
            a->sample_fmt = AV_SAMPLE_FMT_FLTP;
            const int channels = in->ch_layout.nb_channels;
            // For example, a native 6-channel layout is kept; 10 channels fall back to stereo, and
            // 0 channels (clamped to 1) to mono.
            if (channels >= 1 && channels <= AacMaxChannels &&
                in->ch_layout.order == AV_CHANNEL_ORDER_NATIVE)
                av_channel_layout_copy(&a->ch_layout, &in->ch_layout);
            else
                av_channel_layout_default(&a->ch_layout, std::clamp(channels, 1, 2));
            a->bit_rate = AacBitRatePerChannel * a->ch_layout.nb_channels;
            // With 1/rate as time base, a frame's pts counts samples.
            a->time_base = AVRational{1, rate};
            if (oc->oformat->flags & AVFMT_GLOBALHEADER) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            r = avcodec_open2(a, ec, nullptr);
            if (r < 0) return fail("cannot open the AAC encoder", r);
            avcodec_parameters_from_context(state->AudioStream->codecpar, a);
            state->AudioStream->time_base = a->time_base;
            // The size is only the starting capacity; av_audio_fifo_write grows it as needed.
            state->Fifo.reset(av_audio_fifo_alloc(a->sample_fmt, a->ch_layout.nb_channels,
                                                  a->frame_size > 0 ? a->frame_size : 1024));
            if (!state->Fifo) return fail(OutOfMemoryText, 0);
        }
    }

    // Everything is written under this name; the target is touched only when Finish puts the file
    // in place.
    writePath_ = CreateTemporaryBeside(fileName_);
    if (writePath_.empty()) return fail("cannot be created", AVERROR(errno));
    // "file:" keeps a name with a colon from being read as another protocol.
    const std::string url = "file:" + writePath_;
    r = avio_open(&oc->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) return fail("cannot be created", r);
    // Fast start reads the file back by this name to move the index to the front.
    av_freep(&oc->url);
    oc->url = av_strdup(url.c_str());
    AVDictionary* options = nullptr;
    SetMp4FastStart(&options);
    r = avformat_write_header(oc, &options);
    av_dict_free(&options);
    if (r < 0) return fail("cannot write the file's header", r);
    state->HeaderWritten = true;

    // The queue and worker are created only after the state is complete, since the worker reads
    // both without locks.
    state_ = std::move(state);
    queue_ =
        std::make_unique<TBoundedQueue<TCameraItem>>(QueueCapacity, QueueBytes, CameraItemBytes);
    try {
        worker_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {  // no room for the thread's stack
        queue_.reset();
        // writePath_ is still set, so fail removes the temporary after the file has been closed
        // here.
        state_.reset();  // closes the file, which fail removes
        return fail(OutOfMemoryText, 0);
    }
    return true;
}

// Called from the producing thread. Push returns false once the queue has been abandoned, for
// example by the worker after a failure.
bool TCompositeOutput::Write(TCameraItem item, std::string& error) {
    if (failed_ || !queue_ || !queue_->Push(std::move(item))) {
        error = fileName_ + ": " + (failed_ ? error_ : std::string("the output is closed"));
        return false;
    }
    return true;
}

void TCompositeOutput::Work() {
    while (auto item = queue_->Pop()) {
        // Items are still popped after a failure so the producer is never left waiting on a full
        // queue.
        if (failed_) continue;  // the rest is taken and dropped, so the writer never waits
        // On the first failure the queue is abandoned, so later Writes are refused with the
        // worker's message.
        if (!Encode(*item)) queue_->Abandon();
    }
}

// Pulls every packet the encoder has ready. EAGAIN (needs more input) and EOF (after the flush in
// Finish) both count as success.
bool TCompositeOutput::DrainVideo() {
    TState& s = *state_;
    for (;;) {
        const int r = avcodec_receive_packet(s.Video.get(), s.Packet.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return FailEncoding("the video encoder failed", r);
        // Converts from the encoder's time base to the one the muxer settled on.
        av_packet_rescale_ts(s.Packet.get(), s.Video->time_base, s.VideoStream->time_base);
        s.Packet->stream_index = s.VideoStream->index;
        const int w = av_interleaved_write_frame(s.Output.get(), s.Packet.get());
        if (w < 0) return Fail("cannot write the video", w);
    }
}

// Same as DrainVideo but for the AAC encoder; its failure is never turned into running out of
// memory.
bool TCompositeOutput::DrainAudio() {
    TState& s = *state_;
    for (;;) {
        const int r = avcodec_receive_packet(s.AudioEncoder.get(), s.Packet.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return Fail("the AAC encoder failed", r);
        av_packet_rescale_ts(s.Packet.get(), s.AudioEncoder->time_base, s.AudioStream->time_base);
        s.Packet->stream_index = s.AudioStream->index;
        const int w = av_interleaved_write_frame(s.Output.get(), s.Packet.get());
        if (w < 0) return Fail("cannot write the sound", w);
    }
}

// The AAC encoder takes whole frames of frame_size samples; only the flush at Finish sends a
// shorter last one. For example, with 1024 and 2500 samples queued, two frames go out and 452 stay
// until flushing sends them.
bool TCompositeOutput::EncodeAudioSamples(bool flushing) {
    TState& s = *state_;
    AVCodecContext* a = s.AudioEncoder.get();
    const int frameSize = a->frame_size > 0 ? a->frame_size : 1024;
    while (av_audio_fifo_size(s.Fifo.get()) >= frameSize ||
           (flushing && av_audio_fifo_size(s.Fifo.get()) > 0)) {
        const int n = std::min(frameSize, av_audio_fifo_size(s.Fifo.get()));
        ff::FramePtr frame = ff::NewFrame();
        frame->nb_samples = n;
        frame->format = a->sample_fmt;
        frame->sample_rate = a->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &a->ch_layout);
        if (av_frame_get_buffer(frame.get(), 0) < 0) return Fail(OutOfMemoryText, 0);
        av_audio_fifo_read(s.Fifo.get(), reinterpret_cast<void**>(frame->data), n);
        // AudioStartSample is -1 only before any frame is decoded; the max treats that as 0.
        frame->pts = std::max<std::int64_t>(0, s.AudioStartSample) + s.AudioSamplesOut;
        s.AudioSamplesOut += n;
        const int r = avcodec_send_frame(a, frame.get());
        if (r < 0) return Fail("the AAC encoder failed", r);
        if (!DrainAudio()) return false;
    }
    return true;
}

// A picture goes to the video encoder; a sound packet is either copied or decoded and fed through
// the resampler and FIFO to AAC.
bool TCompositeOutput::Encode(TCameraItem& item) {
    TState& s = *state_;
    if (item.Kind == TCameraItem::TKind::Picture) {
        const int r = avcodec_send_frame(s.Video.get(), item.Picture.get());
        if (r < 0) return FailEncoding("the video encoder failed", r);
        ++picturesWritten_;
        return DrainVideo();
    }
    // An item without a packet, or any sound when no audio stream was set up, is dropped without
    // error.
    if (s.AudioStream == nullptr || !item.Audio) return true;
    AVPacket* p = item.Audio.get();
    if (s.CopyAudio) {
        // A packet kept from just before the start gets a negative stamp here, which the MP4 edit
        // list leaves out of playback.
        if (p->pts != AV_NOPTS_VALUE) p->pts -= s.AudioOrigin;
        if (p->dts != AV_NOPTS_VALUE) p->dts -= s.AudioOrigin;
        av_packet_rescale_ts(p, s.AudioInTimeBase, s.AudioStream->time_base);
        p->stream_index = s.AudioStream->index;
        // Its byte position in the camera file means nothing in the output.
        p->pos = -1;
        const int w = av_interleaved_write_frame(s.Output.get(), p);
        if (w < 0) return Fail("cannot write the sound", w);
        return true;
    }
    int r = avcodec_send_packet(s.AudioDecoder.get(), p);
    // A corrupt packet (INVALIDDATA) is skipped and decoding goes on.
    if (r < 0 && r != AVERROR_INVALIDDATA) return Fail("cannot decode the sound", r);
    for (;;) {
        r = avcodec_receive_frame(s.AudioDecoder.get(), s.AudioFrame.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
        if (r < 0) return Fail("cannot decode the sound", r);
        AVFrame* in = s.AudioFrame.get();
        AVCodecContext* a = s.AudioEncoder.get();
        // Set once, from the first decoded frame. For example, a frame 0.02 s after the origin at
        // 48000 Hz gives 960; a frame before the origin gives 0.
        if (s.AudioStartSample < 0) {
            const std::int64_t pts = in->pts != AV_NOPTS_VALUE ? in->pts : p->pts;
            const double seconds =
                static_cast<double>(pts - s.AudioOrigin) * av_q2d(s.AudioInTimeBase);
            s.AudioStartSample = std::max<std::int64_t>(0, std::llround(seconds * a->sample_rate));
        }
        // Built on the first decoded frame, since the decoder's real format and layout are known
        // only then.
        if (!s.Resampler) {
            SwrContext* swr = nullptr;
            r = swr_alloc_set_opts2(&swr, &a->ch_layout, a->sample_fmt, a->sample_rate,
                                    &in->ch_layout, static_cast<AVSampleFormat>(in->format),
                                    in->sample_rate, 0, nullptr);
            if (r < 0 || swr == nullptr) return Fail("cannot convert the sound", r);
            s.Resampler.reset(swr);
            r = swr_init(swr);
            if (r < 0) return Fail("cannot convert the sound", r);
        }
        // An upper bound that includes samples the resampler still holds; at least 1 so the buffer
        // can be allocated.
        const int outSamples = swr_get_out_samples(s.Resampler.get(), in->nb_samples);
        ff::FramePtr converted = ff::NewFrame();
        converted->nb_samples = std::max(outSamples, 1);
        converted->format = a->sample_fmt;
        converted->sample_rate = a->sample_rate;
        av_channel_layout_copy(&converted->ch_layout, &a->ch_layout);
        if (av_frame_get_buffer(converted.get(), 0) < 0) return Fail(OutOfMemoryText, 0);
        const int got =
            swr_convert(s.Resampler.get(), converted->data, converted->nb_samples,
                        const_cast<const std::uint8_t**>(in->extended_data), in->nb_samples);
        // Frees the decoded frame so AudioFrame can be reused on the next receive.
        av_frame_unref(in);
        if (got < 0) return Fail("cannot convert the sound", got);
        // Fewer samples written than asked means the FIFO could not grow.
        if (av_audio_fifo_write(s.Fifo.get(), reinterpret_cast<void**>(converted->data), got) < got)
            return Fail(OutOfMemoryText, 0);
        if (!EncodeAudioSamples(false)) return false;
    }
    return true;
}

// Joins the worker before touching the state, so the encoders are used by one thread at a time.
// The steps run in order: video flush, resampler flush, AAC flush, trailer, close, then rename.
// Each step runs only while no failure is recorded.
bool TCompositeOutput::Finish(std::string& error) {
    if (!state_) {
        error = fileName_ + ": nothing was written";
        return false;
    }
    // Closing, unlike Discard's abandon, lets the worker encode what is still queued before Pop
    // ends the loop.
    if (queue_) queue_->Close();
    if (worker_.joinable()) worker_.join();
    TState& s = *state_;
    if (!failed_) {
        // A null frame starts the encoder's drain; DrainVideo then collects every remaining packet
        // up to EOF.
        const int r = avcodec_send_frame(s.Video.get(), nullptr);
        if (r < 0)
            FailEncoding("the video encoder failed", r);
        else
            DrainVideo();
    }
    if (!failed_ && s.AudioEncoder && s.Resampler) {
        // The resampler's filter still holds the last few samples.
        AVCodecContext* a = s.AudioEncoder.get();
        ff::FramePtr rest = ff::NewFrame();
        // swr_convert with no input returns what the resampler's filter still holds.
        rest->nb_samples = std::max(1, swr_get_out_samples(s.Resampler.get(), 0));
        rest->format = a->sample_fmt;
        rest->sample_rate = a->sample_rate;
        av_channel_layout_copy(&rest->ch_layout, &a->ch_layout);
        const int got =
            av_frame_get_buffer(rest.get(), 0) < 0
                ? -1
                : swr_convert(s.Resampler.get(), rest->data, rest->nb_samples, nullptr, 0);
        // When the buffer cannot be allocated (got is -1), these last samples are left out without
        // a failure.
        if (got > 0) av_audio_fifo_write(s.Fifo.get(), reinterpret_cast<void**>(rest->data), got);
    }
    if (!failed_ && s.AudioEncoder) {
        if (EncodeAudioSamples(true)) {
            const int r = avcodec_send_frame(s.AudioEncoder.get(), nullptr);
            if (r < 0)
                Fail("the AAC encoder failed", r);
            else
                DrainAudio();
        }
    }
    // A file with no pictures is refused, even if sound was written.
    if (!failed_ && picturesWritten_ == 0) Fail("no picture to write", 0);
    if (!failed_) {
        const int r = av_write_trailer(s.Output.get());
        if (r < 0) Fail("cannot complete the file", r);
    }
    if (!failed_) {
        // Closed explicitly so a failure to flush the file is caught before it is renamed.
        const int r = avio_closep(&s.Output->pb);
        if (r < 0) Fail("cannot complete the file", r);
    }
    if (!failed_) {
        std::string why;
        if (!PutInPlace(writePath_, fileName_, why))
            Fail("cannot be put in place: " + SystemErrorText(errno), 0);
    }
    if (failed_) {
        error = fileName_ + ": " + error_;
        Discard();
        return false;
    }
    // writePath_ is cleared so the destructor's Discard does not try to remove the file that was
    // just put in place.
    state_.reset();
    queue_.reset();
    writePath_.clear();
    return true;
}

// May be called any number of times. The state is freed (closing the file) before the temporary is
// removed.
void TCompositeOutput::Discard() {
    if (queue_) queue_->Abandon();
    if (worker_.joinable()) worker_.join();
    queue_.reset();
    state_.reset();  // closes the file
    if (!writePath_.empty()) {
        RemoveTemporary(writePath_);
        writePath_.clear();
    }
}

// Before the start, each packet ending more than Tolerance early replaces the one held, so only
// the last is kept. For example, with start 10.0, a packet ending at 9.9913 is held; a packet
// ending at 10.0126 releases it and then itself. After that, every packet passes.
std::vector<TCameraItem> TSoundStart::Take(TCameraItem item) {
    std::vector<TCameraItem> now;
    if (!started_ && item.Time + item.Duration < start_ - Tolerance) {
        if (keepBefore_) before_ = std::move(item);
        return now;
    }
    if (!started_ && before_) now.push_back(std::move(*before_));
    before_.reset();
    started_ = true;
    now.push_back(std::move(item));
    return now;
}
