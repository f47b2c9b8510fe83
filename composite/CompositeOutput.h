#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "composite/CameraReader.h"
#include "export/BoundedQueue.h"
#include "export/X26xSetup.h"

enum class TVideoCodec { H264, Hevc };

// The constant-quality value of a quality from 0 to 10000, on the MP4 export's line for the codec.
int CrfForQuality(TVideoCodec codec, int quality);

// What the output file is made of.
struct TCompositeOutputSettings {
    std::string FileName;
    TVideoCodec Codec = TVideoCodec::H264;
    int Crf = 18;
    std::string Preset = X26xPreset;
    int Width = 0, Height = 0;
    AVRational TimeBase{1, 30};  // of the pictures' pts
    AVRational FrameRate{0, 1};  // average, a hint for the encoder; 0/1 when unknown
    AVColorSpace ColorSpace = AVCOL_SPC_BT709;
    AVColorPrimaries Primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic Transfer = AVCOL_TRC_UNSPECIFIED;
    AVPixelFormat PixelFormat = AV_PIX_FMT_YUV420P;  // of the pictures: 8 or 10 bits
    // Passed on for editors that line clips up by them: the creation time and the timecode of the
    // output's first picture, counted on from the camera's (either may be empty).
    std::string CreationTime;
    std::string Timecode;
    // The camera's audio stream (nullptr: no sound), and the camera time that becomes the start
    // of the output, in the file's own seconds (audio stamps are shifted by it).
    const AVStream* Audio = nullptr;
    double OriginSeconds = 0;
};

// The composited video as an MP4 file: pictures encoded with x264 or x265 (8 or 10 bits, tagged as
// the camera's colours, limited range, fast start), the camera's creation time and timecode track
// kept, its audio copied when MP4 players take it as it is and encoded to AAC otherwise (resampled
// where AAC has no such rate). Written under a temporary name beside the file and renamed into
// place only when complete. Encoding and writing run on a thread of their own behind a bounded
// queue; an error there surfaces at the next Write or at Finish.
class TCompositeOutput {
  public:
    // Items waiting to be encoded: this many, and no more bytes than this (one 8K picture).
    static constexpr std::size_t QueueCapacity = 4;
    static constexpr std::size_t QueueBytes = 64u << 20;

    TCompositeOutput();
    ~TCompositeOutput();  // discards an unfinished file
    TCompositeOutput(const TCompositeOutput&) = delete;
    TCompositeOutput& operator=(const TCompositeOutput&) = delete;

    // Opens the encoders and the file; false with a message.
    bool Open(const TCompositeOutputSettings& settings, std::string& error);
    // A picture (pts from 0 in the settings' time base) or an audio packet (the camera's stamps).
    bool Write(TCameraItem item, std::string& error);
    // Flushes, completes and renames the file; false with a message (the file is then gone).
    bool Finish(std::string& error);
    void Discard();

    bool AudioCopied() const;
    // Whether the failure was memory running out (its message then says "out of memory").
    bool OutOfMemory() const { return outOfMemory_; }
    std::int64_t PicturesWritten() const { return picturesWritten_; }
    std::size_t QueueHighWater() const { return queue_ ? queue_->HighWater() : 0; }

  private:
    struct TState;
    void Work();
    bool Encode(TCameraItem& item);
    bool Fail(const std::string& message, int code);
    // A failure of an encoder: memory running out where it is short (see MemoryShort).
    bool FailEncoding(const std::string& message, int code);
    bool DrainVideo();
    bool EncodeAudioSamples(bool flushing);
    bool DrainAudio();

    std::unique_ptr<TState> state_;
    std::unique_ptr<TBoundedQueue<TCameraItem>> queue_;
    std::thread worker_;
    std::atomic<bool> failed_{false};
    std::atomic<bool> outOfMemory_{false};  // set by the worker before failed_
    std::size_t pictureBytes_ = 0;
    std::string error_;  // set by the worker before failed_
    std::atomic<std::int64_t> picturesWritten_{0};
    std::string fileName_, writePath_;
};

// True when MP4 players and editors take this audio codec as it is.
bool Mp4CarriesAudio(AVCodecID codec);

// The camera's sound from a moment on (the output's start): a packet that ends before it is left
// out, but for sound copied as it is the packet just before the first one kept goes in as well,
// stamped before the start. AAC's decoder builds a packet's first samples from the packet before
// it, so without that one the output's first milliseconds would decode otherwise than the
// camera's; the MP4 file's edit list leaves its samples out of what is played.
class TSoundStart {
  public:
    // A packet that ends this little before the start still reaches it.
    static constexpr double Tolerance = 0.0005;

    TSoundStart(double start, bool keepBefore) : start_(start), keepBefore_(keepBefore) {}
    // The packets to write now, in order, for the next packet read (none before the start).
    std::vector<TCameraItem> Take(TCameraItem item);

  private:
    double start_;
    bool keepBefore_;
    bool started_ = false;
    std::optional<TCameraItem> before_;
};
