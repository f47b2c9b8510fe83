/*
 * Checks the headless export from four sides. It compares its bytes with those of the same export
 * started from the window. It runs a table of bad inputs, outputs and compressors, checking each
 * exit status, message and that no file is left behind. It makes a compressed export with a
 * progress report and counts the frames with ffprobe. It checks the compressor list.
 */
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "../app/FormTestSupport.h"

using testsupport::ProgramPath;
using testsupport::ReadFile;
using testsupport::RunCommand;

namespace {
// K2A_SOURCE_DIR is a compile-time definition, so the sample files are read from the source tree
// rather than the build folder.
const std::string Samples = std::string(K2A_SOURCE_DIR) + "/samples/";
}

// The headless export runs the same frames through the same writer calls as the window: without a
// compressor both files are the same bytes.
TEST(Export, HeadlessAndWindowWriteTheSameVideo) {
    formtest::Window w(EditionSD);
    const std::string course = Samples + "circuit.pth";
    const std::string fast = Samples + "lap_fast.dtb", drift = Samples + "lap_drift.dtb";
    const auto headless = w.dir / "headless.avi";
    // The window steps below must reach the same settings as these options: speed 8, zoom 1.5,
    // decel off, the course and both runs. If they differ, the byte comparison at the end fails.
    const auto r = RunCommand(ProgramPath("kestr2avi"),
                              {"--export", headless.string(), "--speed", "8", "--zoom", "1.5",
                               "--decel", "off", "--course", course, fast, drift});
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    EXPECT_NE(r.Output.find("headless.avi"), std::string::npos) << r.Output;

    TFormMain& f = w.form;
    w.LoadByButton(std::filesystem::path(fast));
    w.LoadByButton(std::filesystem::path(drift));
    f.LoadCourseMapFile(QString::fromStdString(course));
    f.SpeedButtonZinClick();
    f.SpeedButtonZinClick();
    f.PanelViewRduClick();
    f.SpeedButtonx8->click();
    // The queued answer is taken by the save dialog that ButtonGoClick opens, so no real dialog
    // blocks the test.
    w.dialogs->Answers.push_back(formtest::Q(w.dir / "window.avi"));
    f.ButtonGoClick();
    // The window's export runs on after ButtonGoClick returns. The loop ends on Finished, or after
    // 120000 ms, so a hung export shows up as a failed comparison instead of a stuck test.
    QEventLoop loop;
    QObject::connect(&f.ExportRun(), &TExportRun::Finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();

    const std::string a = ReadFile(headless), b = ReadFile(w.dir / "window.avi");
    // Without this size floor, two empty or cut-short files would compare equal and pass.
    ASSERT_GT(a.size(), 1'000'000u);
    EXPECT_TRUE(a == b);
}

// The same kinds of status as the composite test: 3 for inputs that cannot be read, 2 for usage
// such as an unknown compressor or five runs, and 4 for an output in a missing folder.
TEST(Export, StatusesForInputsOutputsAndCompressors) {
    testsupport::TempDir dir;
    const std::string fast = Samples + "lap_fast.dtb";
    testsupport::WriteFile(dir / "odd.dtb", std::string(100, 'x'));
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{"--export", (dir / "a.avi").string(), (dir / "odd.dtb").string()}, 3, "not a run file"},
        {{"--export", (dir / "a.avi").string(), (dir / "none.dtb").string()}, 3, "no such file"},
        {{"--export", (dir / "a.avi").string(), "--course", (dir / "none.pth").string(), fast},
         3,
         "none.pth"},
        {{"--export", (dir / "a.avi").string(), "--compressor", "QQQQ", fast},
         2,
         "No compressor for QQQQ available"},
        {{"--export", (dir / "gone" / "a.avi").string(), fast}, 4, "a.avi"},
        {{"--export", (dir / "a.avi").string(), fast, fast, fast, fast, fast}, 2, "at most 4 runs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const auto r = RunCommand(ProgramPath("kestr2aviHD"), c.args);
        EXPECT_EQ(r.ExitCode, c.status);
        EXPECT_NE(r.Errors.find(c.says), std::string::npos) << r.Errors;
        // a.avi must not exist after any row, refusals before writing and output failures alike.
        EXPECT_FALSE(std::filesystem::exists(dir / "a.avi"));
    }
}

TEST(Export, CompressedSampleVideoWithProgress) {
    testsupport::TempDir dir;
    const auto out = dir / "demo.avi";
    const auto r = RunCommand(
        ProgramPath("kestr2aviHD2"),
        {"--export", out.string(), "--compressor", "MJPG", "--speed", "4", "--progress", "--course",
         Samples + "circuit.pth", Samples + "lap_fast.dtb", Samples + "lap_drift.dtb"});
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    // --progress reports on the error stream, with a percentage reaching 100% and a frame rate.
    EXPECT_NE(r.Errors.find("100%"), std::string::npos);
    EXPECT_NE(r.Errors.find("fps"), std::string::npos);
    const auto probe =
        RunCommand("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                               "stream=codec_name,nb_read_frames", "-of", "csv=p=0", out.string()});
    // 72.1 s at x4: a frame every 0.264 s, and one at the end.
    EXPECT_EQ(probe.Output, "mjpeg,275\n");
}

TEST(Export, ListsTheCompressors) {
    const auto r = RunCommand(ProgramPath("kestr2avi"), {"--list-compressors"});
    ASSERT_EQ(r.ExitCode, 0);
    // rfind at position 0 is a starts-with test: the list must open with the uncompressed choice.
    EXPECT_EQ(r.Output.rfind("No Compression\n", 0), 0u);
    // Each code is matched after a newline and before a space, so it must begin a line rather than
    // appear inside another entry.
    for (const char* code : {"MJPG ", "FMP4 ", "H264 ", "FFV1 ", "HFYU ", "ULRG "})
        EXPECT_NE(r.Output.find(std::string("\n") + code), std::string::npos) << code;
}
