// Each format read from a small file written from known laps: the laps found, the crossing times
// to the millisecond, and every field of the first and last sample of each lap.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "rundata/LapData.h"
#include "sessions/Laps.h"
#include "sessions/SessionReaders.h"
#include "tools/SessionWriters.h"
#include "tools/StadiumSession.h"

namespace {

using namespace sessionwriters;

// Builds a known session on the stadium track from four gate passes, writes it in each format with
// a matching writer, then reads it back with format detection and splits it into laps. Each TCase
// chooses the sample rate, the start time and the writer, and says whether the test supplies a
// gate or the split must come from the file's own lap numbers or start line. The checks cover the
// lap count, every crossing and lap time to half a millisecond, the best lap, and the fields of
// the first and last sample LapSamples gives for each lap.
const stadium::TTrack Track;
// 2026-05-03 23:59:21.05 UTC: the sessions run past midnight.
constexpr long double NearMidnight = 1777852761.05L;
// 2026-05-03 01:12:08.3 UTC.
constexpr long double Morning = 1777770728.3L;

// Speeds through the gate passes, m/s: four passes, three laps, the second the fastest.
const std::vector<double> PassSpeeds = {25.0, 27.5, 30.0, 24.0};

// User means the test hands SplitLaps a gate across the track; File passes nullptr, so the split
// must come from what the file itself carries.
enum class TGateFrom { User, File };

// One format variant: Hz and Start go to stadium::Make, Write turns the made session into file
// text, Format is what detection and the reader must report, and ExpectedSource is what SplitLaps
// must say it used.
struct TCase {
    const char* Name;
    double Hz;
    long double Start;
    TGateFrom Gate;
    TSessionFormat Format;
    std::function<std::string(const stadium::TSession&)> Write;
    TGateSource ExpectedSource;
    double SpeedTolerance = 0.01;       // km/h, the files' resolution
    bool AltitudeAndSatellites = true;  // else the run gets 0 m and the assumed count
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const TCase& c, std::ostream* os) { *os << c.Name; }

// Rows exactly on the gate at each crossing, carrying the new lap number, as lap-timing apps
// write them.
std::vector<TPoint> WithCrossingRows(const stadium::TSession& session) {
    std::vector<TPoint> points;
    std::size_t k = 0;
    for (const TPoint& p : session.Points) {
        // k advances through the crossings in step with the points, which are taken in time order;
        // a crossing is consumed once its time is at or before this point's, so each crossing gets
        // at most one row.
        while (k < session.Crossings.size() && session.Crossings[k] <= p.Time) {
            // A crossing that lands exactly on a sample time adds no row, because that sample
            // already marks it; only crossings strictly between samples get a row of their own.
            if (session.Crossings[k] < p.Time) {
                TPoint g;
                g.Time = session.Crossings[k];
                g.Lat = Track.GateLat();
                g.Lon = Track.GateLon();
                // Speed and altitude match what the lap checks expect at the gate: the pass speed
                // and 605 m.
                g.SpeedKmh = session.PassSpeeds[k];
                g.Course = 90;
                g.Alt = 605;
                // The row at crossing k opens lap k + 1, so the first crossing starts lap 1.
                g.Lap = static_cast<int>(k) + 1;
                points.push_back(g);
            }
            ++k;
        }
        // The sample follows any rows inserted for it, which keeps the output in time order.
        points.push_back(p);
    }
    return points;
}

// The start line as the Vbox writer takes it: the two ends of a GateAcross at the gate point,
// bearing 90, width argument 24, with no bearing passed on.
TVboxGate FileGate() {
    const TGate g = GateAcross(Track.GateLat(), Track.GateLon(), 90, 24);
    return {g.Lat1, g.Lon1, g.Lat2, g.Lon2};
}

// Built once, on first use, in a function-local static, so ValuesIn and every test see the same
// vector.
const std::vector<TCase>& Cases() {
    static const std::vector<TCase> cases = {
        {"Gpx11GarminTokyoTime", 10, Morning, TGateFrom::User, TSessionFormat::Gpx,
         [](const stadium::TSession& s) { return GpxText(s.Points, {.ZoneMinutes = 9 * 60}); },
         TGateSource::User},
        {"Gpx11GpxdataSpeedWestTime", 10, Morning, TGateFrom::User, TSessionFormat::Gpx,
         [](const stadium::TSession& s) {
             // ZoneMinutes shifts the written local times; five and a half hours west checks that
             // the reader undoes a half-hour offset.
             return GpxText(s.Points, {.GarminExtension = false, .ZoneMinutes = -(5 * 60 + 30)});
         },
         TGateSource::User},
        {"Gpx10OneHertz", 1, Morning, TGateFrom::User, TSessionFormat::Gpx,
         [](const stadium::TSession& s) { return GpxText(s.Points, {.Version = 10}); },
         TGateSource::User},
        {"GpxWithoutSpeedDerivesIt", 10, Morning, TGateFrom::User, TSessionFormat::Gpx,
         [](const stadium::TSession& s) { return GpxText(s.Points, {.WithSpeed = false}); },
         TGateSource::User, 0.05},
        {"NmeaRmcGgaPastMidnight", 10, NearMidnight, TGateFrom::User, TSessionFormat::Nmea,
         [](const stadium::TSession& s) { return NmeaText(s.Points, {.Talker = "GN"}); },
         TGateSource::User},
        {"NmeaRmcVtgOneHertz", 1, Morning, TGateFrom::User, TSessionFormat::Nmea,
         [](const stadium::TSession& s) {
             // With GGA off the file holds no altitude or satellite count, which is why this case
             // sets AltitudeAndSatellites to false.
             return NmeaText(s.Points, {.Gga = false, .Vtg = true, .TimeDecimals = 1});
         },
         TGateSource::User, 0.01, false},
        {"RaceChronoV3LapNumbers", 10, Morning, TGateFrom::File, TSessionFormat::RaceChrono,
         [](const stadium::TSession& s) { return RaceChronoText(WithCrossingRows(s)); },
         TGateSource::FileLapNumbers},
        {"RaceChronoOlderHeaders", 10, Morning, TGateFrom::User, TSessionFormat::RaceChrono,
         [](const stadium::TSession& s) {
             std::vector<TPoint> points = s.Points;
             // Every lap set to -1 before writing, and a user gate expected, so the split must not
             // rely on lap numbers from the file.
             for (TPoint& p : points) p.Lap = -1;
             return RaceChronoText(points, {.Version3 = false});
         },
         TGateSource::User},
        {"VboxStartLinePastMidnight", 10, NearMidnight, TGateFrom::File, TSessionFormat::Vbox,
         [](const stadium::TSession& s) { return VboxText(s.Points, {.Gate = FileGate()}); },
         TGateSource::FileGate},
        {"VboxKnotsWithFlaggedSatellites", 20, Morning, TGateFrom::User, TSessionFormat::Vbox,
         [](const stadium::TSession& s) {
             // Flags 64 and 128 are written on top of the satellite counts and must be stripped by
             // the reader to give 9; an empty Gate, with the user gate used instead.
             return VboxText(s.Points, {.Knots = true, .SatelliteFlags = 64 + 128, .Gate = {}});
         },
         TGateSource::User},
    };
    return cases;
}

class SessionLaps : public testing::TestWithParam<TCase> {};

TEST_P(SessionLaps, FindsTheKnownLapsAndTheirEnds) {
    const TCase& c = GetParam();
    // truth holds the points together with the exact crossing times and pass speeds that every
    // check compares against.
    const stadium::TSession truth = stadium::Make(Track, PassSpeeds, c.Hz, c.Start);
    const std::string text = c.Write(truth);
    ASSERT_EQ(DetectSessionFormat(text), c.Format);
    const TSessionRead read = ReadSession(text);
    ASSERT_TRUE(read.Ok) << read.Message;
    const TSession& session = read.Session;
    EXPECT_EQ(session.Format, c.Format);
    // The rate is measured from the samples; a thousandth of the nominal rate (0.01 Hz at 10 Hz)
    // allows for rounding in the written times.
    EXPECT_NEAR(session.SampleRateHz, c.Hz, c.Hz * 1e-3);

    const TGate user = GateAcross(Track.GateLat(), Track.GateLon(), 90);
    const TLapSplit split = SplitLaps(session, c.Gate == TGateFrom::User ? &user : nullptr);
    EXPECT_EQ(split.Source, c.ExpectedSource);
    // Four passes bound three laps.
    ASSERT_EQ(split.Laps.size(), PassSpeeds.size() - 1);
    ASSERT_EQ(split.Crossings.size(), truth.Crossings.size());
    for (std::size_t k = 0; k < truth.Crossings.size(); ++k)
        EXPECT_NEAR(static_cast<double>(split.Crossings[k] - truth.Crossings[k]), 0.0, 0.0005)
            << "crossing " << k;
    // Best is a zero-based index: 1 is the second lap, whose Number is 2.
    EXPECT_EQ(split.Best, 1);

    for (std::size_t k = 0; k < split.Laps.size(); ++k) {
        SCOPED_TRACE("lap " + std::to_string(k + 1));
        const TLap& lap = split.Laps[k];
        EXPECT_EQ(lap.Number, static_cast<int>(k) + 1);
        // Lap k runs from crossing k to crossing k + 1.
        const double lapTime = static_cast<double>(truth.Crossings[k + 1] - truth.Crossings[k]);
        EXPECT_NEAR(static_cast<double>(lap.Seconds()), lapTime, 0.0005);

        const std::vector<TLapDtSample> run = LapSamples(session, lap);
        // At least the two ends on the gate and one sample between them.
        ASSERT_GE(run.size(), 3u);
        const TLapDtSample& first = run.front();
        const TLapDtSample& last = run.back();
        // Both ends lie on the gate, at the crossing times.
        for (const TLapDtSample* s : {&first, &last}) {
            EXPECT_NEAR(static_cast<double>(s->Lat), Track.GateLat(), 1e-8);
            EXPECT_NEAR(static_cast<double>(s->Lon), Track.GateLon(), 1e-8);
            EXPECT_NEAR(static_cast<double>(s->Heading), 270.0, 0.01);  // east
            EXPECT_NEAR(static_cast<double>(s->Alt), c.AltitudeAndSatellites ? 605.0 : 0.0, 0.01);
            EXPECT_EQ(s->SatCount, c.AltitudeAndSatellites ? 9 : AssumedSatellites);
            // Equality, not nearness: ElapsedDays must be ElapsedSec divided by 86400 in long
            // double and then narrowed.
            EXPECT_EQ(s->ElapsedDays, static_cast<double>(s->ElapsedSec / 86400.0L));
            EXPECT_TRUE(std::all_of(s->Reserved.begin(), s->Reserved.end(),
                                    [](std::uint8_t b) { return b == 0; }));
        }
        // The run is measured from the lap's start, so both elapsed time and distance begin at
        // zero.
        EXPECT_EQ(first.ElapsedSec, 0);
        EXPECT_EQ(first.Distance, 0);
        EXPECT_NEAR(static_cast<double>(first.Speed), truth.PassSpeeds[k], c.SpeedTolerance);
        EXPECT_NEAR(static_cast<double>(last.ElapsedSec), lapTime, 0.0005);
        // The lap's last sample carries the speed of the pass that ends it, crossing k + 1.
        EXPECT_NEAR(static_cast<double>(last.Speed), truth.PassSpeeds[k + 1], c.SpeedTolerance);
        // Chords cut the bends a little, more so at 1 Hz.
        EXPECT_NEAR(static_cast<double>(last.Distance), Track.Length() / 1000, 0.004);
        // Elapsed time must strictly rise, so no two samples in a lap, the interpolated ends
        // included, share a time.
        for (std::size_t i = 1; i < run.size(); ++i)
            ASSERT_GT(run[i].ElapsedSec, run[i - 1].ElapsedSec) << "sample " << i;
    }
}

// Each instantiated test is named after TCase::Name, for example
// Formats/SessionLaps.FindsTheKnownLapsAndTheirEnds/NmeaRmcGgaPastMidnight.
INSTANTIATE_TEST_SUITE_P(Formats, SessionLaps, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TCase>& info) {
                             return std::string(info.param.Name);
                         });

}  // namespace
