#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/GpsClips.h"
#include "support/TestSupport.h"

using testsupport::ProgramPath;
using testsupport::RunCommand;
using testsupport::TempDir;

// A camera clip is a run like a session file, and onto itself it needs no --sync; every composite
// says how it was synchronised.
TEST(CameraCommand, ClipRunsOntoTheClipWithoutSync) {
    TempDir dir;
    const std::string clip = gpsclip::MakeDrivingClip(dir / "GX010009.MP4").string();
    const std::string out = (dir / "out.mp4").string();
    const struct {
        std::vector<std::string> Args;
        const char* Says;
    } cases[] = {
        {{"--export", out, "--onto", clip, clip}, "sync: 2.000 s (camera GPS)"},
        {{"--export", out, "--onto", clip, "--sync", "auto", clip}, "sync: 2.000 s (camera GPS)"},
        {{"--export", out, "--onto", clip, "--sync", "1.5", clip}, "sync: 1.500 s (given)"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(out);
        const auto r = RunCommand(ProgramPath("kestr2aviHD2"), c.Args);
        EXPECT_EQ(r.ExitCode, 0) << r.Errors;
        EXPECT_NE(r.Errors.find(c.Says), std::string::npos) << r.Errors;
        EXPECT_NE(r.Errors.find("GX010009.MP4: "), std::string::npos) << r.Errors;  // the report
        EXPECT_TRUE(std::filesystem::exists(out));
    }
    // Kept as a .dtb, the run has no GPS time left: onto the clip it needs --sync.
    const auto kept =
        RunCommand(ProgramPath("kestr2aviHD2"), {"--write-dtb", dir.Path().string(), clip});
    ASSERT_EQ(kept.ExitCode, 0) << kept.Errors;
    const std::string dtb = (dir / "GX010009.dtb").string();
    ASSERT_TRUE(std::filesystem::exists(dtb)) << kept.Output;
    const auto r = RunCommand(ProgramPath("kestr2aviHD2"), {"--export", out, "--onto", clip, dtb});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Errors.find("needs --sync"), std::string::npos) << r.Errors;
}

// Onto the first file of a recording in chapters, the composite runs over all of them and its
// report names them; a missing middle chapter stops it with the chapter's name.
TEST(CameraCommand, OntoTheFirstChapterTakesTheWholeRecording) {
    TempDir dir;
    gpsclip::TGpsClipRecipe recipe;
    recipe.Seconds = 3;
    recipe.ChapterSeconds = 1;
    recipe.Rate = "30";
    recipe.FixAt = gpsclip::DrivingEast;
    const auto files = gpsclip::MakeGpsClip(dir / "GX010021.MP4", recipe);
    ASSERT_EQ(files.size(), 3u);
    const std::string clip = files[0].string(), out = (dir / "out.mp4").string();
    const auto r = RunCommand(ProgramPath("kestr2aviHD2"),
                              {"--export", out, "--onto", clip, "--span", "video", clip});
    EXPECT_EQ(r.ExitCode, 0) << r.Errors;
    EXPECT_NE(r.Output.find("90 pictures, sound none; chapters GX010021.MP4 GX020021.MP4 "
                            "GX030021.MP4"),
              std::string::npos)
        << r.Output;
    EXPECT_EQ(testsupport::FfprobeFrames(out), 90);

    std::filesystem::remove(files[1]);
    const auto missing = RunCommand(ProgramPath("kestr2aviHD2"),
                                    {"--export", out, "--onto", clip, "--sync", "0",
                                     std::string(K2A_SOURCE_DIR) + "/samples/lap_fast.dtb"});
    EXPECT_EQ(missing.ExitCode, 3);
    EXPECT_NE(missing.Errors.find("GX020021.MP4"), std::string::npos) << missing.Errors;
}
