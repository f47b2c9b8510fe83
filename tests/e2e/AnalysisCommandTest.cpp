// The lap analysis on the command line: --report alone or beside --frame, --plot, the sector
// lines of --split and --sectors, and the frames left as they were without these options.

#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>
#include <iomanip>
#include <sstream>

#include "rundata/DtbFormat.h"
#include "support/KnownLaps.h"
#include "support/TestSupport.h"

using testsupport::ProgramPath;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;

namespace {

using knownlaps::MakeLap;
using knownlaps::TLapPlan;

const TLapPlan A{20, 10, 150, nullptr, "A"};
const TLapPlan B{10, 20, 160, nullptr, "B"};

std::string Split(double x) {
    std::ostringstream s;
    s << std::setprecision(12) << knownlaps::Lat0 << ',' << knownlaps::LonAt(x) << ",90";
    return s.str();
}

struct Runs {
    TempDir dir;
    std::string a = (dir / "A.dtb").string(), b = (dir / "B.dtb").string();
    Runs() {
        WriteDtbFile(a, MakeLap(A).Samples);
        WriteDtbFile(b, MakeLap(B).Samples);
    }
};

QStringList CsvLine(const std::string& text, int line) {
    return QString::fromStdString(text).split('\n').value(line).split(',');
}

TEST(AnalysisCommand, UsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--sectors", "1", "a.dtb"}, "--sectors must be"},
        {{"--sectors", "51", "a.dtb"}, "--sectors must be"},
        {{"--split", "95,1,90", "a.dtb"}, "--split must be"},
        {{"--sectors", "3", "--split", "35,139,90", "a.dtb"}, "choose --sectors or --split"},
        {{"--report", "r.xls", "a.dtb"}, "--report writes"},
        {{"--report", "r.csv"}, "at least one RUN.dtb"},
        {{"--plot", "p.jpg", "a.dtb"}, "--plot writes a .png"},
        {{"--plot-size", "800x450", "a.dtb"}, "--plot-size goes with --plot"},
        {{"--plot", "p.png", "--plot-size", "80x45", "a.dtb"}, "--plot-size must be"},
        {{"--delta-ref", "slot1", "a.dtb"}, "--delta-ref must be"},
        {{"--minisectors", "1", "a.dtb"}, "--minisectors must be"},
        {{"--report", "r.csv", "--write-dtb", "d", "a.gpx"}, "--report and --plot go alone"},
    };
    for (const auto& c : cases) {
        const auto r = RunCommand(ProgramPath("kestr2aviHD2"), c.args);
        EXPECT_EQ(r.ExitCode, 2) << c.args[0];
        EXPECT_NE(r.Errors.find(c.says), std::string::npos) << r.Errors;
    }
    const auto help = RunCommand(ProgramPath("kestr2aviHD2"), {"--help"});
    for (const char* option :
         {"--sectors N", "--split LAT,LON,BEARING[,WIDTH]", "--report OUT", "--plot OUT.png",
          "--plot-size WxH", "--delta-ref slot0|best", "--minisectors N"})
        EXPECT_NE(help.Output.find(option), std::string::npos) << option;
}

TEST(AnalysisCommand, ReportAloneAtTheSplitLines) {
    Runs runs;
    const std::string report = (runs.dir / "r.csv").string();
    const auto r = RunCommand(ProgramPath("kestr2aviHD2"),
                              {"--report", report, "--split", Split(100), "--split", Split(200),
                               "--split", Split(300), runs.a, runs.b});
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    const std::string csv = ReadFile(report);
    const double bounds[] = {0, 100, 200, 300, 400};
    for (int row = 1; row <= 2; ++row) {
        const QStringList cells = CsvLine(csv, row);
        ASSERT_EQ(cells.size(), 9) << csv;
        const TLapPlan& plan = row == 1 ? A : B;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(cells[2 + k].toDouble(), plan.Through(bounds[k], bounds[k + 1]), 0.001)
                << csv;
    }
    EXPECT_EQ(CsvLine(csv, 4)[0], "theoretical best");
    EXPECT_EQ(CsvLine(csv, 4)[1], "22.500");
}

TEST(AnalysisCommand, BesideTheFrameBothAreWrittenAndTheFrameIsUnchanged) {
    Runs runs;
    const std::string plain = (runs.dir / "plain.png").string();
    const std::string framed = (runs.dir / "framed.png").string();
    const std::string report = (runs.dir / "r.json").string();
    const std::string plot = (runs.dir / "p.png").string();
    ASSERT_EQ(RunCommand(ProgramPath("kestr2aviHD2"), {"--frame", plain, runs.a, runs.b}).ExitCode,
              0);
    const auto r = RunCommand(ProgramPath("kestr2aviHD2"),
                              {"--frame", framed, "--report", report, "--sectors", "4", "--plot",
                               plot, "--delta-ref", "slot0", runs.a, runs.b});
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    EXPECT_EQ(ReadFile(framed), ReadFile(plain));
    EXPECT_NE(ReadFile(report).find("\"theoretical_best_s\": 22.500"), std::string::npos);
    EXPECT_EQ(QImage(QString::fromStdString(plot)).size(), QSize(1600, 900));

    const auto sized = RunCommand(ProgramPath("kestr2aviHD2"),
                                  {"--plot", plot, "--plot-size", "800x450", runs.a, runs.b});
    ASSERT_EQ(sized.ExitCode, 0) << sized.Errors;
    EXPECT_EQ(QImage(QString::fromStdString(plot)).size(), QSize(800, 450));

    // Minisectors change the frame; nothing else of the analysis does.
    const std::string coloured = (runs.dir / "coloured.png").string();
    ASSERT_EQ(RunCommand(ProgramPath("kestr2aviHD2"),
                         {"--frame", coloured, "--minisectors", "4", runs.a, runs.b})
                  .ExitCode,
              0);
    EXPECT_NE(ReadFile(coloured), ReadFile(plain));
}

TEST(AnalysisCommand, AnUnwritableReportFailsWithStatus4) {
    Runs runs;
    const auto r = RunCommand(ProgramPath("kestr2aviHD2"),
                              {"--report", (runs.dir / "no" / "r.txt").string(), runs.a});
    EXPECT_EQ(r.ExitCode, 4);
    EXPECT_NE(r.Errors.find("r.txt"), std::string::npos);
}

}  // namespace
