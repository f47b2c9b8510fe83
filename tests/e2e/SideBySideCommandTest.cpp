#include <gtest/gtest.h>

#include "../app/FormTestSupport.h"
#include "rundata/DtbFormat.h"
#include "support/CameraClips.h"
#include "support/GpsClips.h"
#include "support/TestSupport.h"

using testsupport::ProgramPath;
using testsupport::RunCommand;
using testsupport::TempDir;

namespace {
// Two runs on the straight, of 2 s and 3 s: their .dtb files.
std::pair<std::string, std::string> TwoRuns(const TempDir& dir) {
    const std::string a = (dir / "a.dtb").string(), b = (dir / "b.dtb").string();
    WriteDtbFile(a, formtest::StraightRun(35, 139, 3));
    WriteDtbFile(b, formtest::StraightRun(35, 139, 4, 40));
    return {a, b};
}
}  // namespace

// Two or more --onto: each --sync after its own --onto, --align and --size with them, one --onto
// per run, a camera for the first run and no sync for a run without one; bad usage (2), a sync
// that misses its camera (3), and a side-by-side video made at the size asked for, with the sync
// of each run said and a camera that ends before its run told of.
TEST(SideBySideCommand, ExitStatusesAndASideBySide) {
    TempDir dir;
    const auto [a, b] = TwoRuns(dir);
    const std::string c = (dir / "c.dtb").string();
    WriteDtbFile(c, formtest::StraightRun(35, 139, 3));
    cliptest::TClipRecipe recipe;
    recipe.Seconds = 3;
    cliptest::MakeClip(dir / "camera.mp4", recipe);
    const std::string camera = (dir / "camera.mp4").string();
    const std::string out = (dir / "out.mp4").string();
    const std::vector<std::string> two = {"--export", out,      "--onto", camera,   "--sync",
                                          "0",        "--onto", camera,   "--sync", "0.5"};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = two;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        const char* Says;
    } cases[] = {
        {{"--help"}, 0, "--align time|place"},
        {{"--export", out, "--sync", "0", "--onto", camera, "--onto", camera, a, b},
         2,
         "each --sync follows the --onto it belongs to"},
        {{"--export", out, "--onto", camera, "--sync", "0", "--sync", "1", "--onto", camera, a, b},
         2,
         "each --sync follows"},
        {{"--export", out, "--onto", camera, "--sync", "0", "--align", "place", a},
         2,
         "--align goes with two or more --onto"},
        {with({"--align", "sideways", a, b}), 2, "--align must be time or place"},
        {with({"--size", "640x", a, b}), 2, "--size 640x"},
        {with({"--span", "video", a, b}), 2, "--span goes with a single --onto"},
        {with({"--onto", camera, a, b}), 2, "3 --onto for 2 runs: give one --onto per run"},
        {{"--export", out, "--onto", camera, "--onto", camera, "--sync", "0", a, b},
         2,
         "needs --sync SECONDS after it"},
        {{"--export", out, "--onto", "", "--onto", camera, "--sync", "0", a, b},
         2,
         "--onto \"\": the first run (the reference) needs a camera video"},
        {{"--export", out, "--onto", "", "--onto", "", a, b},
         2,
         "--onto \"\": the first run (the reference) needs a camera video"},
        {{"--export", out, "--onto", camera, "--sync", "0", "--onto", "", "--sync", "0", a, b},
         2,
         "--sync 0: a run without a camera (--onto \"\") takes no sync"},
        {with({a, b, c}), 2, "2 --onto for 3 runs: give one --onto per run"},
        {{"--export", out, "--onto", camera, "--sync", "0", "--onto", camera, "--sync", "40", a, b},
         3,
         "check --sync"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.Args.size() << " arguments, status " << c.Status << ", " << c.Says);
        const auto r = RunCommand(ProgramPath("kestr2aviHD2"), c.Args);
        EXPECT_EQ(r.ExitCode, c.Status) << r.Errors;
        EXPECT_NE((r.Output + r.Errors).find(c.Says), std::string::npos) << r.Output << r.Errors;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    const auto r = RunCommand(ProgramPath("kestr2aviHD2"),
                              with({"--size", "320x180", "--align", "place", "--pip", "tl,30,50",
                                    "--codec", "hevc", a, b}));
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    EXPECT_NE(r.Errors.find("a: sync: 0.000 s (given)"), std::string::npos) << r.Errors;
    EXPECT_NE(r.Errors.find("b: sync: 0.500 s (given)"), std::string::npos) << r.Errors;
    // Run b (3 s from 0.5 s) goes on past its 3 s camera.
    EXPECT_NE(r.Errors.find("warning: " + camera +
                            ": the camera video ends at 3.003 s; run 2 goes on to 3.500 s, its "
                            "pane holding its last picture\n"),
              std::string::npos)
        << r.Errors;
    const auto video = testsupport::FfprobeVideo(out);
    EXPECT_EQ(video.at("codec_name"), "hevc");
    EXPECT_EQ(video.at("width"), "320");
    EXPECT_EQ(video.at("height"), "180");
    EXPECT_EQ(video.at("avg_frame_rate"), "30000/1001");
}

// Each --onto naming the first file of a recording in chapters takes the whole recording, and
// what is printed when written names the chapters; a missing middle chapter stops it (3) with
// that chapter's name.
TEST(SideBySideCommand, EachOntoTakesItsChapters) {
    TempDir dir;
    const auto [a, b] = TwoRuns(dir);
    const auto first = gpsclip::MakePlainChapters(dir / "GX010041.MP4", 3, 1);
    const auto second = gpsclip::MakePlainChapters(dir / "GX010042.MP4", 3, 1);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    const std::string out = (dir / "out.mp4").string();
    const std::vector<std::string> args = {
        "--export",         out,      "--onto", first[0].string(), "--sync",  "0", "--onto",
        second[0].string(), "--sync", "0.5",    "--size",          "320x180", a,   b};
    const auto r = RunCommand(ProgramPath("kestr2aviHD2"), args);
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    // The longer lap (3 s) with 3 s before and after, at 30 a second.
    EXPECT_NE(r.Output.find("270 pictures, sound none; chapters GX010041.MP4 GX020041.MP4 "
                            "GX030041.MP4 GX010042.MP4 GX020042.MP4 GX030042.MP4"),
              std::string::npos)
        << r.Output;

    std::filesystem::remove(out);
    std::filesystem::remove(second[1]);
    const auto missing = RunCommand(ProgramPath("kestr2aviHD2"), args);
    EXPECT_EQ(missing.ExitCode, 3);
    EXPECT_NE(missing.Errors.find("GX020042.MP4"), std::string::npos) << missing.Errors;
    EXPECT_FALSE(std::filesystem::exists(out));
}
