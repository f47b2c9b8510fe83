/*
 * Runs the command-line program as a child process for each row of a table, pairing an argument
 * list with the exit status it must end with and a piece of text that must appear in its output or
 * errors, then makes one full composite and checks its frame count and streams. The fixtures are a
 * two-second run file, a two-second camera clip and a file of 4096 'x' bytes with a video name.
 * The statuses are 2 for bad usage, 3 for a camera file that cannot be used or a sync outside the
 * clip, and 4 for an output that cannot be written.
 */
#include <gtest/gtest.h>

#include "../app/FormTestSupport.h"
#include "rundata/DtbFormat.h"
#include "support/CameraClips.h"
#include "support/TestSupport.h"

using testsupport::ProgramPath;
using testsupport::RunCommand;
using testsupport::TempDir;

// --onto and its options: bad usage (2), a camera file that cannot be used or a sync that misses
// it (3), an output that cannot be written (4), a composite shorter than the runs (a warning), and
// a composite written.
TEST(CompositeCommand, ExitStatusesAndAComposite) {
    TempDir dir;
    const std::string run = (dir / "a.dtb").string();
    WriteDtbFile(run, formtest::StraightRun(35, 139, 3));  // 2 s long
    cliptest::TClipRecipe recipe;
    recipe.Seconds = 2;
    cliptest::MakeClip(dir / "camera.mp4", recipe);
    // It exists but is not a video, so it fails as a camera file with status 3 and its name in the
    // message, unlike none.mp4, which does not exist at all.
    testsupport::WriteFile(dir / "noise.mov", std::string(4096, 'x'));
    const std::string camera = (dir / "camera.mp4").string();
    const std::string out = (dir / "out.mp4").string();
    // Says is looked for in the output and the errors joined together, because --help prints to
    // the output while refusals print to the errors.
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        const char* Says;
    } cases[] = {
        {{"--help"}, 0, "--onto CAMERA"},
        {{"--export", out, "--onto", camera, run}, 2, "needs --sync"},
        {{"--export", (dir / "o.avi").string(), "--onto", camera, "--sync", "0", run},
         2,
         "give --export OUT.mp4"},
        {{"--sync", "1", run}, 2, "--sync goes with --onto"},
        {{"--export", out, "--onto", camera, "--sync", "0", "--pip", "middle,40,60", run},
         2,
         "--pip"},
        {{"--export", out, "--onto", camera, "--sync", "0", "--span", "all", run}, 2, "--span"},
        {{"--export", out, "--onto", camera, "--sync", "NaN", run}, 2, "--sync NaN: not a number"},
        {{"--export", out, "--onto", camera, "--sync", "1e300", run}, 2, "--sync 1e300: too large"},
        {{"--export", out, "--onto", camera, "--sync", "-2000000", run},
         2,
         "--sync -2000000: too large"},
        {{"--export", out, "--onto", camera, "--sync", "1e999", run}, 2, "--sync 1e999: too large"},
        {{"--export", out, "--onto", camera, "--sync", "12s", run}, 2, "--sync 12s: not a number"},
        {{"--export", out, "--onto", "", "--sync", "0", run},
         2,
         "--sync 0: a run without a camera (--onto \"\") takes no sync"},
        {{"--export", out, "--onto", "", run}, 2, "the first run (the reference) needs a camera"},
        {{"--export", out, "--onto", camera, "--sync", "0", "--speed", "2", run},
         2,
         "leave out --speed"},
        {{"--export", out, "--onto", (dir / "noise.mov").string(), "--sync", "0", run},
         3,
         "noise.mov"},
        {{"--export", out, "--onto", (dir / "none.mp4").string(), "--sync", "0", run},
         3,
         "none.mp4"},
        {{"--export", out, "--onto", camera, "--sync", "30", run}, 3, "outside the camera video"},
        // Made, but shorter than the runs: said with both ends.
        {{"--export", (dir / "ends.mp4").string(), "--onto", camera, "--sync", "1", run},
         0,
         "warning: the composite ends with the camera video at 2.0"},
        {{"--export", (dir / "gone" / "o.mp4").string(), "--onto", camera, "--sync", "0", run},
         4,
         "o.mp4"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.Args.size() << " arguments, status " << c.Status << ", " << c.Says);
        // The table runs through kestr2aviHD2, while the composite below is made with kestr2aviHD.
        const auto r = RunCommand(ProgramPath("kestr2aviHD2"), c.Args);
        EXPECT_EQ(r.ExitCode, c.Status) << r.Errors;
        EXPECT_NE((r.Output + r.Errors).find(c.Says), std::string::npos) << r.Output << r.Errors;
        // No row that succeeds writes to `out`: the warning row writes ends.mp4 and --help writes
        // nothing. So `out` must still be absent after every row, and the composite below starts
        // from no file.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // A negative sync: the runs began before the camera was started.
    const auto r = RunCommand(ProgramPath("kestr2aviHD"),
                              {"--export", out, "--onto", camera, "--sync", "-0.5", "--pip", "full",
                               "--span", "video", "--quality", "6000", "--codec", "hevc", run});
    // ASSERT rather than EXPECT, so a failed export stops here and the file is never probed.
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    EXPECT_EQ(testsupport::FfprobeFrames(out), 60);
    const auto streams = cliptest::Streams(out);
    // Exactly two streams; the first must carry the video in the codec asked for with --codec
    // hevc.
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].Codec, "hevc");
}
