#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/FfmpegPtr.h"

// How every part of compositing words memory running out (exit 3 on the command line).
inline constexpr const char* OutOfMemoryText = "out of memory";

// What a camera file holds, as far as compositing needs it.
struct TCameraInfo {
    std::string FileName;
    std::string VideoCodec;  // "h264", "hevc", ...
    int StoredWidth = 0;     // the picture as stored, before turning
    int StoredHeight = 0;
    int Rotation = 0;        // clockwise degrees that turn the stored picture upright
    int Width = 0;           // upright and even: the size of every picture the reader gives (a
    int Height = 0;          // picture of another size is scaled into it, its shape kept, centred)
    double Duration = 0;     // seconds of video (camera time of its end)
    double StreamStart = 0;  // file seconds at which camera time 0 lies
    AVRational FrameRate{0, 1};  // the average rate, 0/1 when unknown
    // Of the pictures' timestamps: the video stream's, or one finer where the stream's
    // millisecond stamps are put back on the pictures' grid.
    AVRational TimeBase{1, 1};
    bool FullRange = false;  // the stored luma uses 0..255 rather than 16..235
    int BitDepth = 8;
    // What the reader gives: 8-bit 4:2:0, or 10-bit 4:2:0 for a camera of more than 8 bits.
    AVPixelFormat PictureFormat = AV_PIX_FMT_YUV420P;
    AVColorSpace ColorSpace = AVCOL_SPC_BT709;  // matrix of the pictures (guessed when untagged)
    AVColorPrimaries Primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic Transfer = AVCOL_TRC_UNSPECIFIED;
    // The creation time the file carries, in milliseconds since 1970 as written (many cameras
    // write their local clock there as if it were UTC).
    std::optional<std::int64_t> CreationTimeMs;
    std::string CreationTimeText;  // the "creation_time" tag as written, to be passed on
    std::string Timecode;          // of the first picture, "HH:MM:SS:FF" ("HH:MM:SS;FF" drop-frame)
    // What the reader noticed and set aside (a tag it does not follow), one sentence each.
    std::vector<std::string> Warnings;
    bool HasAudio = false;
    std::string AudioCodec;
    // The files read one after another as one video (FileName first): the chapters of a
    // recording, or FileName alone.
    std::vector<std::string> Chapters;
};

// One item read from a camera file, in file order: an upright picture or an audio packet.
struct TCameraItem {
    enum class TKind { Picture, Audio };
    TKind Kind = TKind::Picture;
    // Picture: 4:2:0 of the info's PictureFormat with limited range, upright, Width x Height; its
    // pts in the info's TimeBase, counted from the stream's start (the first chapter's).
    ff::FramePtr Picture;
    double Time = 0;      // camera seconds of the picture or the packet's start
    double Duration = 0;  // Audio: seconds the packet lasts (0 when not stated)
    // Audio: the packet as stored, its timestamps those of the file (audio stream's time base;
    // a later chapter's moved onto the first chapter's).
    ff::PacketPtr Audio;
};

// The bytes an item holds: its picture's buffers or its packet's data (what a queue of items
// weighs).
std::size_t CameraItemBytes(const TCameraItem& item);

// Whether memory is short now: a few pictures of `pictureBytes` (64 MB at least) cannot be had.
// The encoder libraries report memory running out as a failure of their own (FFmpeg's "Generic
// error in an external library"): where this memory cannot be had either, that is what the
// failure was. Nothing is touched, so that only a limit that holds at once (the address space's,
// a failed mapping) answers yes.
bool MemoryShort(std::size_t pictureBytes);

enum class TReadStatus { Item, End, Error };

// Reads a camera video: demuxes, decodes (H.264, HEVC or whatever libavcodec reads), turns every
// picture upright by the stream's rotation, converts it to 4:2:0 with limited range (8-bit, or
// 10-bit for deeper cameras) in the picture's own colour matrix, scaled to the first picture's
// size when the size changes part-way, and gives real timestamps (variable rates stay variable).
// Camera time is counted from the video stream's start. Only regular files are opened, by path.
// The chapters of a recording are read as one video: each chapter's pictures start at the stated
// end of the video before (as the camera's GPS is counted), its sound at the end of the sound
// before, so that the pictures and the sound run on across a join with none lost or doubled.
class TCameraReader {
  public:
    TCameraReader();
    ~TCameraReader();
    TCameraReader(const TCameraReader&) = delete;
    TCameraReader& operator=(const TCameraReader&) = delete;

    // False with a message naming the file when it is not a video this reader can decode.
    bool Open(const std::string& fileName, std::string& error);
    // The chapters of one recording in their order; the first chapter's facts are the info's,
    // its Duration that of all of them. False with a message naming the chapter that fails.
    bool Open(const std::vector<std::string>& chapters, std::string& error);
    const TCameraInfo& Info() const { return info_; }
    // Audio packets are given by Next only when asked for.
    void SetAudioWanted(bool wanted) { audioWanted_ = wanted; }

    // Moves to the key picture at or before `cameraTime`; Next continues from there.
    bool Seek(double cameraTime, std::string& error);
    TReadStatus Next(TCameraItem& item, std::string& error);

    // The upright picture shown at `cameraTime`: the last one that starts at or before it (the
    // first picture for earlier times). Nothing at all when the file has no pictures.
    std::optional<TCameraItem> PictureAt(double cameraTime, std::string& error);
    // The first picture that starts after `cameraTime` (one frame step on); nothing at the end.
    std::optional<TCameraItem> PictureAfter(double cameraTime, std::string& error);

    AVStream* VideoStream() const;
    AVStream* AudioStream() const;  // nullptr when there is none

  private:
    struct TState;
    bool OpenFile(const std::string& fileName, std::string& error);
    bool OpenLaterChapters(std::string& error);
    bool UseChapter(std::size_t chapter, std::string& error);
    const std::string& FileBeingRead() const;
    // A picture's pts in the file being read, on the recording's timeline.
    std::int64_t VideoTimeline(std::int64_t pts) const;
    // A picture's pts on the timeline put back on the pictures' grid, in the info's TimeBase.
    std::int64_t OnGrid(std::int64_t pts) const;
    // Moves a sound packet of the file being read onto the recording's timeline; false for one
    // that the recording leaves out.
    bool SoundOnTimeline(AVPacket& packet) const;
    bool ReceivePicture(TCameraItem& item, std::string& error);
    std::optional<TCameraItem> PictureNear(double cameraTime, bool after, std::string& error);
    std::unique_ptr<TState> state_;
    TCameraInfo info_;
    bool audioWanted_ = false;
};

// A creation time as written ("2024-05-01T10:20:30.000000Z", or with a zone) counted on by
// `seconds`, in UTC in the same form; the text as it was when it cannot be read or nothing is
// added.
std::string CreationTimeAfter(const std::string& text, double seconds);

// An upright picture of the reader as an RGB image (for showing it).
QImage PictureImage(const AVFrame& picture, AVColorSpace colorSpace);

// The sws colour-matrix constant for a picture's matrix.
int SwsColorSpace(AVColorSpace colorSpace);
