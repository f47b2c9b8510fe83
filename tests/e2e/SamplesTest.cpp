/*
 * Checks the committed sample files: the make_samples generator must rebuild them byte for byte,
 * and their contents must be plausible. LoadLaps adds the lap files in the order of LapFiles, so
 * LapDtRecs[i] is always LapFiles[i] and DriftLap indexes the slide lap. The local helpers Metres,
 * MetresToPolyline, TravelHeading and AngleBetween measure positions and headings independently of
 * the program's own code. The tests then compare lap times, speeds, headings, satellite counts,
 * the course map and the sessions in other loggers' formats against those measurements.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "coursemap/CourseMap.h"
#include "editions/Edition.h"
#include "rundata/LapData.h"
#include "rundata/Model.h"
#include "rundata/Motion.h"
#include "rundata/RunLoader.h"
#include "sessions/SessionRuns.h"
#include "support/TestSupport.h"

namespace {

using testsupport::ReadFile;

// The files under the source tree are read, not a build output, so every test below checks exactly
// what is committed.
const std::filesystem::path SamplesDir = std::filesystem::path(K2A_SOURCE_DIR) / "samples";

constexpr const char* CourseMapFile = "circuit.pth";
// In the order they are loaded below: the three paced laps, then the one with the slide.
const std::vector<std::string> LapFiles = {"lap_fast.dtb", "lap_medium.dtb", "lap_slow.dtb",
                                           "lap_drift.dtb"};
// Index into LapFiles of lap_drift.dtb; the heading test expects the turn flag only on this lap.
constexpr int DriftLap = 3;
// A session of the four laps in other loggers' formats, at 10 Hz and at 1 Hz.
const std::vector<std::string> SessionFiles = {
    "session_10hz.gpx", "session_10hz.nmea", "session_10hz.csv", "session_10hz.vbo",
    "session_1hz.gpx",  "session_1hz.nmea",  "session_1hz.csv",  "session_1hz.vbo"};

// Bounds on the duration of each lap; at ten samples a second, 80 s would be 801 samples, so the
// sample bounds are a separate and slightly looser check.
constexpr double MinLapSeconds = 65.0;
constexpr double MaxLapSeconds = 80.0;
constexpr int MinSamples = 650;
constexpr int MaxSamples = 900;

// Metres between two positions, on the plane tangent at the first.
double Metres(long double lat1, long double lon1, long double lat2, long double lon2) {
    // Flat-earth approximation: degrees become metres by R·π/180, and east is shortened by the
    // cosine of the first latitude. It is accurate only over the short distances between
    // neighbouring samples or track points.
    const long double perDegree = EarthRadius * Pi / 180;
    const long double north = (lat2 - lat1) * perDegree;
    const long double east = (lon2 - lon1) * perDegree * std::cos(lat1 * Pi / 180);
    return static_cast<double>(std::hypot(north, east));
}

// Metres from a position to the nearest segment of a polyline.
double MetresToPolyline(long double lat, long double lon, const TPathRec& path) {
    // Every segment is moved into east/north metres around the queried position, which puts that
    // position at the origin.
    const long double perDegree = EarthRadius * Pi / 180;
    const long double cosLat = std::cos(lat * Pi / 180);
    auto local = [&](const TPathPoint& p) {
        return std::pair{(p.Lon - lon) * perDegree * cosLat, (p.Lat - lat) * perDegree};
    };
    // Stays infinite when the polyline has fewer than two points.
    double best = INFINITY;
    for (std::size_t i = 0; i + 1 < path.Points.size(); ++i) {
        const auto [ax, ay] = local(path.Points[i]);
        const auto [bx, by] = local(path.Points[i + 1]);
        const long double dx = bx - ax, dy = by - ay;
        const long double len2 = dx * dx + dy * dy;
        // t is where the origin projects onto the segment, clamped so the nearest point stays
        // between its ends; a zero-length segment falls back to its first end. Example: a=(-3,4),
        // b=(3,4) gives dx=6, dy=0, t=18/36=0.5, nearest point (0,4), distance 4.
        const long double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0L, 1.0L) : 0;
        best = std::min(best, static_cast<double>(std::hypot(ax + t * dx, ay + t * dy)));
    }
    return best;
}

// Recorded heading (north 180, east 270, south 0, west 90) of the travel from one position to
// another.
double TravelHeading(const TLapDtSample& from, const TLapDtSample& to) {
    // Longitude difference is scaled by cos(latitude) so east and north are in comparable units
    // before atan2.
    const long double east = (to.Lon - from.Lon) * std::cos(to.Lat * Pi / 180);
    const long double north = to.Lat - from.Lat;
    // atan2(east, north) is the compass bearing, north 0 and east 90, in the range -180 to 180.
    const double bearing = static_cast<double>(std::atan2(east, north) * 180 / Pi);
    // Adding 540 turns the compass bearing into the recorded convention and keeps the argument of
    // fmod positive. Example: travel east, bearing 90, gives 630 mod 360 = 270.
    return std::fmod(bearing + 540.0, 360.0);
}

// Smallest angle between two headings, 0 to 180. Example: 350 and 10 give d=340, so the result is
// 20.
double AngleBetween(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// Loads every sample lap into a fresh model of the edition.
void LoadLaps(TModel& model) {
    for (const std::string& name : LapFiles) {
        const TLoadResult r = LoadDtb(model, (SamplesDir / name).string());
        ASSERT_EQ(r.Status, TLoadStatus::Added) << name << ": " << r.Message;
    }
}

TEST(Samples, GeneratorWritesTheCommittedFilesByteForByte) {
    const std::string program = testsupport::ProgramPath("make_samples");
    ASSERT_TRUE(std::filesystem::exists(program)) << "build the make_samples target first";
    testsupport::TempDir dir;
    // The folder does not exist yet, so this also checks that the generator creates its output
    // folder.
    const auto out = dir / "fresh";  // a folder the generator has to create
    const auto r = testsupport::RunCommand(program, {out.string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Errors;

    std::vector<std::string> names = LapFiles;
    names.push_back(CourseMapFile);
    names.insert(names.end(), SessionFiles.begin(), SessionFiles.end());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string committed = ReadFile(SamplesDir / name);
        ASSERT_FALSE(committed.empty());
        EXPECT_TRUE(ReadFile(out / name) == committed) << "regenerate samples/ with make_samples";
    }
    // The generator writes exactly the named files and nothing else into the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out),
                            std::filesystem::directory_iterator()),
              static_cast<long>(names.size()));
}

TEST(Samples, GeneratorRefusesBadUsageAndAnUnwritableFolder) {
    const std::string program = testsupport::ProgramPath("make_samples");
    // No argument is a usage error (exit 2); a folder path that runs through a regular file cannot
    // be created (exit 1).
    EXPECT_EQ(testsupport::RunCommand(program, {}).ExitCode, 2);
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "file", "x");
    const auto r = testsupport::RunCommand(program, {(dir / "file" / "sub").string()});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Errors.find("cannot create"), std::string::npos) << r.Errors;
}

TEST(Samples, LapsLoadInEveryEditionWithDistinctPlausibleLapTimes) {
    // Each edition must accept the same four laps.
    for (const TEdition* edition : AllEditions) {
        SCOPED_TRACE(edition->ProgramName);
        TModel model(*edition);
        LoadLaps(model);
        ASSERT_EQ(model.LapDtCount, static_cast<int>(LapFiles.size()));
        std::vector<double> lapTimes;
        for (const TLapDtRec& run : model.LapDtRecs) {
            SCOPED_TRACE(run.Name);
            EXPECT_GE(run.Count, MinSamples);
            EXPECT_LE(run.Count, MaxSamples);
            const double seconds = static_cast<double>(DurationSeconds(run.Duration));
            EXPECT_GE(seconds, MinLapSeconds);
            EXPECT_LE(seconds, MaxLapSeconds);
            lapTimes.push_back(seconds);
            // Ten samples a second, the day fraction beside the seconds.
            for (int k = 0; k < run.Count; ++k) {
                const TLapDtSample& s = run.Samples[k];
                // Sample k lies k/10 s after the start. The day fraction is checked more loosely
                // because multiplying it by 86400 also multiplies its rounding error.
                ASSERT_NEAR(static_cast<double>(s.ElapsedSec), k / 10.0, 1e-12) << k;
                ASSERT_NEAR(s.ElapsedDays * 86400.0, k / 10.0, 1e-9) << k;
            }
        }
        // The three paced laps come in order, each clearly slower than the one before.
        EXPECT_LT(lapTimes[0] + 2, lapTimes[1]);
        EXPECT_LT(lapTimes[1] + 2, lapTimes[2]);
        // The model's end time is the longest lap's duration.
        EXPECT_DOUBLE_EQ(static_cast<double>(model.EndTime),
                         *std::max_element(lapTimes.begin(), lapTimes.end()));
    }
}

TEST(Samples, FastLapRunsBetweenHairpinAndStraightSpeeds) {
    TModel model(EditionHD2);
    LoadLaps(model);
    const TLapDtRec& fast = model.LapDtRecs[0];
    // The fast lap's slowest and fastest speeds fall in a hairpin range and a straight range.
    EXPECT_GE(static_cast<double>(fast.MinSpeed), 55.0);
    EXPECT_LE(static_cast<double>(fast.MinSpeed), 70.0);
    EXPECT_GE(static_cast<double>(fast.MaxSpeed), 145.0);
    EXPECT_LE(static_cast<double>(fast.MaxSpeed), 165.0);
    for (const TLapDtRec& run : model.LapDtRecs) {
        SCOPED_TRACE(run.Name);
        // No lap goes faster than the fast lap, allowing half a unit.
        EXPECT_LE(run.MaxSpeed, fast.MaxSpeed + 0.5L);
        // Speeds agree with the distance covered between samples.
        for (int k = 1; k < run.Count; ++k) {
            const TLapDtSample& a = run.Samples[k - 1];
            const TLapDtSample& b = run.Samples[k];
            // Metres over one 0.1 s step, times 10 gives m/s and times 3.6 gives km/h. Example: 4
            // m per step is 40 m/s, or 144 km/h, which is compared with the mean of the two
            // recorded speeds.
            const double kmh = Metres(a.Lat, a.Lon, b.Lat, b.Lon) / 0.1 * 3.6;
            ASSERT_NEAR(kmh, static_cast<double>((a.Speed + b.Speed) / 2), 3.0) << k;
            // Distance is kept in kilometres: the change in it, times 1000, must match the step's
            // metres within 5 cm.
            ASSERT_NEAR(static_cast<double>(b.Distance - a.Distance) * 1000.0,
                        Metres(a.Lat, a.Lon, b.Lat, b.Lon), 0.05)
                << k;
        }
    }
}

TEST(Samples, RecordedHeadingsFollowTheTravelExceptInTheSlide) {
    TModel model(EditionHD2);
    LoadLaps(model);
    for (int lap = 0; lap < model.LapDtCount; ++lap) {
        const TLapDtRec& run = model.LapDtRecs[lap];
        SCOPED_TRACE(run.Name);
        // Not a cardinal first heading, so the recorded headings are kept and analysed.
        for (const long double cardinal : {0.0L, 180.0L, 360.0L})
            EXPECT_NE(run.Samples[0].Heading, cardinal);
        ASSERT_EQ(static_cast<int>(run.Motion.size()), run.Count);
        double worst = 0;
        int longestSlide = 0, slide = 0;
        for (int k = 1; k + 1 < run.Count; ++k) {
            const TLapDtSample& s = run.Samples[k];
            // Travel is taken from the neighbours on both sides, so k runs from the second sample
            // to the one before last.
            const double travel = TravelHeading(run.Samples[k - 1], run.Samples[k + 1]);
            const double off = AngleBetween(static_cast<double>(s.Heading), travel);
            worst = std::max(worst, off);
            // Counts consecutive samples whose heading is off by more than TurnMinDeviation while
            // faster than TurnMinSpeed; any other sample resets the count.
            slide = off > TurnMinDeviation && s.Speed > TurnMinSpeed ? slide + 1 : 0;
            longestSlide = std::max(longestSlide, slide);
        }
        // The drift lap must be flagged, with a slide of at least TurnMinSamples and never past 45
        // degrees. Every other lap stays within 3 degrees of its travel, and so does its mid-lap
        // heading change.
        if (lap == DriftLap) {
            EXPECT_EQ(run.TurnFlag, 1);
            EXPECT_GE(longestSlide, TurnMinSamples);
            EXPECT_LT(worst, 45.0);
        } else {
            EXPECT_EQ(run.TurnFlag, 0);
            EXPECT_LT(worst, 3.0);
            EXPECT_LT(std::abs(static_cast<double>(run.Motion[run.Count / 2].HeadingDiff)), 3.0);
        }
    }
}

TEST(Samples, OneLapLosesSatellitesForAFewSeconds) {
    TModel model(EditionHD2);
    LoadLaps(model);
    int lapsWithDropout = 0;
    for (const TLapDtRec& run : model.LapDtRecs) {
        SCOPED_TRACE(run.Name);
        int longest = 0, current = 0;
        for (const TLapDtSample& s : run.Samples) {
            // Length of the current run of samples under four satellites; outside such a run the
            // count must be 7 to 10.
            current = s.SatCount < 4 ? current + 1 : 0;
            longest = std::max(longest, current);
            if (s.SatCount >= 4) {
                EXPECT_GE(s.SatCount, 7);
                EXPECT_LE(s.SatCount, 10);
            }
        }
        if (longest > 0) {
            ++lapsWithDropout;
            EXPECT_GE(longest, 20);   // two seconds or more
            EXPECT_LE(longest, 100);  // but not most of the lap
        }
    }
    // Exactly one of the four laps has a dropout.
    EXPECT_EQ(lapsWithDropout, 1);
}

TEST(Samples, CourseMapHoldsTheTrackAndPitLaneAlongTheLaps) {
    const std::string text = ReadFile(SamplesDir / CourseMapFile);
    ASSERT_FALSE(text.empty());
    // Every line feed must follow a carriage return; the check i > 0 keeps a leading line feed
    // from reading before the text.
    for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "line ends without CR LF at " << i;

    // The first polyline is the track and the second is the pit lane.
    const std::vector<TPathRec> paths = ParseCourseMap(text);
    ASSERT_EQ(paths.size(), 2u);
    const TPathRec& track = paths[0];
    const TPathRec& pit = paths[1];
    ASSERT_GE(track.Count, 100);
    ASSERT_GE(pit.Count, 20);
    // The track is closed.
    EXPECT_EQ(track.Points.front().Lat, track.Points.back().Lat);
    EXPECT_EQ(track.Points.front().Lon, track.Points.back().Lon);
    // Sums the closed track's segments to get its length in metres, which must be 1.5 to 2.5 km.
    double length = 0;
    for (int i = 1; i < track.Count; ++i)
        length += Metres(track.Points[i - 1].Lat, track.Points[i - 1].Lon, track.Points[i].Lat,
                         track.Points[i].Lon);
    EXPECT_GE(length, 1500.0);
    EXPECT_LE(length, 2500.0);

    TModel model(EditionHD2);
    LoadLaps(model);
    constexpr double TrackHalfWidth = 6.0;  // the laps keep within it
    constexpr double PitLaneReach = 40.0;   // the pit lane runs beside the main straight
    for (const TLapDtRec& run : model.LapDtRecs) {
        SCOPED_TRACE(run.Name);
        for (const TLapDtSample& s : run.Samples)
            ASSERT_LT(MetresToPolyline(s.Lat, s.Lon, track), TrackHalfWidth) << s.ElapsedSec;
    }
    // And the other way round: the whole track is driven.
    const TLapDtRec& fast = model.LapDtRecs[0];
    // The fast lap as a closed polyline, with its first point repeated at the end; Count is set to
    // match Points.
    TPathRec driven;
    for (const TLapDtSample& s : fast.Samples) driven.Points.push_back({s.Lat, s.Lon});
    driven.Points.push_back(driven.Points.front());
    driven.Count = static_cast<std::int32_t>(driven.Points.size());
    for (const TPathPoint& p : track.Points)
        ASSERT_LT(MetresToPolyline(p.Lat, p.Lon, driven), TrackHalfWidth);
    // Each pit lane point is measured to the nearest fast-lap sample, not to a segment, because
    // the lane only runs beside the straight.
    for (const TPathPoint& p : pit.Points) {
        double nearest = INFINITY;
        for (const TLapDtSample& s : fast.Samples)
            nearest = std::min(nearest, Metres(p.Lat, p.Lon, s.Lat, s.Lon));
        EXPECT_LT(nearest, PitLaneReach);
    }

    // The window's loader reads the same two polylines.
    const TCourseMapLoad load = LoadCourseMap(model, (SamplesDir / CourseMapFile).string());
    ASSERT_EQ(load.Status, TCourseMapStatus::Loaded) << load.Message;
    EXPECT_EQ(model.PathCount, 2);
}

}  // namespace

TEST(Samples, SessionsOfEveryFormatCutIntoTheFourLaps) {
    TModel model(EditionHD2);
    // The fast lap is loaded first so that its run can be passed as the start line below.
    ASSERT_EQ(LoadDtb(model, (SamplesDir / LapFiles[0]).string()).Status, TLoadStatus::Added);
    for (const std::string& name : SessionFiles) {
        SCOPED_TRACE(name);
        // The start line of the first run where the file has no laps of its own.
        TSessionLaps laps;
        std::string error;
        ASSERT_TRUE(ReadSessionLaps((SamplesDir / name).string(), nullptr, &model.LapDtRecs[0],
                                    laps, error))
            << error;
        // The sample rate is known from the file name, and the 1 Hz files get a one-second
        // tolerance.
        const bool tenHertz = name.find("10hz") != std::string::npos;
        EXPECT_NEAR(laps.Session.SampleRateHz, tenHertz ? 10 : 1, 1e-6);
        ASSERT_EQ(laps.Split.Laps.size(), LapFiles.size());
        EXPECT_EQ(laps.Split.Best, 0);  // the fast lap comes first
        for (std::size_t k = 0; k < LapFiles.size(); ++k) {
            TModel one(EditionHD2);
            ASSERT_EQ(LoadDtb(one, (SamplesDir / LapFiles[k]).string()).Status, TLoadStatus::Added);
            // Within a sample step of the recorded lap (the lap numbers of the 1 Hz CSV change
            // only at whole seconds).
            EXPECT_NEAR(static_cast<double>(laps.Split.Laps[k].Seconds()),
                        one.LapDtRecs[0].Duration * 86400, tenHertz ? 0.1 : 1.0)
                << "lap " << k + 1;
        }
        // Both repair counters are unsigned, so a zero sum means no duplicate times were spread
        // and no rows were dropped.
        EXPECT_EQ(laps.Session.Repairs.DuplicateTimesSpread + laps.Session.Repairs.BadRowsDropped,
                  0u);
    }
}
