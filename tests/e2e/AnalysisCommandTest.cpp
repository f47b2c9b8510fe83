// The lap analysis on the command line: --report alone or beside --frame, --plot, the sector
// lines of --split and --sectors, and the frames left as they were without these options.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <sstream>

#include "render/LapPlots.h"
#include "rundata/DtbFormat.h"
#include "support/KnownLaps.h"
#include "support/TestSupport.h"
#include "tools/StadiumSession.h"

using testsupport::ProgramPath;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;

namespace {

using knownlaps::MakeLap;
using knownlaps::TLapPlan;

// Two known laps named A and B; the expected sector times come from TLapPlan::Through on these
// same plans.
const TLapPlan A{20, 10, 150, nullptr, "A"};
const TLapPlan B{10, 20, 160, nullptr, "B"};

// Builds a --split value LAT,LON,90 at distance x along the known lap. Twelve significant digits
// keep the line at that distance rather than a rounded one.
std::string Split(double x) {
    std::ostringstream s;
    s << std::setprecision(12) << knownlaps::Lat0 << ',' << knownlaps::LonAt(x) << ",90";
    return s.str();
}

// dir is declared first, so it is constructed before a and b, which are paths inside it;
// reordering the members would use an unbuilt TempDir.
struct Runs {
    TempDir dir;
    std::string a = (dir / "A.dtb").string(), b = (dir / "B.dtb").string();
    Runs() {
        WriteDtbFile(a, MakeLap(A).Samples);
        WriteDtbFile(b, MakeLap(B).Samples);
    }
};

// Line `line` of the text (0-based), split on commas with no quote handling. QStringList::value
// gives an empty string for a missing line, so a short file fails the comparison instead of
// crashing.
QStringList CsvLine(const std::string& text, int line) {
    return QString::fromStdString(text).split('\n').value(line).split(',');
}

// Each case must exit with status 2 and name its problem. Here a.dtb never exists, so these checks
// must fire before any input is opened; a missing file gives status 3 instead.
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
    // --help must show each analysis option with its argument form.
    const auto help = RunCommand(ProgramPath("kestr2aviHD2"), {"--help"});
    for (const char* option :
         {"--sectors N", "--split LAT,LON,BEARING[,WIDTH]", "--report OUT", "--plot OUT.png",
          "--plot-size WxH", "--delta-ref slot0|best", "--minisectors N"})
        EXPECT_NE(help.Output.find(option), std::string::npos) << option;
}

// Three split lines at 100, 200 and 300 m cut each lap into four sectors.
TEST(AnalysisCommand, ReportAloneAtTheSplitLines) {
    Runs runs;
    const std::string report = (runs.dir / "r.csv").string();
    const auto r = RunCommand(ProgramPath("kestr2aviHD2"),
                              {"--report", report, "--split", Split(100), "--split", Split(200),
                               "--split", Split(300), runs.a, runs.b});
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    const std::string csv = ReadFile(report);
    // Sector k runs from bounds[k] to bounds[k+1]; cells 2 to 5 of a run's row hold its four
    // sector times.
    const double bounds[] = {0, 100, 200, 300, 400};
    for (int row = 1; row <= 2; ++row) {
        const QStringList cells = CsvLine(csv, row);
        // Each run's row has nine cells.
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
    // A baseline frame without any analysis option, for a byte-for-byte comparison.
    ASSERT_EQ(RunCommand(ProgramPath("kestr2aviHD2"), {"--frame", plain, runs.a, runs.b}).ExitCode,
              0);
    const auto r = RunCommand(ProgramPath("kestr2aviHD2"),
                              {"--frame", framed, "--report", report, "--sectors", "4", "--plot",
                               plot, "--delta-ref", "slot0", runs.a, runs.b});
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    // Adding --report, --sectors, --plot and --delta-ref must not change the frame's bytes.
    EXPECT_EQ(ReadFile(framed), ReadFile(plain));
    EXPECT_NE(ReadFile(report).find("\"theoretical_best_s\": 22.500"), std::string::npos);
    // Without --plot-size the plot is 1600x900.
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
    // By contrast, --minisectors must change the frame.
    EXPECT_NE(ReadFile(coloured), ReadFile(plain));
}

// Eight laps of one session, more than the slots hold, as GPX without a start line of its own.
struct EightLaps {
    TempDir dir;
    std::string gpx = (dir / "session.gpx").string();
    // A --gate value built from the track's gate position to nine decimals, with bearing 90, since
    // the GPX has no start line of its own.
    std::string gate;
    EightLaps() {
        const stadium::TTrack track;
        const stadium::TSession s =
            stadium::Make(track, {25, 28, 26, 27, 25.5, 26.5, 27.5, 24.5, 26}, 5, 1777770728.3L);
        testsupport::WriteFile(gpx, sessionwriters::GpxText(s.Points));
        gate = sessionwriters::Fixed(track.GateLat(), 9) + "," +
               sessionwriters::Fixed(track.GateLon(), 9) + ",90";
    }
};

// A whole session's laps go into the report and the plots, any number of them; a frame or a video
// still shows as many runs as the slots hold.
TEST(AnalysisCommand, TheReportAndThePlotsTakeEveryLapOfASession) {
    const EightLaps f;
    const std::string report = (f.dir / "r.csv").string(), plot = (f.dir / "p.png").string();
    const auto r = RunCommand(ProgramPath("kestr2aviHD2"),
                              {"--report", report, "--plot", plot, "--plot-size", "800x450",
                               "--sectors", "4", "--laps", "all", "--gate", f.gate, f.gpx});
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    const std::string csv = ReadFile(report);
    // The lap rows are named after the file and numbered L1 to L8.
    for (int lap = 1; lap <= 8; ++lap)
        EXPECT_EQ(CsvLine(csv, lap)[0], QStringLiteral("session L%1").arg(lap)) << csv;
    EXPECT_EQ(CsvLine(csv, 9)[0], "best sectors");
    // The theoretical best is the sum of the best sectors as printed, to the millisecond.
    long long sum = 0;
    // Rounds each printed sector to whole milliseconds before summing, so the comparison is exact
    // rather than subject to floating-point drift.
    for (const QString& cell : CsvLine(csv, 9).mid(2, 4))
        sum += std::llround(cell.toDouble() * 1000);
    EXPECT_EQ(std::llround(CsvLine(csv, 10)[1].toDouble() * 1000), sum) << csv;
    // Each run in the legend, the seventh and eighth in colours of their own.
    const QImage picture =
        QImage(QString::fromStdString(plot)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), QSize(800, 450));
    // Looks in the right quarter of the plot for the exact colour of series 0, 6 and 7. The last
    // two lie beyond the six runs a frame can show.
    for (const int run : {0, 6, 7}) {
        bool found = false;
        for (int y = 0; y < picture.height() && !found; ++y)
            for (int x = picture.width() * 3 / 4; x < picture.width() && !found; ++x)
                found = picture.pixel(x, y) == PlotSeriesColour(run).rgb();
        EXPECT_TRUE(found) << run;
    }

    const auto frame =
        RunCommand(ProgramPath("kestr2aviHD2"), {"--frame", (f.dir / "f.png").string(), "--report",
                                                 report, "--laps", "all", "--gate", f.gate, f.gpx});
    // The same eight laps with --frame fail with status 2, because a frame has six slots.
    EXPECT_EQ(frame.ExitCode, 2);
    EXPECT_NE(frame.Errors.find("at most 6 runs can be shown at once"), std::string::npos)
        << frame.Errors;
}

// A session without a lap, taken whole, is no lap: it is shorter than both laps and quicker through
// the middle sectors, but none of its times is a best, it has no loss and the theoretical best is
// that of the laps.
TEST(AnalysisCommand, ASessionTakenWholeIsNoLap) {
    Runs runs;
    std::vector<sessionwriters::TPoint> points;
    // Samples are 0.2 s apart at x = 50 + 40t metres, so the last is k = 43, at t = 8.6 s and x =
    // 394 m.
    for (int k = 0; k * 0.2 <= 8.75 + 1e-9; ++k) {  // 50 m to 400 m at 40 m/s, no start line
        const double x = 50 + 40 * (k * 0.2);
        points.push_back({1777770728.0L + k * 0.2L, knownlaps::Lat0, knownlaps::LonAt(x), 144, 90});
    }
    const std::string gpx = (runs.dir / "clip.gpx").string();
    testsupport::WriteFile(gpx, sessionwriters::GpxText(points));
    const std::string report = (runs.dir / "r.csv").string();
    const auto r = RunCommand(ProgramPath("kestr2aviHD2"),
                              {"--report", report, "--split", Split(100), "--split", Split(200),
                               "--split", Split(300), runs.a, gpx, runs.b});
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    const std::string csv = ReadFile(report);
    ASSERT_EQ(CsvLine(csv, 2)[0], "clip") << csv;
    // The clip's second sector, 100 to 200 m at 40 m/s, takes 100/40 = 2.5 s and is reported even
    // though it counts for nothing.
    EXPECT_NEAR(CsvLine(csv, 2)[3].toDouble(), 2.5, 0.01) << csv;  // shown all the same
    // Cell 8 shows "-" for the clip: it has no loss.
    EXPECT_EQ(CsvLine(csv, 2)[8], "-") << csv;
    EXPECT_EQ(CsvLine(csv, 4)[3], "7.500") << csv;  // A's, not the clip's 2.5 s
    EXPECT_EQ(CsvLine(csv, 5)[1], "22.500") << csv;
    EXPECT_EQ(CsvLine(csv, 3)[8], "5.500") << csv;  // B: 28 s
}

// The plots' titles follow --lang, else the locale as the window takes it.
TEST(AnalysisCommand, ThePlotsFollowTheLanguage) {
    Runs runs;
    // Sets LC_ALL only for this one command and restores it afterwards, so later tests see the
    // environment unchanged. The old value is copied into a string first, because setenv may
    // invalidate the pointer getenv returned.
    const auto plot = [&](const std::vector<std::string>& lang, const char* locale) {
        const std::optional<std::string> before =
            std::getenv("LC_ALL") ? std::optional<std::string>(std::getenv("LC_ALL"))
                                  : std::nullopt;
        setenv("LC_ALL", locale, 1);
        const std::string out = (runs.dir / "p.png").string();
        std::vector<std::string> args{"--plot", out, "--plot-size", "600x300"};
        args.insert(args.end(), lang.begin(), lang.end());
        args.insert(args.end(), {runs.a, runs.b});
        const auto r = RunCommand(ProgramPath("kestr2aviHD2"), args);
        if (before)
            setenv("LC_ALL", before->c_str(), 1);
        else
            unsetenv("LC_ALL");
        EXPECT_EQ(r.ExitCode, 0) << r.Errors;
        return ReadFile(out);
    };
    // --lang wins over the locale, even when the two disagree.
    const std::string japanese = plot({"--lang", "ja"}, "en_US.UTF-8");
    const std::string english = plot({"--lang", "en"}, "C");
    EXPECT_NE(english, japanese);
    // Without --lang, the C locale gives the same plot as Japanese, while en_GB gives the English
    // one. All comparisons are of the PNG bytes.
    EXPECT_EQ(plot({}, "C"), japanese);
    EXPECT_EQ(plot({}, "ja_JP.UTF-8"), japanese);
    EXPECT_EQ(plot({}, "en_GB.UTF-8"), english);
}

// Clear words for what cannot be done: a FIFO given as a run, a --split line no run crosses or
// with a width that is no number, --write-dtb of runs that are .dtb already.
TEST(AnalysisCommand, ClearWordsForRunsAndLinesThatCannotBeUsed) {
    Runs runs;
    const std::string fifo = (runs.dir / "pipe.dtb").string();
    // A real FIFO named like a run file; the check below needs the file to exist but not be a
    // regular file.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string report = (runs.dir / "r.csv").string();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--report", report, runs.a, fifo},
          std::vector<std::string>{"--write-dtb", (runs.dir / "out").string(), fifo}}) {
        const auto r = RunCommand(ProgramPath("kestr2aviHD2"), args);
        EXPECT_EQ(r.ExitCode, 3) << args[0];
        EXPECT_NE(r.Errors.find(fifo + ": not a regular file"), std::string::npos) << r.Errors;
        // The message must be "not a regular file", not the missing-file one.
        EXPECT_EQ(r.Errors.find("no such file"), std::string::npos) << r.Errors;
    }

    const auto nan = RunCommand(ProgramPath("kestr2aviHD2"),
                                {"--report", report, "--split", Split(100) + ",nan", runs.a});
    EXPECT_EQ(nan.ExitCode, 2);
    EXPECT_NE(nan.Errors.find("--split must be LAT,LON,BEARING[,WIDTH]"), std::string::npos)
        << nan.Errors;

    const auto nowhere =
        RunCommand(ProgramPath("kestr2aviHD2"),
                   {"--report", report, "--split", Split(100), "--split", "0,0,0", runs.a, runs.b});
    EXPECT_EQ(nowhere.ExitCode, 0) << nowhere.Errors;
    EXPECT_NE(nowhere.Errors.find("--split 0,0,0: no run crosses this line"), std::string::npos)
        << nowhere.Errors;
    EXPECT_EQ(nowhere.Errors.find("--split " + Split(100)), std::string::npos) << nowhere.Errors;

    const std::string folder = (runs.dir / "laps").string();
    const auto dtbs =
        RunCommand(ProgramPath("kestr2aviHD2"), {"--write-dtb", folder, runs.a, runs.b});
    // Runs that are already .dtb give status 2, and the output folder must not be created.
    EXPECT_EQ(dtbs.ExitCode, 2);
    EXPECT_NE(dtbs.Errors.find("the files given are runs already, nothing was written"),
              std::string::npos)
        << dtbs.Errors;
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(AnalysisCommand, AnUnwritableReportFailsWithStatus4) {
    Runs runs;
    const auto r = RunCommand(ProgramPath("kestr2aviHD2"),
                              {"--report", (runs.dir / "no" / "r.txt").string(), runs.a});
    // Writing output fails with status 4, naming the file.
    EXPECT_EQ(r.ExitCode, 4);
    EXPECT_NE(r.Errors.find("r.txt"), std::string::npos);
}

}  // namespace
