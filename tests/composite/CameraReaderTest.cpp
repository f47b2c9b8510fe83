/*
 * Tests TCameraReader on clips that the support helpers make with ffmpeg, and checks them against
 * ffprobe's timestamps and ffmpeg's own decoding. Each test opens a reader on one file and reads
 * its stated facts from Info(). It then either drains every item through Next (ReadAll) or fetches
 * a single picture with PictureAt and compares it pixel by pixel. The failure tests check only
 * that Open returns false and that its error text names the file or the reason.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QImage>
#include <QRect>
#include <cmath>

#include "composite/CameraReader.h"
#include "support/CameraClips.h"
#include "support/TestSupport.h"

using namespace cliptest;

namespace {

// Collects items until Next returns anything other than Item, which covers both the clean end and
// a failure; the empty error afterwards tells the two apart, so a read that fails part-way shows
// up here.
std::vector<TCameraItem> ReadAll(TCameraReader& reader) {
    std::vector<TCameraItem> items;
    std::string error;
    // Each item is moved out and then reset to {}, so every call to Next starts from an empty item
    // rather than a moved-from one.
    for (TCameraItem item; reader.Next(item, error) == TReadStatus::Item; item = {})
        items.push_back(std::move(item));
    EXPECT_EQ(error, "");
    return items;
}

}  // namespace

// Every picture comes with the time ffprobe gives it, at constant and variable rates, and the
// stated facts of the file (size, rate, creation time, sound) are read.
TEST(CameraReader, TimestampsFollowTheFileAtConstantAndVariableRates) {
    testsupport::TempDir dir;
    struct TCase {
        const char* Name;
        bool Variable;
    } cases[] = {{"constant.mp4", false}, {"variable.mp4", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TClipRecipe recipe;
        recipe.VariableRate = c.Variable;
        recipe.CreationTime = "2024-05-01T10:20:30Z";
        MakeClip(dir / c.Name, recipe);
        // ffprobe's stamps are absolute, while the reader's start at the first picture, so each
        // expected value is taken relative to expected[0] below.
        const std::vector<double> expected = FrameTimes(dir / c.Name);
        ASSERT_GT(expected.size(), 20u);

        TCameraReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open((dir / c.Name).string(), error)) << error;
        const TCameraInfo& info = reader.Info();
        EXPECT_EQ(info.Width, 320);
        EXPECT_EQ(info.Height, 180);
        EXPECT_EQ(info.VideoCodec, "h264");
        EXPECT_TRUE(info.HasAudio);
        EXPECT_NEAR(info.Duration, 2.0, 0.1);
        ASSERT_TRUE(info.CreationTimeMs.has_value());
        // The creation time is compared as milliseconds since the epoch, parsed from the same ISO
        // text that went into the recipe.
        EXPECT_EQ(*info.CreationTimeMs,
                  QDateTime::fromString("2024-05-01T10:20:30Z", Qt::ISODate).toMSecsSinceEpoch());

        const auto items = ReadAll(reader);
        std::vector<double> times;
        for (const auto& item : items)
            if (item.Kind == TCameraItem::TKind::Picture) {
                times.push_back(item.Time);
                // Pictures from this default recipe come out 8-bit YUV 4:2:0 at the stored width.
                EXPECT_EQ(item.Picture->format, AV_PIX_FMT_YUV420P);
                EXPECT_EQ(item.Picture->width, 320);
            }
        ASSERT_EQ(times.size(), expected.size());
        for (std::size_t k = 0; k < times.size(); ++k)
            EXPECT_NEAR(times[k], expected[k] - expected[0], 1e-4) << "picture " << k;
        // In the variable-rate clip, the step from picture 39 to picture 40 must be 1/15 s, within
        // 5 ms.
        if (c.Variable) {
            EXPECT_NEAR(times[40] - times[39], 1.0 / 15, 0.005);
        }
    }
}

// A rotated phone clip comes out upright: the same size and the same picture as ffmpeg shows it.
TEST(CameraReader, RotatedVideoIsTurnedUprightAsPlayersShowIt) {
    testsupport::TempDir dir;
    for (int rotation : {90, 180, 270}) {
        SCOPED_TRACE(rotation);
        const auto file = dir / ("turned" + std::to_string(rotation) + ".mp4");
        TClipRecipe recipe;
        recipe.Rotation = rotation;
        recipe.Audio.clear();
        MakeClip(file, recipe);
        TCameraReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(file.string(), error)) << error;
        // Quarter turns of 90 and 270 swap the 320 x 180 size; a turn of 180 keeps it.
        const bool turned = rotation != 180;
        EXPECT_EQ(reader.Info().Width, turned ? 180 : 320);
        EXPECT_EQ(reader.Info().Height, turned ? 320 : 180);
        // Picture 15 at 30000/1001 fps lies at about 0.5005 s and picture 16 at about 0.5339 s;
        // the extra millisecond keeps the request past 15's stamp despite rounding.
        const auto shown = reader.PictureAt(15 * 1001.0 / 30000 + 0.001, error);  // picture 15
        ASSERT_TRUE(shown.has_value()) << error;
        const QImage ours = PictureImage(*shown->Picture, reader.Info().ColorSpace);
        // ffmpeg decodes the same picture 15 from the file as a reference, with its own handling
        // of the rotation.
        const auto theirs = DecodeFrames(file, {15}, dir.Path());
        ASSERT_EQ(theirs.size(), 1u);
        ASSERT_EQ(theirs[0].size(), ours.size());
        EXPECT_LT(MeanDifference(theirs[0], theirs[0].rect(), ours),
                  5.0);  // chroma filtering differs
        // Turned the wrong way, the picture would differ plainly.
        const QImage wrong = ours.transformed(QTransform().rotate(180));
        EXPECT_GT(MeanDifference(theirs[0], theirs[0].rect(), wrong), 20.0);
    }
}

// Full-range pictures become 8-bit limited range, 10-bit ones 10-bit limited range, with the
// same colours.
TEST(CameraReader, FullRangeAndTenBitPicturesKeepTheirLevels) {
    testsupport::TempDir dir;
    struct TCase {
        const char* File;
        const char* Codec;
        const char* Format;
        AVPixelFormat Given;
    } cases[] = {{"full.mp4", "libx264", "yuvj420p", AV_PIX_FMT_YUV420P},
                 {"ten.mp4", "libx264", "yuv420p10le", AV_PIX_FMT_YUV420P10},
                 {"ten-hevc.mkv", "libx265", "yuv420p10le", AV_PIX_FMT_YUV420P10},
                 {"limited.mp4", "libx264", "yuv420p", AV_PIX_FMT_YUV420P}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        TClipRecipe recipe;
        recipe.Grey = "0xD8D8D8";
        // The clip is one flat grey with no counter, so the mean levels compare alike whichever
        // picture each side decodes.
        recipe.Counter = false;
        recipe.Audio.clear();
        recipe.Seconds = 0.5;
        recipe.VideoCodec = c.Codec;
        recipe.PixelFormat = c.Format;
        MakeClip(dir / c.File, recipe);
        TCameraReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open((dir / c.File).string(), error)) << error;
        const auto shown = reader.PictureAt(0.1, error);
        ASSERT_TRUE(shown.has_value()) << error;
        EXPECT_EQ(shown->Picture->format, c.Given);
        EXPECT_EQ(reader.Info().PictureFormat, c.Given);
        EXPECT_EQ(shown->Picture->color_range, AVCOL_RANGE_MPEG);
        const auto theirs = DecodeFrames(dir / c.File, {3}, dir.Path());
        ASSERT_EQ(theirs.size(), 1u);
        const QImage ours = PictureImage(*shown->Picture, reader.Info().ColorSpace);
        EXPECT_NEAR(MeanLevel(ours, ours.rect()), MeanLevel(theirs[0], theirs[0].rect()), 2.0);
        // Limited-range luma of a light grey: well inside 16..235, never clipped to either end.
        const int y = c.Given == AV_PIX_FMT_YUV420P
                          ? shown->Picture->data[0][0]
                          : reinterpret_cast<const std::uint16_t*>(shown->Picture->data[0])[0] / 4;
        EXPECT_GT(y, 150);
        EXPECT_LT(y, 235);
    }
}

TEST(CameraReader, RefusesFilesWithoutVideo) {
    testsupport::TempDir dir;
    // 5000 copies of one byte form no container that ffmpeg can open.
    testsupport::WriteFile(dir / "noise.mp4", std::string(5000, '\x5a'));
    // A sound-only file: it has a stream, but no video.
    const auto r = testsupport::RunCommand(
        "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac",
                   (dir / "sound.m4a").string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    // missing.mp4 is never created, so opening it fails on the missing file.
    for (const char* name : {"noise.mp4", "sound.m4a", "missing.mp4"}) {
        SCOPED_TRACE(name);
        TCameraReader reader;
        std::string error;
        EXPECT_FALSE(reader.Open((dir / name).string(), error));
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
}

// A FIFO or a device is refused at once (opening one would wait for a writer for ever); names that
// look like other protocols' addresses are files like any other, and a still picture under a
// video's name is not a video.
TEST(CameraReader, OpensOnlyRegularFilesByTheirNames) {
    testsupport::TempDir dir;
    TClipRecipe recipe;
    recipe.Seconds = 0.5;
    recipe.Audio.clear();
    MakeClip(dir / "camera.mp4", recipe);
    // A FIFO with no writer: the reader must refuse it from its file type instead of opening it
    // and blocking.
    ASSERT_EQ(::mkfifo((dir / "fifo.mp4").c_str(), 0600), 0);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // A PNG saved under a video's name must be refused as not a video, whatever its extension
    // says.
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "picture.mp4").string()), "PNG"));
    struct TCase {
        std::string File;
        const char* Says;
    } refused[] = {{(dir / "fifo.mp4").string(), "not a regular file"},
                   {"/dev/zero", "not a regular file"},
                   {(dir / "picture.mp4").string(), "not a video"}};
    for (const TCase& c : refused) {
        SCOPED_TRACE(c.File);
        TCameraReader reader;
        std::string error;
        EXPECT_FALSE(reader.Open(c.File, error));
        EXPECT_NE(error.find(c.Says), std::string::npos) << error;
    }
    const auto cwd = std::filesystem::current_path();
    // Working from the temp folder lets the names be passed bare, so that a prefix such as "pipe:"
    // or "http:" could be taken as a protocol if the reader treated the name as a URL.
    std::filesystem::current_path(dir.Path());
    for (const char* name : {"10:20:30.mp4", "pipe:0.mp4", "http:x.mp4"}) {
        SCOPED_TRACE(name);
        std::filesystem::copy_file("camera.mp4", name);
        TCameraReader reader;
        std::string error;
        EXPECT_TRUE(reader.Open(name, error)) << error;
        EXPECT_EQ(reader.Info().Width, 320);
    }
    // Restores the working folder, so later tests find their relative paths.
    std::filesystem::current_path(cwd);
}

// Only quarter turns are rotations: a stream tagged 45 degrees is shown as stored, and the tag is
// named in a warning.
TEST(CameraReader, AnglesOtherThanQuarterTurnsAreNamedAndIgnored) {
    testsupport::TempDir dir;
    TClipRecipe recipe;
    recipe.Seconds = 0.5;
    recipe.Audio.clear();
    MakeClip(dir / "tilted.mp4", recipe);
    // The track header's display matrix turned by 45 degrees (16.16 fixed point, big-endian).
    std::string bytes = testsupport::ReadFile(dir / "tilted.mp4");
    // Only the first "tkhd" is patched; the clip has no sound, so it is the video track's header.
    const std::size_t tkhd = bytes.find("tkhd");
    ASSERT_NE(tkhd, std::string::npos);
    // bytes[tkhd + 4] is the box version; version 1 widens the times and duration to 64 bits,
    // moving the matrix from 44 to 56 bytes past the type.
    const std::size_t matrix = tkhd + (bytes[tkhd + 4] == 1 ? 56 : 44);
    // Writes v big-endian, most significant byte first, as MP4 stores it.
    const auto put = [&](std::size_t at, std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] =
                static_cast<char>((static_cast<std::uint32_t>(v) >> (24 - 8 * i)) & 0xFF);
    };
    // cos 45 = sin 45 ≈ 0.7071, which is 46341 in 16.16 fixed point.
    const auto fixed = static_cast<std::int32_t>(std::lround(std::sqrt(0.5) * 65536));
    // The matrix's a, b, c and d sit at offsets 0, 4, 12 and 16 (u at 8 is left alone); cos, sin,
    // -sin and cos give a 45-degree turn.
    put(matrix, fixed);
    put(matrix + 4, fixed);
    put(matrix + 12, -fixed);
    put(matrix + 16, fixed);
    testsupport::WriteFile(dir / "tilted.mp4", bytes);
    TCameraReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open((dir / "tilted.mp4").string(), error)) << error;
    // The tag is ignored: no rotation, the stored 320 width, and exactly one warning that names
    // the angle.
    EXPECT_EQ(reader.Info().Rotation, 0);
    EXPECT_EQ(reader.Info().Width, 320);
    ASSERT_EQ(reader.Info().Warnings.size(), 1u);
    EXPECT_NE(reader.Info().Warnings[0].find("45"), std::string::npos) << reader.Info().Warnings[0];
}
