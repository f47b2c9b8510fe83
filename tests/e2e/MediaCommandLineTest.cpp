// The command line's MP4, MOV and WebM exports, chosen by the output's extension, and the
// transparent snapshot.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "app/CommandLine.h"
#include "export/FrameClock.h"
#include "export/MediaWriter.h"
#include "rundata/RunLoader.h"
#include "support/TestSupport.h"

namespace {

using testsupport::FfprobeVideo;
using testsupport::ProgramPath;
using testsupport::RunCommand;
using testsupport::TempDir;

// Read from the source tree through a compile-time definition, like the samples of the other
// export tests.
const std::string Samples = std::string(K2A_SOURCE_DIR) + "/samples/";

// The first seconds of a sample lap, as a run file of its own.
std::string ShortLap(const TempDir& dir, const char* name, int samples = 40) {
    std::ifstream in(Samples + name, std::ios::binary);
    // The buffer is filled with zeros first. If the sample is shorter than samples times 128
    // bytes, the read stops at its end and the zeros left behind are written out too.
    std::string bytes(static_cast<std::size_t>(samples) * 128, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    testsupport::WriteFile(dir / name, bytes);
    return (dir / name).string();
}

}  // namespace

// The run file a.dtb does not exist, yet every row must end with status 2 and not 3. So the
// options are checked before any run file is opened.
TEST(MediaCommandLine, ExtensionCodecAndRateAreChecked) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--export", "x.mkv", "a.dtb"}, ".mp4 (H.264 or HEVC), .mov"},
        {{"--export", "x.mp4", "--codec", "vp9", "a.dtb"}, "h264|hevc"},
        {{"--export", "x.webm", "--codec", "qtrle", "a.dtb"}, "(vp9)"},
        {{"--export", "x.mp4", "--codec", "divx", "a.dtb"}, "--codec must be"},
        {{"--export", "x.mp4", "--fps", "0", "a.dtb"}, "--fps must be"},
        {{"--export", "x.mp4", "--fps", "25/0", "a.dtb"}, "--fps must be"},
        {{"--export", "x.mp4", "--fps", "1000", "a.dtb"}, "--fps must be"},
        {{"--export", "x.avi", "--fps", "25", "a.dtb"}, "an AVI keeps 66 ms"},
        {{"--export", "x.avi", "--codec", "h264", "a.dtb"}, "an AVI takes --compressor"},
        {{"--export", "x.mp4", "--compressor", "MJPG", "a.dtb"}, "--compressor goes with .avi"},
        {{"--export", "x.mov", "--transparent", "a.dtb"}, "--transparent goes with --frame"},
        {{"--frame", "x.png", "--fps", "25", "a.dtb"}, "go with --export"},
    };
    for (const Case& c : cases) {
        // The first two arguments tell the rows apart, for example "x.mp4 --codec".
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        const auto r = RunCommand(ProgramPath("kestr2avi"), c.args);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_NE(r.Errors.find(c.says), std::string::npos) << r.Errors;
    }
    const auto help = RunCommand(ProgramPath("kestr2avi"), {"--help"});
    for (const char* option : {"--codec", "--fps", "--transparent", ".webm"})
        EXPECT_NE(help.Output.find(option), std::string::npos) << option;
}

TEST(MediaCommandLine, EachExtensionWritesItsFormat) {
    struct Case {
        const char* file;
        std::vector<std::string> options;
        const char* codec;
        const char* pixelFormat;
        // The rate ffprobe must report, written as a fraction before it is reduced.
        TFrameRate rate;
    };
    const Case cases[] = {
        {"clip.mp4", {"--fps", "30000/1001"}, "h264", "yuv420p", {30000, 1001}},
        {"clip-hevc.MP4", {"--codec", "hevc", "--fps", "50"}, "hevc", "yuv420p", {50, 1}},
        {"overlay.mov", {"--fps", "29.97"}, "qtrle", "argb", {30000, 1001}},
        {"overlay.webm", {}, "vp9", "yuv420p", MediaDefaultRate},
    };
    TempDir dir;
    const std::string a = ShortLap(dir, "lap_fast.dtb"), b = ShortLap(dir, "lap_slow.dtb");
    // The same two short laps are loaded in this process to get model.EndTime, from which the
    // expected frame count is worked out.
    TModel model(EditionSD);
    ASSERT_EQ(LoadDtb(model, a).Status, TLoadStatus::Added);
    ASSERT_EQ(LoadDtb(model, b).Status, TLoadStatus::Added);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto out = dir / c.file;
        std::vector<std::string> args{"--export", out.string(), "--speed",
                                      "4",        "--course",   Samples + "circuit.pth"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The run files follow every option, in the same order as they were loaded into `model`.
        args.insert(args.end(), {a, b});
        const auto r = RunCommand(ProgramPath("kestr2avi"), args);
        ASSERT_EQ(r.ExitCode, 0) << r.Errors;
        EXPECT_NE(r.Output.find("Wrote " + out.string()), std::string::npos) << r.Output;
        auto probe = FfprobeVideo(out);
        EXPECT_EQ(probe["codec_name"], c.codec);
        EXPECT_EQ(probe["pix_fmt"], c.pixelFormat);
        EXPECT_EQ(probe["width"], "720");
        const int g = std::gcd(c.rate.Num, c.rate.Den);  // ffprobe gives the rate in lowest terms
        EXPECT_EQ(probe["r_frame_rate"],
                  std::to_string(c.rate.Num / g) + "/" + std::to_string(c.rate.Den / g));
        // TFrameClock is given speed 4 to match --speed 4 above, so the count is the one the
        // program's own clock yields for this end time and rate.
        EXPECT_EQ(probe["nb_read_frames"],
                  std::to_string(TFrameClock(model.EndTime, 4, c.rate).FrameCount()));
    }
}

TEST(MediaCommandLine, TransparentSnapshotIsTheViewWithoutItsBackground) {
    TempDir dir;
    const std::string a = ShortLap(dir, "lap_fast.dtb");
    // Two snapshots of the same moment, identical except for --transparent, so they can be
    // compared pixel by pixel.
    const auto opaque = dir / "view.png", clear = dir / "clear.png";
    for (const auto& [png, extra] : {std::pair{opaque, std::vector<std::string>{}},
                                     std::pair{clear, std::vector<std::string>{"--transparent"}}}) {
        std::vector<std::string> args{
            "--frame", png.string(), "--time", "2", "--course", Samples + "circuit.pth", a};
        args.insert(args.end(), extra.begin(), extra.end());
        const auto r = RunCommand(ProgramPath("kestr2aviHD2"), args);
        ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    }
    const QImage view(QString::fromStdString(opaque.string()));
    // Converted to ARGB32 so that pixel() returns the alpha channel, which qAlpha reads below.
    const QImage overlay =
        QImage(QString::fromStdString(clear.string())).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(view.size(), overlay.size());
    EXPECT_TRUE(overlay.hasAlphaChannel());
    int transparent = 0, opaqueWhite = 0, differ = 0;
    for (int y = 0; y < view.height(); ++y) {
        for (int x = 0; x < view.width(); ++x) {
            const QRgb v = view.pixel(x, y), o = overlay.pixel(x, y);
            differ += (v & 0xFFFFFF) != (o & 0xFFFFFF);  // the colours are the view's
            // A pixel must be either fully transparent or fully opaque; any alpha in between fails
            // the EXPECT_EQ below.
            if (qAlpha(o) == 0) {
                ++transparent;
            } else {
                EXPECT_EQ(qAlpha(o), 255);
                opaqueWhite += (o & 0xFFFFFF) == 0xFFFFFF;
            }
        }
    }
    EXPECT_EQ(differ, 0);
    // More than half the pixels must be transparent, e.g. more than 460800 of a 1280 by 720 frame.
    EXPECT_GT(transparent, view.width() * view.height() / 2);  // most of it is background
    EXPECT_GT(opaqueWhite, 0);                                 // the white text boxes stay
    EXPECT_EQ(qAlpha(overlay.pixel(640, 360)), 255);           // slot 0's marker at the centre
}
