/*
 * Runs each edition's program and checks its exit statuses: 0 for help and version, 2 for usage
 * errors, 3 for an unreadable run and 4 for an unwritable output. It also checks that --frame
 * writes a picture pixel-identical to the window's view after the same steps. The window side uses
 * formtest::Window to load runs, set the course map, zoom and time, and then grabs the paint box.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "../app/FormTestSupport.h"
#include "app/CommandLine.h"
#include "rundata/DtbFormat.h"
#include "rundata/StatesAtTime.h"
#include "support/TestSupport.h"

using testsupport::ProgramPath;
using testsupport::RunCommand;
using testsupport::TempDir;

TEST(CommandLine, UsageErrorsAndInformationalModes) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;  // in standard output or error
    };
    // Qt's own options such as -style must pass through to Qt, not be reported as unknown.
    const Case cases[] = {
        {{"--help"}, 0, "--export OUT.avi"},
        {{"-h"}, 0, "--list-compressors"},
        {{"--help"},
         0,
         "ends after the\n                       frame that carries it to 2,000,000,000 bytes"},
        {{"--version"}, 0, "1."},
        {{"--speed", "3", "a.dtb"}, 2, "--speed must be"},
        {{"--zoom", "1.1"}, 2, "--zoom must be"},
        {{"--zoom", "nan"}, 2, "--zoom must be"},
        {{"--quality", "10001"}, 2, "--quality must be"},
        {{"--decel", "maybe"}, 2, "--decel must be"},
        {{"--export"}, 2, "Missing value after '--export'"},
        {{"--export", "x.avi"}, 2, "at least one RUN.dtb"},
        {{"--export", "x.avi", "--frame", "y.png", "a.dtb"}, 2, "choose one"},
        {{"--time", "2", "a.dtb"}, 2, "--time goes with --frame"},
        {{"--bogus"}, 2, "unknown option"},
        {{"-style", "fusion", "--help"}, 0, "--export OUT.avi"},  // Qt's own options are left to Qt
        {{"--frame", "x.png", "/nonexistent/a.dtb"}, 3, "no such file"},
    };
    // All three programs share one parser, so every case must hold for each.
    for (const char* program : {"kestr2aviHD2", "kestr2aviHD", "kestr2avi"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(program) + " " + c.args[0]);
            const auto r = RunCommand(ProgramPath(program), c.args);
            EXPECT_EQ(r.ExitCode, c.status);
            // Searches standard output and standard error together, because informational text and
            // errors go to different streams.
            EXPECT_NE((r.Output + r.Errors).find(c.says), std::string::npos)
                << r.Output << r.Errors;
        }
    }
}

TEST(CommandLine, FrameSnapshotIsExactlyTheWindowsView) {
    for (const TEdition* e : AllEditions) {
        SCOPED_TRACE(e->ProgramName);
        formtest::Window w(*e);
        const auto a = w.WriteRun("a.dtb", formtest::StraightRun(35, 139, 30));
        const auto b = w.WriteRun("b.dtb", formtest::StraightRun(35, 139.0002L, 30, 70));
        // A course path written as longitude,latitude pairs.
        testsupport::WriteFile(w.dir / "c.pth",
                               "<path>\n139.0001,35.0001\n139.0003,35.0012\n</path>\n");
        const auto png = w.dir / "frame.png";
        const auto r =
            RunCommand(ProgramPath(std::string(e->ProgramName)),
                       {"--frame", png.string(), "--time", "7.25", "--zoom", "2.5", "--decel",
                        "off", "--course", (w.dir / "c.pth").string(), a.string(), b.string()});
        ASSERT_EQ(r.ExitCode, 0) << r.Errors;

        // The same through the window: load, course map, zoom, decel switch, a click at 7.25 s.
        TFormMain& f = w.form;
        w.LoadByButton(a);
        w.LoadByButton(b);
        f.LoadCourseMapFile(formtest::Q(w.dir / "c.pth"));
        // Six zoom-in clicks are expected to reach the same view as --zoom 2.5.
        for (int i = 0; i < 6; ++i) f.SpeedButtonZinClick();
        f.PanelViewRduClick();
        f.Model().CurTime.Store(7.25L);
        // The current time is stored, then states are brought to it, before the grab, as a click
        // at 7.25 s would.
        BringStatesToTime(f.Model(), 7.25L);
        const QImage view = f.PaintBoxView->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage written = QImage(formtest::Q(png)).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(written.size(), QSize(e->FrameWidth, e->FrameHeight));
        // The written frame must match the window's grab exactly, at the edition's frame size.
        EXPECT_TRUE(written == view);
    }
}

TEST(CommandLine, FrameIntoAnUnwritablePlaceFailsWithStatus4) {
    TempDir dir;
    WriteDtbFile((dir / "a.dtb").string(), formtest::StraightRun(35, 139, 3));
    const auto r =
        RunCommand(ProgramPath("kestr2avi"),
                   {"--frame", (dir / "missing" / "f.png").string(), (dir / "a.dtb").string()});
    EXPECT_EQ(r.ExitCode, 4);
    EXPECT_NE(r.Errors.find("f.png"), std::string::npos) << r.Errors;
    // A failed write must not create the missing directory.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}
