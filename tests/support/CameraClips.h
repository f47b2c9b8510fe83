#pragma once

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

// Camera clips made by the ffmpeg program for the compositing tests, and what ffprobe/ffmpeg read
// back from files: a reader nobody here wrote.
namespace cliptest {

struct TClipRecipe {
    int Width = 320;
    int Height = 180;
    std::string Rate = "30000/1001";
    double Seconds = 2.0;
    bool Counter = true;        // the frame number drawn large in the picture
    bool VariableRate = false;  // 30 fps for the first second, 15 fps after
    int Rotation = 0;           // the "rotate" tag: degrees to turn clockwise for display
    std::string Grey;           // a flat colour such as "0xD0D0D0" instead of the pattern
    // >= 0: instead of the pattern, each picture shows its number (this plus its index) as
    // NumberBars bars across it, one bit each (white for 1), lowest bit on the left; no counter.
    int FirstNumber = -1;
    std::string PixelFormat = "yuv420p";
    std::string VideoCodec = "libx264";
    std::string Audio = "aac";  // "" for none; "pcm_s16le" for sound MP4 cannot carry
    int AudioRate = 48000;
    bool Timecode = false;     // a timecode (data) track; needs a .mov name
    std::string CreationTime;  // e.g. "2024-05-01T10:20:30Z"
    bool FastStart = false;    // the index at the front of the file
    // More options for the encoder, e.g. the colour tags {"-color_trc", "arib-std-b67", ...}.
    std::vector<std::string> EncoderOptions;
};

// Writes the clip; the name's extension chooses the container. Fails the test when ffmpeg fails.
void MakeClip(const std::filesystem::path& file, const TClipRecipe& recipe);

// Two clips joined into one file (MPEG-TS, whose pictures carry their own parameters), as a
// camera that changes picture size part-way writes them; its timestamps run on across the join.
void MakeJoinedClip(const std::filesystem::path& file, const TClipRecipe& first,
                    const TClipRecipe& second);

// The number a picture of a numbered clip shows (read along a row near its top); -1 for a picture
// that shows none.
inline constexpr int NumberBars = 10;
int PictureNumber(const QImage& image);
// The numbers that the pictures of a file's video show, in order, as ffmpeg decodes them.
std::vector<int> PictureNumbers(const std::filesystem::path& file);
// The sound samples (per channel) that ffmpeg decodes from a file's first audio stream.
long SoundSamples(const std::filesystem::path& file);

// What ffprobe says of one entry, as "-show_entries" names it (e.g. "format_tags=creation_time",
// "stream=pix_fmt" with "-select_streams v:0" given in `select`); "" when absent.
std::string ProbeEntry(const std::filesystem::path& file, const std::string& entry,
                       const std::string& select = "");

// The presentation times of the video frames, in seconds, as ffprobe reads them.
std::vector<double> FrameTimes(const std::filesystem::path& file);

struct TStreamInfo {
    std::string Type;  // video, audio, data...
    std::string Codec;
    int Width = 0, Height = 0;
    double Start = 0, Duration = 0;
    std::string Tag;
    std::string PixelFormat;
};
std::vector<TStreamInfo> Streams(const std::filesystem::path& file);

// Decodes the video frames with the given indices (ffmpeg turns rotated video upright).
std::vector<QImage> DecodeFrames(const std::filesystem::path& file, const std::vector<int>& frames,
                                 const std::filesystem::path& scratch);

// The mean of the red, green and blue values over a rectangle.
double MeanLevel(const QImage& image, const QRect& area);
// The mean absolute difference of two images' RGB values over a rectangle of the first and the
// whole of the second (same size).
double MeanDifference(const QImage& a, const QRect& area, const QImage& b);

}  // namespace cliptest
