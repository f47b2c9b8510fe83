// --units on the command line: the frame in mph is the window's view in mph, kmh leaves every
// output as it was, the report names its unit, and a bad value is a usage error.
#include <gtest/gtest.h>

#include <QImage>

#include "../app/FormTestSupport.h"
#include "app/MainWindowUnits.h"
#include "rundata/StatesAtTime.h"
#include "support/TestSupport.h"

using testsupport::ProgramPath;
using testsupport::ReadFile;
using testsupport::RunCommand;

// Frames of two runs with --units absent, kmh and mph, the window painted in mph compared with the
// mph frame, the report header's unit, and refusal of an unknown or empty unit.
TEST(UnitsCommand, FramesReportsAndUsage) {
    formtest::Window w(EditionHD2);
    const auto a = w.WriteRun("a.dtb", formtest::StraightRun(35, 139, 30));
    const auto b = w.WriteRun("b.dtb", formtest::StraightRun(35, 139.0002L, 30, 70));
    const std::string program = ProgramPath("kestr2aviHD2");
    auto frame = [&](const std::string& name, std::vector<std::string> units) {
        const auto png = w.dir / name;
        std::vector<std::string> args{"--frame", png.string(), "--time", "7.25"};
        args.insert(args.end(), units.begin(), units.end());
        args.insert(args.end(), {a.string(), b.string()});
        const auto r = RunCommand(program, args);
        EXPECT_EQ(r.ExitCode, 0) << r.Errors;
        // RGB32 gives every image here one format, so == compares the command-line frames and the
        // window grab by pixels.
        return QImage(formtest::Q(png)).convertToFormat(QImage::Format_RGB32);
    };
    const QImage plain = frame("plain.png", {});
    const QImage kmh = frame("kmh.png", {"--units", "kmh"});
    const QImage mph = frame("mph.png", {"--units", "mph"});
    // No --units must mean kmh: that frame matches pixel for pixel.
    EXPECT_TRUE(kmh == plain);
    EXPECT_FALSE(mph == plain);

    // The window in mph shows the same frame.
    TFormMain& f = w.form;
    w.LoadByButton(a);
    w.LoadByButton(b);
    // Switching units, storing the time and bringing the states to it puts the window at the same
    // 7.25 s as --time, so its view can equal the mph frame.
    f.Units->Use(TUnits::Mph);
    f.Model().CurTime.Store(7.25L);
    BringStatesToTime(f.Model(), 7.25L);
    const QImage view = f.PaintBoxView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(view == mph);

    const std::string report = (w.dir / "r.csv").string();
    const auto r = RunCommand(program, {"--report", report, "--units", "mph", a.string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    const std::string csv = ReadFile(report);
    // Only the header line is checked; it must name mph in both speed columns.
    const std::string header = csv.substr(0, csv.find('\n'));
    EXPECT_NE(header.find(",top_speed_mph,lowest_speed_mph,"), std::string::npos) << header;

    // An unknown unit and an empty value must both fail as usage, with status 2.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--frame", "x.png", "--units", "knots", a.string()},
          std::vector<std::string>{"--frame", "x.png", "--units", "", a.string()}}) {
        const auto bad = RunCommand(program, args);
        EXPECT_EQ(bad.ExitCode, 2);
        EXPECT_NE(bad.Errors.find("--units must be kmh or mph"), std::string::npos) << bad.Errors;
    }
    EXPECT_NE(RunCommand(program, {"--help"}).Output.find("--units kmh|mph"), std::string::npos);
}
