#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "export/EncodeQueue.h"
#include "export/FrameClock.h"

// Videos for today's editors and players, beside the AVI writer: MP4 (H.264 or HEVC), MOV
// (QuickTime Animation, ProRes 4444 or PNG, with alpha) and WebM (VP9 with alpha), written through
// libavformat. Frames are encoded on the encoding thread (TEncodeQueue) while the caller draws the
// next one: by libavcodec's encoders, and QuickTime Animation by our own (TQtRleEncoder).

enum class TMediaContainer { Mp4, Mov, Webm };
enum class TMediaCodec { H264, Hevc, QtRle, ProRes, Png, Vp9 };

// The frame rate of an MP4, MOV or WebM when none is asked for: the one editors and cameras use
// (66 ms a frame belongs to the AVI).
inline constexpr TFrameRate MediaDefaultRate{30000, 1001};

struct TMediaSettings {
    TMediaCodec Codec = TMediaCodec::H264;
    // Every frame has this size. The 4:2:0 codecs (H.264, HEVC, VP9) take even sizes: an odd
    // last column or row is left out.
    int Width = 0;
    int Height = 0;
    TFrameRate Rate = Rate66ms;
    // 0..10000 as in the quality list, mapped onto the codec's own scale (CrfForQuality); the
    // lossless codecs and ProRes have none.
    int Quality = 10000;
};

// The container for a file name's extension (.mp4, .mov, .webm in any case), if it is one of them.
std::optional<TMediaContainer> MediaContainerFor(const std::string& fileName);
// The refusal for any other extension, listing the ones there are.
std::string UnknownFormatMessage(const std::string& fileName);
TMediaCodec DefaultCodecFor(TMediaContainer container);
bool CodecFits(TMediaCodec codec, TMediaContainer container);
// The codecs that keep the background transparent.
bool IsTransparentCodec(TMediaCodec codec);
// "h264", "hevc", "qtrle", "prores", "png", "vp9".
std::optional<TMediaCodec> MediaCodecByName(const std::string& name);
const char* MediaCodecName(TMediaCodec codec);
// libavcodec's encoder of the codec: "libx264", "libx265", "qtrle"...
const char* MediaEncoderName(TMediaCodec codec);
// The codecs a container takes, as "h264|hevc".
std::string CodecNamesFor(TMediaContainer container);

// The constant-quality value for a quality of the quality list, on a straight line between the
// codec's values for 0 and 10000 (rounded to the nearest step):
//   H.264 (x264 CRF)  10000 -> 18 (visually lossless) ... 0 -> 28
//   HEVC (x265 CRF)   10000 -> 20 ... 0 -> 30   (x265 looks as good a few steps higher)
//   VP9 (libvpx CRF)  10000 -> 15 ... 0 -> 40
// Answers -1 for the codecs without such a scale (QuickTime Animation and PNG are lossless,
// ProRes has its fixed profile).
int CrfForQuality(TMediaCodec codec, int quality);

class TMediaWriterError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One video file. Open creates it (under a temporary name beside it), opens the encoder and writes
// the header; Write hands a frame to the encoding thread; Finish waits for the encoder, flushes it,
// writes the index (MP4: at the front of the file) and renames the file into place. A failure is
// raised as TMediaWriterError: at once when the call itself fails, else (an encoder error on the
// thread) at the next Write or at Finish; the file is then removed, and an earlier file of that
// name stays as it was. Destroyed unfinished, the file is discarded.
//
// Frames are QImages of the settings' size: RGB32 (opaque) or ARGB32 with straight alpha
// (premultiplied images are converted); the transparent codecs keep the alpha, the others drop it.
class TMediaWriter {
  public:
    TMediaWriter();
    ~TMediaWriter();
    TMediaWriter(const TMediaWriter&) = delete;
    TMediaWriter& operator=(const TMediaWriter&) = delete;

    void Open(const std::string& fileName, const TMediaSettings& settings);
    void Write(const QImage& frame);
    void Finish();
    void Discard();

    bool IsOpen() const { return state_ != nullptr; }
    // Frames handed over since Open.
    std::int64_t FramesWritten() const { return framesWritten_; }
    const std::string& FileName() const { return fileName_; }

  private:
    struct TState;
    void OpenOwnEncoder();
    int EncodeFrame(const QImage& frame);  // on the encoding thread
    int Drain(bool flushing);
    int WritePacket();
    [[noreturn]] void Fail(const std::string& message);

    std::unique_ptr<TState> state_;
    TEncodeQueue queue_;
    std::string fileName_;
    std::string writePath_;
    TMediaSettings settings_;
    std::int64_t framesWritten_ = 0;
};
