// Session files of other loggers on the command line: laps chosen with --laps, the gate with
// --gate, laps kept as .dtb files with --write-dtb, and the load report on the error output.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

#include "sessions/Laps.h"
#include "sessions/Session.h"
#include "support/TestSupport.h"
#include "tools/FitWriter.h"
#include "tools/SessionWriters.h"
#include "tools/StadiumSession.h"
#include "tools/TrackAddictWriter.h"

namespace {

using testsupport::ProgramPath;
using testsupport::RunCommand;
namespace fs = std::filesystem;

// One track shared by every test here, so the gate latitude and longitude used to write files and
// to build --gate strings always name the same start line.
const stadium::TTrack Track;

// Three laps at 10 Hz, the second the fastest, as GPX (no start line of its own) and VBOX (with
// one).
struct TSessionFiles {
    // Every path below is built inside this directory, so the members must stay declared in this
    // order: Gpx and Vbox are initialised from dir.
    testsupport::TempDir dir;
    fs::path Gpx = dir / "morning.gpx";
    fs::path Vbox = dir / "evening.vbo";
    std::string Gate;  // --gate at the known start line
    TSessionFiles() {
        // The 10 is the sample rate the load report is later expected to give as "10.0 Hz"; the
        // same call, with the same start time, backs both files, so GPX and VBOX carry identical
        // points.
        const stadium::TSession s = stadium::Make(Track, {25, 28, 26, 27}, 10, 1777770728.3L);
        testsupport::WriteFile(Gpx, sessionwriters::GpxText(s.Points));
        // The heading 90 matches the ",90" of the --gate string below, so the start line written
        // into the VBOX file and the one given on the command line agree.
        const TGate g = GateAcross(Track.GateLat(), Track.GateLon(), 90, 24);
        testsupport::WriteFile(
            Vbox, sessionwriters::VboxText(s.Points, {.Gate = sessionwriters::TVboxGate{
                                                          g.Lat1, g.Lon1, g.Lat2, g.Lon2}}));
        // Builds "lat,lon,heading", with both coordinates to 9 decimals, which is the form the
        // usage checks further down accept; a string with only two fields or a latitude of 95 is
        // refused.
        Gate = sessionwriters::Fixed(Track.GateLat(), 9) + "," +
               sessionwriters::Fixed(Track.GateLon(), 9) + ",90";
    }
};

QImage Frame(const fs::path& png) {
    // Converting to one format lets == compare pixels alone, since QImage equality also takes the
    // format into account. A missing PNG loads as a null image and stays null.
    return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
}

TEST(SessionCommandLine, ALapAndTheDtbWrittenOfItDrawTheSameFrame) {
    const TSessionFiles f;
    const std::string program = ProgramPath("kestr2aviHD2");
    const fs::path out = f.dir / "laps";
    const auto written = RunCommand(
        program, {"--write-dtb", out.string(), "--laps", "2", "--gate", f.Gate, f.Gpx.string()});
    ASSERT_EQ(written.ExitCode, 0) << written.Errors;
    ASSERT_TRUE(fs::is_regular_file(out / "morning-L2.dtb")) << written.Output;
    // The written .dtb must be a whole multiple of 128 bytes long.
    EXPECT_EQ(fs::file_size(out / "morning-L2.dtb") % 128, 0u);
    EXPECT_NE(written.Errors.find("morning.gpx: GPX, "), std::string::npos) << written.Errors;
    EXPECT_NE(written.Errors.find(" at 10.0 Hz, 3 laps by the given gate, best L2 "),
              std::string::npos)
        << written.Errors;
    EXPECT_NE(written.Errors.find("repaired: nothing"), std::string::npos) << written.Errors;

    // Every frame uses the same time and zoom, so any difference between two images can come only
    // from the runs given.
    const std::vector<std::string> view = {"--time", "12.5", "--zoom", "2"};
    // Each call writes its PNG into the session directory under the given name, fails the test on
    // a non-zero exit, and returns the image read back.
    auto frame = [&](const std::string& name, std::vector<std::string> runs) {
        std::vector<std::string> args = {"--frame", (f.dir / name).string()};
        args.insert(args.end(), view.begin(), view.end());
        args.insert(args.end(), runs.begin(), runs.end());
        const auto r = RunCommand(program, args);
        EXPECT_EQ(r.ExitCode, 0) << r.Errors;
        return Frame(f.dir / name);
    };
    const QImage imported =
        frame("imported.png", {"--laps", "2", "--gate", f.Gate, f.Gpx.string()});
    const QImage kept = frame("kept.png", {(out / "morning-L2.dtb").string()});
    // Checked first because two null images would also compare equal and hide a frame that was
    // never written.
    ASSERT_FALSE(imported.isNull());
    // Importing lap 2 straight from the GPX and loading the .dtb kept of it must paint the very
    // same pixels.
    EXPECT_TRUE(imported == kept);

    // Every lap of the file's own start line, in three slots, and the same laps kept as files.
    const auto all =
        RunCommand(program, {"--write-dtb", out.string(), "--laps", "all", f.Vbox.string()});
    ASSERT_EQ(all.ExitCode, 0) << all.Errors;
    EXPECT_NE(all.Errors.find("3 laps by the file's start line"), std::string::npos) << all.Errors;
    const QImage three = frame("three.png", {"--laps", "all", f.Vbox.string()});
    const QImage threeKept = frame(
        "three-kept.png", {(out / "evening-L1.dtb").string(), (out / "evening-L2.dtb").string(),
                           (out / "evening-L3.dtb").string()});
    EXPECT_TRUE(three == threeKept);
    // Three laps in three slots must not look like the single lap 2, so the comparison above is
    // not passing trivially.
    EXPECT_FALSE(three == kept);
}

// A watch's FIT file (big-endian, compressed timestamps, its own laps every pass) and a phone's
// TrackAddict CSV with a 1 Hz GPS, of the same three laps: the FIT laps come from the gate, the
// TrackAddict laps from its lap numbers timed at its start line, and both keep every lap.
TEST(SessionCommandLine, FitAndTrackAddictFilesGiveTheirLaps) {
    const testsupport::TempDir dir;
    const stadium::TSession s = stadium::Make(Track, {25, 28, 26, 27}, 10, 1777770728.0L);
    std::vector<sessionwriters::TPoint> perSecond;
    // Keeps every tenth point, turning the 10 Hz session into one fix per second; the "1.0 Hz" and
    // point count in the expected report come from this vector's size.
    for (std::size_t i = 0; i < s.Points.size(); i += 10) perSecond.push_back(s.Points[i]);
    const fs::path fit = dir / "watch.fit", csv = dir / "phone.csv";
    testsupport::WriteFile(fit, sessionwriters::FitBytes(perSecond, {.BigEndian = true,
                                                                     .CompressedTimestamps = true,
                                                                     .DeveloperFields = true}));
    testsupport::WriteFile(csv,
                           sessionwriters::TrackAddictText(s.Points, {.RowsPerFix = 10,
                                                                      .EndLat = Track.GateLat(),
                                                                      .EndLon = Track.GateLon(),
                                                                      .EndHeading = 90}));
    // The span between the second and third crossings is lap 2, the best lap; its formatted time
    // is checked only in the TrackAddict case.
    const std::string best = FormatLapTime(s.Crossings[2] - s.Crossings[1]);
    const std::string gate = sessionwriters::Fixed(Track.GateLat(), 9) + "," +
                             sessionwriters::Fixed(Track.GateLon(), 9) + ",90";
    const fs::path out = dir / "laps";
    struct TCase {
        std::vector<std::string> Args;
        std::string Says;
        const char* Stem;
    };
    // Shared start of both expected reports; the count is that of the thinned points, for the CSV
    // as well, whose rows are grouped ten per fix.
    const std::string points = std::to_string(perSecond.size()) + " points at 1.0 Hz, 3 laps by ";
    const std::vector<TCase> cases = {
        // Positions in semicircles may move the crossings by a fraction of a millisecond.
        {{"--gate", gate, fit.string()},
         "watch.fit: FIT, " + points + "the given gate, best L2 ",
         "watch"},
        {{csv.string()},
         "phone.csv: TrackAddict CSV, " + points + "the file's lap numbers, best L2 " + best + ";",
         "phone"},
    };
    for (const TCase& c : cases) {
        // Tags any failure inside the loop with the case's stem, so the two sources can be told
        // apart.
        SCOPED_TRACE(c.Stem);
        std::vector<std::string> args = {"--write-dtb", out.string(), "--laps", "all"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const auto r = RunCommand(ProgramPath("kestr2aviHD2"), args);
        ASSERT_EQ(r.ExitCode, 0) << r.Errors;
        EXPECT_NE(r.Errors.find(c.Says), std::string::npos) << r.Errors;
        // With --laps all, each of the three laps must be kept as stem-L1 to stem-L3.
        for (int lap = 1; lap <= 3; ++lap) {
            const fs::path file = out / (std::string(c.Stem) + "-L" + std::to_string(lap) + ".dtb");
            ASSERT_TRUE(fs::is_regular_file(file)) << file;
            EXPECT_EQ(fs::file_size(file) % 128, 0u);
        }
    }
}

TEST(SessionCommandLine, LapsNumberedTwiceByTheFileAreEachWrittenOnce) {
    const TSessionFiles f;
    // A CSV whose lap numbers go 0, 1, 0, 1, ... from the first crossing on.
    stadium::TSession s = stadium::Make(Track, {25, 26, 27, 28, 29, 30}, 10, 1777770728.3L);
    for (sessionwriters::TPoint& p : s.Points)
        if (p.Lap >= 0) p.Lap = (p.Lap - 1) % 2;
    const fs::path csv = f.dir / "repeat.csv";
    testsupport::WriteFile(csv, sessionwriters::RaceChronoText(s.Points));
    const fs::path out = f.dir / "laps";
    const auto r = RunCommand(ProgramPath("kestr2aviHD"),
                              {"--write-dtb", out.string(), "--laps", "all", csv.string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;
    EXPECT_NE(r.Errors.find("numbered in session order"), std::string::npos) << r.Errors;
    std::vector<std::string> printed;
    // Splits standard output into lines; text after the last newline is not counted.
    for (std::size_t at = 0, end; (end = r.Output.find('\n', at)) != std::string::npos;
         at = end + 1)
        printed.push_back(r.Output.substr(at, end - at));
    // The test expects five laps out of this six-duration session, one printed line each, even
    // though the file repeats lap numbers.
    ASSERT_EQ(printed.size(), 5u) << r.Output;
    std::size_t files = 0;
    // Adding the bool counts each regular file once; a lap written twice under one name would
    // leave fewer files than printed lines.
    for (const auto& entry : fs::directory_iterator(out)) files += entry.is_regular_file();
    EXPECT_EQ(files, printed.size());
    for (int lap = 1; lap <= 5; ++lap)
        EXPECT_TRUE(fs::is_regular_file(out / ("repeat-L" + std::to_string(lap) + ".dtb"))) << lap;
}

TEST(SessionCommandLine, BadChoicesAndFilesGetClearMessages) {
    const TSessionFiles f;
    // A well-formed GPX with no track at all, for the "no track points" message.
    testsupport::WriteFile(f.dir / "empty.gpx", "<?xml version=\"1.0\"?><gpx></gpx>");
    // Every point at one time, as a real file holds them.
    std::string oneTime;
    // Each point gets a different latitude, "35.370" through "35.37182", while every point shares
    // one timestamp, so positions exist but no run can be timed.
    for (int i = 0; i < 183; ++i)
        oneTime += "<trkpt lat=\"35.37" + std::to_string(i) +
                   "\" lon=\"138.93\"><time>1901-12-14T20:45:52Z</time></trkpt>\n";
    testsupport::WriteFile(f.dir / "stamp.gpx", "<?xml version=\"1.0\"?>\n<gpx><trk><trkseg>\n" +
                                                    oneTime + "</trkseg></trk></gpx>\n");
    testsupport::WriteFile(f.dir / "ride.tcx", "<?xml version=\"1.0\"?><TrainingCenterDatabase>");
    // The RMC sentence's status field is V, which NMEA 0183 uses to mark a fix as not valid.
    testsupport::WriteFile(f.dir / "void.nmea",
                           sessionwriters::Sentence("GPRMC,011208.30,V,,,,,,,030526,,,N"));
    const std::string png = (f.dir / "x.png").string();
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        const char* Says;
    };
    // Status 2 is expected for bad usage, 3 for a session file that cannot be used, and 4 for an
    // output folder that cannot be made.
    const std::vector<TCase> cases = {
        {{"--frame", png, "--laps", "fastest", f.Gpx.string()}, 2, "--laps must be"},
        {{"--frame", png, "--gate", "35.3,139", f.Gpx.string()}, 2, "--gate must be"},
        {{"--frame", png, "--gate", "95,139,90", f.Gpx.string()}, 2, "--gate must be"},
        {{"--frame", png, "--write-dtb", "d", f.Gpx.string()}, 2, "choose one"},
        {{"--write-dtb", (f.dir / "d").string()}, 2, "at least one session file"},
        {{"--frame", png, "--laps", "7", "--gate", f.Gate, f.Gpx.string()},
         2,
         "morning.gpx: no lap 7 (laps 1 to 3)"},
        {{"--write-dtb", (f.dir / "d").string(), "--laps", "999", f.Vbox.string()},
         2,
         "evening.vbo: no lap 999 (laps 1 to 3)"},
        {{"--frame", png, (f.dir / "empty.gpx").string()}, 3, "empty.gpx: no track points"},
        {{"--frame", png, (f.dir / "void.nmea").string()}, 3, "void.nmea: no valid fix"},
        {{"--frame", png, (f.dir / "stamp.gpx").string()},
         3,
         "stamp.gpx: all 183 points carry one time"},
        {{"--write-dtb", (f.dir / "d2").string(), (f.dir / "stamp.gpx").string()},
         3,
         "no run can be timed"},
        {{"--frame", png, (f.dir / "ride.tcx").string()}, 3, "it looks like a TCX activity file"},
        {{"--frame", png, "--laps", "all", f.Vbox.string(), f.Vbox.string(), f.Vbox.string()},
         2,
         "at most 4 runs"},
        {{"--write-dtb", "/proc/no-such-place", f.Vbox.string()}, 4, "/proc/no-such-place"},
    };
    for (const TCase& c : cases) {
        // The first and last arguments are usually enough to tell the cases apart in a failure
        // message.
        SCOPED_TRACE(c.Args[0] + " " + c.Args[c.Args.size() - 1]);
        const auto r = RunCommand(ProgramPath("kestr2aviHD"), c.Args);
        EXPECT_EQ(r.ExitCode, c.Status);
        EXPECT_NE(r.Errors.find(c.Says), std::string::npos) << r.Errors;
    }
    // Nothing was left behind under the folder that could not be made, nor of the refused file.
    EXPECT_FALSE(fs::exists(f.dir / "d"));
    // d2 was only asked for together with stamp.gpx, which is refused.
    EXPECT_FALSE(fs::exists(f.dir / "d2"));
}

}  // namespace
