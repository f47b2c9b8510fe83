/*
 * Builds test clips by running ffmpeg on lavfi test sources, and reads clips back through ffprobe
 * and ffmpeg. MakeClip turns a TClipRecipe into one ffmpeg argument list, and MakeJoinedClip runs
 * it twice and joins the halves with the concat demuxer. The probe helpers parse ffprobe's text
 * output into strings, times and TStreamInfo records. DecodeFrames and PictureNumbers decode to
 * raw rgb24, cut the bytes into frames of the probed size and view each as a QImage. PictureNumber
 * reads back the binary bars MakeClip paints when FirstNumber is set, so such clips can be checked
 * frame by frame.
 */
#include "support/CameraClips.h"

#include <gtest/gtest.h>

#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <sstream>

#include "support/TestSupport.h"

namespace cliptest {

using testsupport::RunCommand;

void MakeClip(const std::filesystem::path& file, const TClipRecipe& recipe) {
    const std::string size = std::to_string(recipe.Width) + "x" + std::to_string(recipe.Height);
    const std::string seconds = std::to_string(recipe.Seconds);
    std::vector<std::string> args = {"-v", "error", "-y", "-f", "lavfi", "-i"};
    // Each picture is NumberBars vertical bars; bar b, found as X·NumberBars/W rounded down, is
    // white at luma 235 when bit b of the frame index plus FirstNumber is set, else black at 16.
    // For example, with FirstNumber 5, frame 0 lights bars 0 and 2.
    if (recipe.FirstNumber >= 0)
        args.push_back("color=c=black:size=" + size + ":rate=" + recipe.Rate +
                       ":duration=" + seconds + ",geq=lum='if(bitand(floor((N+" +
                       std::to_string(recipe.FirstNumber) + ")/pow(2,floor(X*" +
                       std::to_string(NumberBars) + "/W))),1),235,16)':cb=128:cr=128");
    else if (recipe.Grey.empty())
        args.push_back("testsrc2=size=" + size + ":rate=" + recipe.Rate + ":duration=" + seconds);
    else
        args.push_back("color=c=" + recipe.Grey + ":size=" + size + ":rate=" + recipe.Rate +
                       ":duration=" + seconds);
    // Audio is a 440 Hz sine as a second input, at AudioRate and the same duration as the video.
    if (!recipe.Audio.empty()) {
        args.insert(args.end(), {"-f", "lavfi", "-i",
                                 "sine=frequency=440:sample_rate=" +
                                     std::to_string(recipe.AudioRate) + ":duration=" + seconds});
    }
    std::string filters;
    // The frame counter is only drawn over non-bar pictures, where it cannot spoil the bars
    // PictureNumber reads.
    if (recipe.Counter && recipe.FirstNumber < 0)
        filters = "drawtext=text='%{frame_num}':fontsize=" + std::to_string(recipe.Height / 3) +
                  ":fontcolor=white:box=1:boxcolor=black:x=8:y=8";
    if (recipe.VariableRate) {
        if (!filters.empty()) filters += ",";
        // Keeps frames 0 to 29 and every even frame after, then restamps them: the first 30 at
        // N/30 s, the rest at 1 + (N-30)/15 s, so output frame 30 sits at 1.0 s and frame 31 at
        // about 1.067 s.
        filters += "select='lt(n,30)+eq(mod(n,2),0)',setpts='if(lt(N,30),N/30,1+(N-30)/15)/TB'";
    }
    if (!filters.empty()) args.insert(args.end(), {"-vf", filters});
    // vfr keeps those timestamps as they are instead of evening them out to a constant rate.
    if (recipe.VariableRate) args.insert(args.end(), {"-fps_mode", "vfr"});
    args.insert(args.end(), {"-c:v", recipe.VideoCodec, "-pix_fmt", recipe.PixelFormat});
    if (recipe.VideoCodec == "libx264")
        args.insert(args.end(), {"-preset", "ultrafast", "-g", "15"});
    if (recipe.VideoCodec == "libx265")
        args.insert(args.end(), {"-preset", "ultrafast", "-x265-params", "log-level=error"});
    args.insert(args.end(), recipe.EncoderOptions.begin(), recipe.EncoderOptions.end());
    if (!recipe.Audio.empty()) args.insert(args.end(), {"-c:a", recipe.Audio});
    if (recipe.FastStart) args.insert(args.end(), {"-movflags", "+faststart"});
    if (recipe.Timecode) args.insert(args.end(), {"-timecode", "01:00:00:00"});
    if (!recipe.CreationTime.empty())
        args.insert(args.end(), {"-metadata", "creation_time=" + recipe.CreationTime});
    // A rotated clip is first encoded beside the target under a straight- prefix, which is left on
    // disk.
    const std::filesystem::path straight =
        recipe.Rotation != 0 ? file.parent_path() / ("straight-" + file.filename().string()) : file;
    args.push_back(straight.string());
    auto r = RunCommand("ffmpeg", args);
    // ASSERT_EQ returns from this void function on failure, so a failed encode skips the rotation
    // step.
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    if (recipe.Rotation != 0) {
        // The tag is taken when the stream is copied into a new file.
        r = RunCommand("ffmpeg", {"-v", "error", "-y", "-i", straight.string(), "-map", "0", "-c",
                                  "copy", "-metadata:s:v:0",
                                  "rotate=" + std::to_string(recipe.Rotation), file.string()});
        ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    }
}

void MakeJoinedClip(const std::filesystem::path& file, const TClipRecipe& first,
                    const TClipRecipe& second) {
    // Both halves are written as .ts files beside the target, named after its stem, and are not
    // removed.
    const std::filesystem::path a = file.parent_path() / ("first-" + file.stem().string() + ".ts");
    const std::filesystem::path b = file.parent_path() / ("second-" + file.stem().string() + ".ts");
    MakeClip(a, first);
    MakeClip(b, second);
    const std::filesystem::path list = file.parent_path() / (file.stem().string() + ".txt");
    // One file line per half, in order; -safe 0 lets the concat demuxer accept these full paths,
    // and -c copy joins without re-encoding.
    testsupport::WriteFile(list, "file '" + a.string() + "'\nfile '" + b.string() + "'\n");
    const auto r = RunCommand("ffmpeg", {"-v", "error", "-y", "-f", "concat", "-safe", "0", "-i",
                                         list.string(), "-c", "copy", file.string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
}

std::string ProbeEntry(const std::filesystem::path& file, const std::string& entry,
                       const std::string& select) {
    std::vector<std::string> args = {"-v", "error"};
    if (!select.empty()) args.insert(args.end(), {"-select_streams", select});
    args.insert(args.end(), {"-show_entries", entry, "-of", "default=nw=1:nk=1", file.string()});
    const auto r = RunCommand("ffprobe", args);
    // Only the first line of output is returned, or an empty string when there is none.
    std::string value = r.Output.substr(0, r.Output.find('\n'));
    return value;
}

std::vector<double> FrameTimes(const std::filesystem::path& file) {
    const auto r = RunCommand("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                          "frame=pts_time", "-of", "csv=p=0", file.string()});
    std::vector<double> times;
    std::istringstream in(r.Output);
    for (std::string line; std::getline(in, line);) {
        // Anything after a first comma is cut off and empty lines are skipped; a value QString
        // cannot parse counts as 0.
        const auto comma = line.find(',');
        if (comma != std::string::npos) line = line.substr(0, comma);
        if (!line.empty()) times.push_back(QString::fromStdString(line).toDouble());
    }
    return times;
}

std::vector<TStreamInfo> Streams(const std::filesystem::path& file) {
    const auto r = RunCommand(
        "ffprobe",
        {"-v", "error", "-show_entries",
         "stream=codec_type,codec_name,width,height,start_time,duration,codec_tag_string,"
         "pix_fmt",
         "-of", "default=nw=0", file.string()});
    std::vector<TStreamInfo> streams;
    std::istringstream in(r.Output);
    for (std::string line; std::getline(in, line);) {
        // Each [STREAM] line opens a record; lines before the first, and [/STREAM] with no '=',
        // are skipped.
        if (line == "[STREAM]") streams.emplace_back();
        const auto eq = line.find('=');
        if (streams.empty() || eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        TStreamInfo& s = streams.back();
        // Every value is also parsed as a number, which is 0 for text such as N/A.
        const double number = QString::fromStdString(value).toDouble();
        if (key == "codec_type") s.Type = value;
        if (key == "codec_name") s.Codec = value;
        if (key == "width") s.Width = static_cast<int>(number);
        if (key == "height") s.Height = static_cast<int>(number);
        if (key == "start_time") s.Start = number;
        if (key == "duration") s.Duration = number;
        if (key == "codec_tag_string") s.Tag = value;
        if (key == "pix_fmt") s.PixelFormat = value;
    }
    return streams;
}

std::vector<QImage> DecodeFrames(const std::filesystem::path& file, const std::vector<int>& frames,
                                 const std::filesystem::path& scratch) {
    std::vector<QImage> images;
    const auto streams = Streams(file);
    int w = 0, h = 0;
    // No break, so the last video stream's size is used, unlike PictureNumbers, which takes the
    // first.
    for (const auto& s : streams)
        if (s.Type == "video") {
            w = s.Width;
            h = s.Height;
        }
    QStringList picks;
    // The comma inside eq() is escaped for the filter graph; the picks are joined with +, so
    // frames come out in stream order, not the order of frames, and a repeated number yields one
    // picture.
    for (int f : frames) picks << QStringLiteral("eq(n\\,%1)").arg(f);
    const auto probe =
        RunCommand("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                               "stream_side_data=rotation", "-of", "csv=p=0", file.string()});
    // The side-data rotation is read as an integer, e.g. -90 becomes 90; ffmpeg turns the picture
    // on decode, so width and height swap for quarter turns.
    const int rotation = std::abs(std::atoi(probe.Output.c_str()));
    if (rotation == 90 || rotation == 270) std::swap(w, h);
    const std::filesystem::path raw = scratch / "frames.rgb";
    const auto r =
        RunCommand("ffmpeg", {"-v", "error", "-y", "-i", file.string(), "-vf",
                              "select='" + picks.join('+').toStdString() + "'", "-fps_mode",
                              "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", raw.string()});
    EXPECT_EQ(r.ExitCode, 0) << r.Errors;
    const std::string bytes = testsupport::ReadFile(raw);
    // rgb24 is 3 bytes a pixel; a short tail is ignored, and a zero size yields no images.
    const std::size_t frameBytes = static_cast<std::size_t>(w) * h * 3;
    for (std::size_t off = 0; frameBytes > 0 && off + frameBytes <= bytes.size();
         off += frameBytes) {
        QImage image(reinterpret_cast<const uchar*>(bytes.data() + off), w, h, w * 3,
                     QImage::Format_RGB888);
        // The QImage above only views the byte string; converting makes a separate copy that
        // outlives it.
        images.push_back(image.convertToFormat(QImage::Format_RGB32));
    }
    return images;
}

int PictureNumber(const QImage& image) {
    // Samples one row an eighth of the way down, at the centre of each bar: with 8 bars on 320
    // pixels, bar 0 is read at x=20 and bar 1 at x=60.
    const int y = image.height() / 8;
    int number = 0;
    for (int bit = 0; bit < NumberBars; ++bit) {
        const int x = (2 * bit + 1) * image.width() / (2 * NumberBars);
        const int level = qGray(image.pixel(x, y));
        if (level > 96 && level < 160) return -1;  // neither black nor white: no number
        if (level >= 160) number |= 1 << bit;
    }
    return number;
}

std::vector<int> PictureNumbers(const std::filesystem::path& file) {
    int w = 0, h = 0;
    for (const auto& s : Streams(file))
        if (s.Type == "video" && w == 0) {
            w = s.Width;
            h = s.Height;
        }
    // The raw dump sits beside the clip and is removed once read.
    const std::filesystem::path raw = file.parent_path() / (file.stem().string() + ".rgb");
    const auto r = RunCommand(
        "ffmpeg", {"-v", "error", "-y", "-i", file.string(), "-map", "0:v:0", "-fps_mode",
                   "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", raw.string()});
    EXPECT_EQ(r.ExitCode, 0) << r.Errors;
    const std::string bytes = testsupport::ReadFile(raw);
    std::filesystem::remove(raw);
    std::vector<int> numbers;
    const std::size_t frameBytes = static_cast<std::size_t>(w) * h * 3;
    // Every decoded frame is read in stream order, so an index here is a frame's position in the
    // file.
    for (std::size_t off = 0; frameBytes > 0 && off + frameBytes <= bytes.size(); off += frameBytes)
        numbers.push_back(PictureNumber(QImage(reinterpret_cast<const uchar*>(bytes.data() + off),
                                               w, h, w * 3, QImage::Format_RGB888)));
    return numbers;
}

long SoundSamples(const std::filesystem::path& file) {
    const std::filesystem::path raw = file.parent_path() / (file.stem().string() + ".pcm");
    // The first audio stream is mixed to mono 16-bit little-endian, so the byte count over 2 is
    // the number of samples at the stream's own rate.
    const auto r = RunCommand("ffmpeg", {"-v", "error", "-y", "-i", file.string(), "-map", "0:a:0",
                                         "-ac", "1", "-f", "s16le", raw.string()});
    EXPECT_EQ(r.ExitCode, 0) << r.Errors;
    const auto bytes = static_cast<long>(testsupport::ReadFile(raw).size());
    std::filesystem::remove(raw);
    return bytes / 2;
}

double MeanLevel(const QImage& image, const QRect& area) {
    double sum = 0;
    long count = 0;
    // QRect's bottom and right are inclusive, so the loops cover every pixel of area; the result
    // is the mean channel value, 0 to 255, or 0 for an empty area.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum += qRed(p) + qGreen(p) + qBlue(p);
            count += 3;
        }
    return count > 0 ? sum / count : 0;
}

double MeanDifference(const QImage& a, const QRect& area, const QImage& b) {
    double sum = 0;
    long count = 0;
    // b is laid on area's top-left and only the overlap of b and area is compared; with no overlap
    // 1e9 is returned, far above any real mean.
    for (int y = 0; y < b.height() && y < area.height(); ++y)
        for (int x = 0; x < b.width() && x < area.width(); ++x) {
            const QRgb p = a.pixel(area.left() + x, area.top() + y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
            count += 3;
        }
    return count > 0 ? sum / count : 1e9;
}

}  // namespace cliptest
