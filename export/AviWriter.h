#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/CompressorSettings.h"
#include "export/EncodeQueue.h"
#include "export/UncompressedAvi.h"
#include "export/VideoServices.h"

enum class TPixelFormat {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};

// The one exception type of the writer; its text is the message the user sees.
class TAviWriterError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TAviWriter;
// Called every 20 compressed frames; setting abort stops the adding of frames.
using TProgressEvent = std::function<void(TAviWriter& sender, int frameCount, bool& abort)>;

// Writes frames into an AVI file: compressed by the selected compressor when a compressor code is
// set, else uncompressed through TUncompressedAvi. The order of a video is BeginVideo, AppendFrame
// any number of times, EndFrameInput, CompleteVideo; everything runs on one thread.
//
// A compressed video's frames are converted to the encoder's format on a thread of their own and
// encoded on another (each a TEncodingThread), so that drawing, converting and encoding three
// frames in turn keep the cores busy; an error of either is raised by the next AppendFrame or by
// CompleteVideo.
//
// An uncompressed video is kept below PartSizeLimit per file: once a frame has carried a file to
// the limit, that file is completed and the next frame begins "name-2.avi", then "name-3.avi"...
//
// Every file is written under a temporary name and the whole video is put in place by
// CompleteVideo, so that a failed, stopped or abandoned video, or two videos of one name written
// at once, never leave a mix of two videos' parts. A part replaces an existing file of its name
// only when that is this program's part of an earlier video of the same frame size and depth;
// earlier parts beyond the new video's last are removed when they are this program's parts of a
// video that was split (this one, or the earlier one under its name); any other file of a part's
// name stays as it was.
class TAviWriter {
  public:
    static constexpr std::uint64_t PartSizeLimit = 2'000'000'000;
    static constexpr int ProgressInterval = 20;
    static constexpr int DefaultQuality = 5000;
    static constexpr int DefaultFrameTime = 1000;
    // The frame time of every export: compressors are listed and located with it (and the frame
    // size), so that each one offered can write the videos the program makes.
    static constexpr int ExportFrameTime = 66;

    TAviWriter();
    // partSizeLimit: the file size that ends a part (tests make it small).
    explicit TAviWriter(std::uint64_t partSizeLimit);
    ~TAviWriter();
    TAviWriter(const TAviWriter&) = delete;
    TAviWriter& operator=(const TAviWriter&) = delete;

    int Width() const { return width_; }
    void SetWidth(int width);  // rounded down to a multiple of 16
    int Height() const { return height_; }
    void SetHeight(int height);  // rounded down to a multiple of 16
    int FrameTime() const { return frameTime_; }
    void SetFrameTime(int milliseconds) { frameTime_ = milliseconds; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch) { stretch_ = stretch; }
    TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat format);
    const std::string& Filename() const { return filename_; }
    void SetFilename(const std::string& name) { filename_ = name; }
    const std::string& WavFileName() const { return wavFileName_; }
    void SetWavFileName(const std::string& name);
    int Quality() const { return quality_; }
    void SetQuality(int quality) { quality_ = quality; }
    void SetOnProgress(TProgressEvent handler) { onProgress_ = std::move(handler); }
    // The file size that ends a part of an uncompressed video (tests make it small).
    void SetPartSizeLimit(std::uint64_t bytes) { partSizeLimit_ = bytes; }

    const std::string& CompressorCode() const { return compressorCode_; }
    int FrameCounter() const { return frameCounter_; }
    bool Aborted() const { return aborted_; }
    bool AddingFrames() const { return addingFrames_; }
    bool ReadyToComplete() const { return readyToComplete_; }

    // One entry of the compressor list: its text, and the code that selects it (empty: none).
    struct TCompressorItem {
        std::string Code;
        std::string Text;
    };
    // "No Compression", then "CODE Short name" for each compressor that takes Width x Height
    // frames at ExportFrameTime.
    std::vector<TCompressorItem> CompressorItems() const;
    // The texts of CompressorItems.
    void ListCompressors(std::vector<std::string>& list) const;
    // Keeps the first four characters; empty clears the compressor.
    void SelectCompressor(const std::string& code);
    // Lets the dialog edit the selected compressor's settings, which it keeps for later videos.
    // Does nothing without a compressor or when the compressor has nothing to set.
    void ConfigureCompressor(const TCompressorConfigure& dialog);
    // The selected compressor, if any.
    const std::optional<TCompressorInfo>& Compressor() const { return compressor_; }

    void BeginVideo(const QImage& frame);
    void AppendFrame(const QImage& frame);
    void EndFrameInput();
    void CompleteVideo();

    // Gives up the video in progress: its files are removed, and an earlier video of its name
    // stays as it was. The destructor does this too.
    void Discard();

    // The files of the current (or last) video, first to last; a file that a failure deleted
    // is left out.
    std::vector<std::string> PartFileNames() const { return parts_; }
    // Files named as parts of the last video that were not this program's parts of an earlier
    // video like it, and stayed as they were (they no longer follow the video's last part).
    const std::vector<std::string>& KeptFiles() const { return kept_; }

  private:
    bool VideoInProgress() const;
    QImage FitFrame(const QImage& frame, int width, int height) const;
    QImage ReduceColours(QImage image) const;
    void BeginUncompressed(const QImage& frame);
    void AppendUncompressed(const QImage& frame);
    void CompleteUncompressed();
    void BeginCompressed();
    void WriteStreamFrame(const QImage& frame);
    void PrepareStreamFormat();
    void CompleteCompressed();
    void BeginPart(const std::string& name, const QImage& frame);
    [[noreturn]] void FailParts(const std::string& message);
    // The frame size and depth of this uncompressed video's parts; nothing for a compressed one.
    std::optional<TUncompressedAvi::TKind> PartKind() const;
    // Puts the files written aside in place, with the earlier video's parts they make obsolete
    // removed (KeptFiles names the others); false with the reason when that failed.
    bool PutPartsInPlace(std::string& error);
    std::string AddFrameError(int error) const;
    [[noreturn]] void Raise(const std::string& message);

    int width_ =
        0;  // the frame size of compressed videos: given by the owner (SetWidth, SetHeight)
    int height_ = 0;
    int frameTime_ = DefaultFrameTime;
    bool stretch_ = true;
    TPixelFormat pixelFormat_ = TPixelFormat::pf24bit;
    std::string filename_;
    std::string wavFileName_;
    int quality_ = DefaultQuality;
    TProgressEvent onProgress_;

    std::string compressorCode_;
    std::optional<TCompressorInfo> compressor_;
    int frameCounter_ = 0;
    bool aborted_ = false;
    bool addingFrames_ = false;
    bool readyToComplete_ = false;
    bool failureReported_ = false;  // an error of this video has been raised already
    bool compressedVideo_ = false;  // the current video goes through the compressor

    TVideoServices services_;
    TCompressedVideo video_;
    // The frames on their way to conversion (shared copies: the caller draws on into its own
    // bitmap), converted on a thread of their own, and the pictures on their way to video_'s
    // encoder; meanwhile only the one thread converts and only the other encodes.
    TEncodingThread<QImage> conversions_;
    TEncodingThread<ff::FramePtr> queue_;
    TUncompressedAvi creator_;
    std::uint64_t partSizeLimit_ = PartSizeLimit;
    bool nextPartDue_ = false;
    int partWidth_ = 0;  // size and depth of every part of an uncompressed video
    int partHeight_ = 0;
    int partBits_ = 24;
    std::vector<std::string> parts_;
    std::vector<std::string> temporaries_;  // where parts_ are written until the video is complete
    std::vector<std::string> kept_;
};

// The file name of part `number` (1 is the name itself): "clip.avi" -> "clip-2.avi".
std::string PartFileName(const std::string& fileName, int number);

// A video named "clip.avi" owns "clip-2.avi", "clip-3.avi"... These are the ones that exist now
// (files, not folders), by number, named as PartFileName names them; numbers need not follow on.
std::vector<std::string> ExistingPartFiles(const std::string& fileName);
