// TrackAddict's CSV and RaceRender's generic CSV: only the rows with a new fix are samples, the
// speed unit comes from the column's name, and with a GPS at 1 Hz each lap change is timed where
// the path crosses the file's start/finish line, to the millisecond of the known truth.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sessions/Laps.h"
#include "sessions/SessionReaders.h"
#include "tools/StadiumSession.h"
#include "tools/TrackAddictWriter.h"

namespace {

using namespace sessionwriters;

// Start time handed to the generated session; the hand-written rows of the last test carry the
// same value in their UTC Time column.
constexpr long double Morning = 1777770728.3L;
const stadium::TTrack Track;

// Three laps, the second the fastest, with a row every 0.1 s.
const stadium::TSession& Laps() {
    // Built on the first call and then shared, so every test reads the same points and the same
    // true crossing times.
    static const stadium::TSession s = stadium::Make(Track, {25, 28, 26, 27}, 10, Morning);
    return s;
}

TEST(TrackAddictReader, LapsAtOneHertzAreTimedAtTheStartLineToTheMillisecond) {
    struct TCase {
        const char* Name;
        TTrackAddictStyle Style;
        double SpeedUnit;  // km/h per unit written
    };
    const double lat = Track.GateLat(), lon = Track.GateLon();
    const std::vector<TCase> cases = {
        {"km/h, the line's heading given",
         {.RowsPerFix = 10, .EndLat = lat, .EndLon = lon, .EndHeading = 90},
         1},
        {"MPH, the line's heading unknown",
         {.Mph = true, .RowsPerFix = 10, .EndLat = lat, .EndLon = lon, .EndHeading = -1},
         1.609344},
        {"a fix on every row", {.RowsPerFix = 1, .EndLat = lat, .EndLon = lon}, 1},
    };
    const stadium::TSession& truth = Laps();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case writes the same truth points, varying only the speed unit, the written line
        // heading and how many rows share one fix.
        const std::string file = TrackAddictText(truth.Points, c.Style);
        EXPECT_EQ(DetectSessionFormat(file), TSessionFormat::TrackAddict);
        const TSessionRead r = ReadSession(file);
        ASSERT_TRUE(r.Ok) << r.Message;
        const TSession& s = r.Session;
        EXPECT_EQ(s.Format, TSessionFormat::TrackAddict);
        // The rows between fixes are no samples.
        const std::size_t fixes = (truth.Points.size() + c.Style.RowsPerFix - 1) /
                                  static_cast<std::size_t>(c.Style.RowsPerFix);
        // Rounds up since the fixes are expected on rows 0, RowsPerFix, 2·RowsPerFix and so on:
        // e.g. 25 rows with a fix every 10 give 3 samples, from rows 0, 10 and 20.
        ASSERT_EQ(s.Samples.size(), fixes);
        // Ten rows a second over RowsPerFix: 1 Hz when a fix comes every 10 rows, 10 Hz when every
        // row has one.
        EXPECT_NEAR(s.SampleRateHz, 10.0 / c.Style.RowsPerFix, 1e-6);
        for (std::size_t i = 0; i < fixes; ++i) {
            const TPoint& p = truth.Points[i * static_cast<std::size_t>(c.Style.RowsPerFix)];
            ASSERT_NEAR(static_cast<double>(s.Samples[i].Time - p.Time), 0, 1e-6) << i;
            // The tolerance grows with the km/h per written unit, as any rounding in the written
            // figure is multiplied by that factor when read back as km/h.
            EXPECT_NEAR(s.Samples[i].Speed, p.SpeedKmh, 0.002 * c.SpeedUnit) << i;
        }
        ASSERT_TRUE(s.FileGate.has_value());
        // Expected at 90 in every case, also where the heading was written as -1 or not set, so a
        // bearing of 90 is required even where none was written.
        EXPECT_NEAR(s.FileGate->Bearing, 90, 1e-6);

        const TLapSplit split = SplitLaps(s);
        // The laps come from the file's own lap numbers.
        EXPECT_EQ(split.Source, TGateSource::FileLapNumbers);
        ASSERT_EQ(split.Laps.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(split.Laps[k].Number, static_cast<int>(k + 1));
            // Fixes are a second apart, so a 0.5 ms tolerance only passes if the crossing is
            // placed between two fixes rather than at one of them.
            EXPECT_NEAR(static_cast<double>(split.Crossings[k] - truth.Crossings[k]), 0, 5e-4);
            // Compared as formatted text, so lap times must agree to the precision FormatLapTime
            // shows.
            EXPECT_EQ(FormatLapTime(split.Laps[k].Seconds()),
                      FormatLapTime(truth.Crossings[k + 1] - truth.Crossings[k]));
        }
        // Zero-based index: 1 is the lap numbered 2, the fastest of the truth.
        EXPECT_EQ(split.Best, 1);
    }
}

// The app moves its lap number on a second after the line, at a GPS of 1 Hz: its own lap times
// ("# Lap n:" lines) time the laps where it writes them; else the crossing of its line nearest to
// the change does; and where the line is nowhere near, the summary says so.
TEST(TrackAddictReader, TheAppsLapTimesAndItsLineTimeTheLaps) {
    const stadium::TSession& truth = Laps();
    std::vector<TPoint> late = truth.Points;
    // Shifts every lap number 10 rows, one second, later: walking down from the end, row i takes
    // the lap of row i-10 before that row is itself overwritten, e.g. row 15 gets row 5's lap,
    // while rows 0 to 9 keep theirs.
    for (std::size_t i = late.size(); i-- > 10;) late[i].Lap = late[i - 10].Lap;
    std::vector<long double> appTimes;
    // One true duration per lap, the gap between consecutive crossings, written by the first case
    // as the app's own lap times.
    for (std::size_t k = 1; k < truth.Crossings.size(); ++k)
        appTimes.push_back(truth.Crossings[k] - truth.Crossings[k - 1]);
    const double lat = Track.GateLat(), lon = Track.GateLon();
    struct TCase {
        const char* Name;
        TTrackAddictStyle Style;
        // Laps timed by the file's lap times, and lap changes left with no crossing of the file's
        // line.
        std::size_t TimedByFile, Uncrossed;
        std::string Says;
    };
    const std::vector<TCase> cases = {
        {"the app's lap times",
         {.RowsPerFix = 10, .EndLat = lat, .EndLon = lon, .EndHeading = 90, .LapTimes = appTimes},
         3,
         0,
         "3 laps by the file's lap numbers, best L2 " +
             FormatLapTime(truth.Crossings[2] - truth.Crossings[1]) +
             " (3 laps timed by the file's own lap times)"},
        {"the app's line",
         {.RowsPerFix = 10, .EndLat = lat, .EndLon = lon, .EndHeading = 90},
         0,
         0,
         "3 laps by the file's lap numbers, best L2"},
        {"a line 1 km off",
         {.RowsPerFix = 10, .EndLat = lat, .EndLon = lon + 0.011, .EndHeading = 90},
         0,
         4,
         "(4 lap changes without a crossing of the file's start line: cut at the first point of "
         "the new lap)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TSessionRead r = ReadSession(TrackAddictText(late, c.Style));
        ASSERT_TRUE(r.Ok) << r.Message;
        const TLapSplit split = SplitLaps(r.Session);
        ASSERT_EQ(split.Laps.size(), 3u);
        EXPECT_EQ(split.TimedByFile, c.TimedByFile);
        EXPECT_EQ(split.Uncrossed, c.Uncrossed);
        const std::string report = SessionReport("t.csv", r.Session, split);
        // Only a substring of the report is checked, so the rest of its wording may differ.
        EXPECT_NE(report.find(c.Says), std::string::npos) << report;
        // When no crossing was found the laps are cut at late points, so their times are not held
        // against the truth.
        if (c.Uncrossed > 0) continue;
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(static_cast<double>(split.Crossings[k] - truth.Crossings[k]), 0, 5e-4);
            EXPECT_EQ(FormatLapTime(split.Laps[k].Seconds()),
                      FormatLapTime(truth.Crossings[k + 1] - truth.Crossings[k]));
        }
    }
}

TEST(TrackAddictReader, RaceRenderGenericCsvReadsThroughTheSamePath) {
    const stadium::TSession& truth = Laps();
    // The speed column's unit is written in its name, and each must come back as km/h.
    for (const char* unit : {"KPH", "MPH", "m/s"}) {
        SCOPED_TRACE(unit);
        const std::string file = RaceRenderText(truth.Points, unit);
        EXPECT_EQ(DetectSessionFormat(file), TSessionFormat::RaceRender);
        const TSessionRead r = ReadSession(file);
        ASSERT_TRUE(r.Ok) << r.Message;
        const TSession& s = r.Session;
        EXPECT_EQ(s.Format, TSessionFormat::RaceRender);
        ASSERT_EQ(s.Samples.size(), truth.Points.size());
        // Every 37th point spreads the check over the whole session without checking all of it.
        for (std::size_t i = 0; i < truth.Points.size(); i += 37) {
            EXPECT_NEAR(s.Samples[i].Speed, truth.Points[i].SpeedKmh, 0.001) << i;
            EXPECT_NEAR(s.Samples[i].Course, truth.Points[i].Course, 0.01) << i;
        }
        // A generic file carries no start/finish line.
        EXPECT_FALSE(s.FileGate.has_value());
        // The lap numbers, on a line across the first sample of lap 1: within one 0.1 s step.
        const TLapSplit split = SplitLaps(s);
        EXPECT_EQ(split.Source, TGateSource::FileLapNumbers);
        ASSERT_EQ(split.Laps.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(static_cast<double>(split.Laps[k].Seconds()),
                        static_cast<double>(truth.Crossings[k + 1] - truth.Crossings[k]), 0.1);
    }
}

TEST(TrackAddictReader, BadRowsAndHeadersGetClearMessages) {
    // A TrackAddict header with a GPS_Update column; the cases below add rows to it, and a row
    // with 0 there is not read as a fix.
    const std::string header =
        "# RaceRender Data: TrackAddict 4.9.2\n\"Time\",\"UTC Time\",\"Lap\",\"GPS_Update\","
        "\"Latitude\",\"Longitude\",\"Speed (Km/h)\"\n";
    struct TCase {
        const char* Name;
        std::string File;
        bool Ok;
        const char* Says;  // in the message, or in the report
    };
    const std::vector<TCase> cases = {
        {"no header", "# RaceRender Data: TrackAddict 4.9.2\n", false, "no header row"},
        {"no position columns", "# RaceRender Data: TrackAddict\n\"Time\",\"Lap\"\n1,0\n", false,
         "line 2: the columns lack position or time"},
        {"no fix row", header + "0.0,1777770728.3,0,0,35.1,138.9,50\n", false, "no data rows"},
        {"garbled rows",
         header + "0.0,1777770728.3,0,1,35.1,x,50\n1.0,1777770729.3,0,1,35.1,138.9,50\n"
                  "1.5,1777770729.8,0,1\n2.0,1777770730.3,0,1,35.1001,138.9,50\n",
         true, "2 unreadable points dropped"},
        {"only garbled rows", header + "0.0,1777770728.3,0,1,35.1,x,50\n", false,
         "no readable data row (1 dropped, the first at line 3)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Read with ReadTrackAddict directly, so format detection plays no part in these messages.
        const TSessionRead r = ReadTrackAddict(c.File);
        EXPECT_EQ(r.Ok, c.Ok) << r.Message;
        // A failed read is judged by its message, a good one by the report built from its laps.
        const std::string text =
            r.Ok ? SessionReport("t.csv", r.Session, SplitLaps(r.Session)) : r.Message;
        EXPECT_NE(text.find(c.Says), std::string::npos) << text;
    }
}

}  // namespace
