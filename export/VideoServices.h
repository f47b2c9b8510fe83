#pragma once

#include <QImage>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/CompressorSettings.h"
#include "export/FfmpegPtr.h"

// The video services the writer relies on, over FFmpeg: the installed compressors (the
// libavcodec encoders whose streams the AVI muxer can store, each under its four-character code),
// locating one by code, the settings each keeps, and an AVI file with one video stream that
// compresses frames as they are written.

class TVideoServices {
  public:
    TVideoServices();

    // Every compressor that opens for frames of width x height shown frameTime milliseconds
    // each, one per code, in libavcodec's order. Trying them all takes a moment (some encoders
    // start slowly).
    std::vector<TCompressorInfo> InstalledCompressors(int width, int height, int frameTime) const;
    // The compressor for a four-character code (exact or in another case, and the other codes
    // the AVI format knows for the same stream kind), if one opens for those frames.
    std::optional<TCompressorInfo> LocateCompressor(const std::string& code, int width, int height,
                                                    int frameTime) const;

    // The compressor's settings: those kept from its dialog, else its defaults.
    TCompressorSettings Settings(const TCompressorInfo& info) const;
    void KeepSettings(const TCompressorInfo& info, const TCompressorSettings& settings);

    static TCompressorSettings DefaultSettings(const TCompressorCaps& caps);

  private:
    std::map<std::string, TCompressorSettings> kept_;  // by encoder name
};

// What TCompressedVideo::Prepare could not do.
enum class TPrepareFailure { None, Encoder, Header, Converter };

struct TPrepareResult {
    TPrepareFailure Failure = TPrepareFailure::None;
    int Error = 0;         // FFmpeg error code
    std::string Unused{};  // options the encoder did not take (Error is then "option not found")
};

// One AVI file with one compressed video stream. Create opens the file (under a temporary name
// beside it) and adds the stream; Prepare opens the encoder and writes the header; WriteFrame
// compresses a frame of the prepared size; Finish flushes the encoder, writes the index, closes and
// renames the file into place. Discard closes and deletes.
//
// WriteFrame is Convert then Encode, which may run on two threads (one each), so that a frame is
// converted while the one before is encoded: Convert uses only the converter and its pictures,
// Encode only the encoder and the file; pictures are encoded in the order they were converted.
class TCompressedVideo {
  public:
    TCompressedVideo();
    ~TCompressedVideo();
    TCompressedVideo(const TCompressedVideo&) = delete;
    TCompressedVideo& operator=(const TCompressedVideo&) = delete;

    int CreateFile(const std::string& fileName);  // 0 or an FFmpeg error code
    bool CreateStream();
    TPrepareResult Prepare(const TCompressorInfo& info, const TCompressorSettings& settings,
                           int width, int height, int frameTime, int quality);
    // frame: width x height, Format_RGB32 or Format_ARGB32 (its own bytesPerLine is honoured).
    int WriteFrame(const QImage& frame);
    // The frame in the encoder's format, into a picture of its own (reused once the encoder has let
    // go of it). 0 or an FFmpeg error code.
    int Convert(const QImage& frame, ff::FramePtr& picture);
    // Compresses a picture from Convert and writes what the encoder gives back.
    int Encode(const ff::FramePtr& picture);
    // putInPlace false leaves the complete file under TemporaryName() for the caller to put in
    // place (PutInPlace) or remove (RemoveTemporary).
    int Finish(bool putInPlace = true);
    void Discard();
    const std::string& TemporaryName() const { return writePath_; }

    bool Open() const;
    bool Prepared() const;
    // A write to the file failed: what is in it cannot be completed.
    bool Broken() const { return broken_; }
    std::int64_t FramesWritten() const { return framesWritten_; }

  private:
    struct TState;
    int Drain(bool flushing);
    static int AddPicture(TState& s);
    std::unique_ptr<TState> state_;
    std::string fileName_;
    std::string writePath_;  // the temporary name written to until Finish
    std::int64_t framesConverted_ = 0;
    std::int64_t framesWritten_ = 0;
    bool broken_ = false;
};

// av_strerror's text for an FFmpeg error code.
std::string FfmpegErrorText(int error);

// The library's own notes never reach the terminal: every failure reaches the user through the
// writer's messages, and a compressor that fails its trial is simply not listed. Set once, for
// the whole program, at the first use of the video services (the program's start calls it too).
void QuietFfmpegLog();
