// The readers' handling of what real files hold: recognition by content, time zones, midnight,
// units, repeated columns, duplicate stamps and rows, and damaged or hostile input.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sessions/Laps.h"
#include "sessions/SessionReaders.h"
#include "sessions/SessionText.h"
#include "tools/FitWriter.h"
#include "tools/SessionWriters.h"
#include "tools/StadiumSession.h"
#include "tools/TrackAddictWriter.h"

namespace {

using namespace sessionwriters;

// Exercises the session readers on writer-made and hand-built texts: recognition by content alone,
// ISO and NMEA time parsing, and the GPX, NMEA, Vbox and RaceChrono readers one by one. Tests
// check both the samples read and the Repairs counters that record what was spread, dropped or cut
// short. Refusals are matched by a fragment of their message, and the size limit is tested on
// sparse files so no data is written. Morning is the common start time passed to stadium::Make and
// compared against parsed times.
constexpr long double Morning = 1777770728.3L;  // 2026-05-03 01:12:08.3 UTC

// Wraps raw trkpt elements in a minimal GPX 1.1 document with a single track segment, so a test
// controls each point exactly.
std::string GpxOf(const std::string& points) {
    return "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" "
           "xmlns=\"http://www.topografix.com/GPX/1/1\">"
           "<trk><trkseg>\n" +
           points + "</trkseg></trk></gpx>\n";
}

// A trkpt with only position and time, no speed or course; the values are strings so that text
// like nan or 1e999 reaches the parser unchanged.
std::string Point(const char* lat, const char* lon, const char* time) {
    return std::string("<trkpt lat=\"") + lat + "\" lon=\"" + lon + "\"><time>" + time +
           "</time></trkpt>\n";
}

TEST(SessionFormat, RecognisedByContentAlone) {
    // Two passes at 1 Hz on the default track: just enough for each writer to produce a file.
    const stadium::TSession s = stadium::Make({}, {25, 26}, 1, Morning);
    struct TCase {
        const char* Name;
        std::string Head;
        TSessionFormat Expected;
    };
    // Heads are a mix of whole files and bare first lines; the negatives are near misses such as
    // XML without a gpx element, a CSV with times but no positions, and other binary formats.
    const std::vector<TCase> cases = {
        {"gpx", GpxText(s.Points), TSessionFormat::Gpx},
        {"gpx with BOM and prefix", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<g:gpx xmlns:g=\"x\">",
         TSessionFormat::Gpx},
        {"other xml", "<?xml version=\"1.0\"?><kml><gpxish/></kml>", TSessionFormat::Unknown},
        {"nmea", NmeaText(s.Points), TSessionFormat::Nmea},
        {"nmea after a logger's preamble", "logger v2\r\n" + NmeaText(s.Points),
         TSessionFormat::Nmea},
        {"racechrono v3", RaceChronoText(s.Points), TSessionFormat::RaceChrono},
        {"racechrono older", RaceChronoText(s.Points, {.Version3 = false}),
         TSessionFormat::RaceChrono},
        {"vbox", VboxText(s.Points), TSessionFormat::Vbox},
        {"vbox without its first line", "[header]\r\ntime\r\n", TSessionFormat::Vbox},
        {"fit", FitBytes(s.Points), TSessionFormat::Fit},
        {"fit with a 12-byte header", FitBytes(s.Points, {.HeaderCrc = false}),
         TSessionFormat::Fit},
        {"fit-like without its tag", std::string("\x0e\x20\x54\x08\0\0\0\0.FIX\0\0", 14),
         TSessionFormat::Unknown},
        {"trackaddict", TrackAddictText(s.Points), TSessionFormat::TrackAddict},
        {"trackaddict without its comments",
         "\"Time\",\"UTC Time\",\"Lap\",\"GPS_Update\",\"Latitude\",\"Longitude\"\n",
         TSessionFormat::TrackAddict},
        {"racerender", RaceRenderText(s.Points, "KPH"), TSessionFormat::RaceRender},
        {"csv of times without positions", "Time,Speed,Lap\n1,2,3\n", TSessionFormat::Unknown},
        {"run file", std::string(256, '\0'), TSessionFormat::Unknown},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), TSessionFormat::Unknown},
        {"csv without timestamp", "a,b,c\n1,2,3\n", TSessionFormat::Unknown},
        {"empty", "", TSessionFormat::Unknown},
    };
    for (const TCase& c : cases) EXPECT_EQ(DetectSessionFormat(c.Head), c.Expected) << c.Name;
}

TEST(SessionText, IsoTimesInEveryZoneAreUtc) {
    long double utc = 0;
    ASSERT_TRUE(sessiontext::ParseIsoTime("2026-05-03T01:12:08.300Z", utc));
    // EXPECT_EQ rather than NEAR: the parse must land on the very same long double as the
    // constant.
    EXPECT_EQ(utc, Morning);
    // The same instant written other ways: offsets of +09:00 and -05:30, a compact or hour-only
    // offset, no zone taken as UTC, a space instead of T, and a lower-case z.
    for (const char* same :
         {"2026-05-03T10:12:08.3+09:00", "2026-05-03T10:12:08.30+0900", "2026-05-03T10:12:08.3+09",
          "2026-05-02T19:42:08.300-05:30", "2026-05-03T01:12:08.3", "2026-05-03 01:12:08.300z"}) {
        long double t = 0;
        EXPECT_TRUE(sessiontext::ParseIsoTime(same, t)) << same;
        EXPECT_EQ(t, Morning) << same;
    }
    long double t = 0;
    // Refused: a day the month lacks, a dot with no fraction digits, a date alone, an offset out
    // of range, and text after the zone.
    for (const char* bad : {"2026-02-30T01:00:00Z", "2026-05-03T01:12:08.Z", "2026-05-03",
                            "2026-05-03T01:12:08+25:00", "2026-05-03T01:12:08Zjunk"})
        EXPECT_FALSE(sessiontext::ParseIsoTime(bad, t)) << bad;
    // NMEA's fractions scale by their digits.
    long double a = 0, b = 0, c = 0;
    ASSERT_TRUE(sessiontext::ParseTimeOfDay("011208.3", a));
    ASSERT_TRUE(sessiontext::ParseTimeOfDay("011208.30", b));
    ASSERT_TRUE(sessiontext::ParseTimeOfDay("011208.300", c));
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, c);
    // 01:12:08.3 is 1 * 3600 + 12 * 60 + 8.3 = 4328.3 seconds into the day.
    EXPECT_EQ(c, 4328.3L);
}

TEST(GpxReader, SharedStampsAreSpreadToTheNextTime) {
    const TSessionRead r = ReadGpx(GpxOf(Point("35.37", "138.93", "2026-05-03T01:12:08Z") +
                                         Point("35.3701", "138.93", "2026-05-03T01:12:08Z") +
                                         Point("35.3702", "138.93", "2026-05-03T01:12:08Z") +
                                         Point("35.3703", "138.93", "2026-05-03T01:12:09Z")));
    ASSERT_TRUE(r.Ok) << r.Message;
    const std::vector<TSessionSample>& s = r.Session.Samples;
    ASSERT_EQ(s.size(), 4u);
    // Three rows share one stamp; the two after the first are moved, so the count is 2.
    EXPECT_EQ(r.Session.Repairs.DuplicateTimesSpread, 2u);
    // The shared stamps are spaced evenly up to the next distinct time: one second over three rows
    // gives steps of a third.
    EXPECT_NEAR(static_cast<double>(s[1].Time - s[0].Time), 1.0 / 3, 1e-9);
    EXPECT_NEAR(static_cast<double>(s[2].Time - s[0].Time), 2.0 / 3, 1e-9);
    EXPECT_NEAR(static_cast<double>(s[3].Time - s[0].Time), 1.0, 1e-9);
    // No speed in the file: derived from the steps (0.0001 degree north each third of a second).
    EXPECT_NEAR(s[1].Speed, 11.1194 * 3 * 3.6, 0.5);
    // Steps due north give course 0.
    EXPECT_NEAR(s[1].Course, 0, 1e-9);
}

TEST(GpxReader, ReadInPartsOnThreadsGivesTheSameSessionAsOneReader) {
    const stadium::TSession truth = stadium::Make({}, {25, 26, 27}, 10, Morning);
    const std::string plain = GpxText(truth.Points);
    // A second segment within a part, and a file cut short: both are read whole instead.
    std::string segments = plain;
    // A segment break placed before the first point three quarters of the way through the text.
    const std::size_t middle = segments.find("<trkpt", segments.size() * 3 / 4);
    segments.insert(middle, "</trkseg><trkseg>");
    // Dropping the last 100 bytes cuts into the final point or the closing tags.
    const std::string cut = plain.substr(0, plain.size() - 100);
    for (const std::string* text : std::vector<const std::string*>{&plain, &segments, &cut}) {
        // The same text read with 1 and with 0 as the second argument must give the same session
        // sample by sample.
        const TSessionRead parts = ReadGpx(*text, 1);
        const TSessionRead whole = ReadGpx(*text, 0);
        ASSERT_TRUE(parts.Ok && whole.Ok) << parts.Message << whole.Message;
        ASSERT_EQ(parts.Session.Samples.size(), whole.Session.Samples.size());
        for (std::size_t i = 0; i < whole.Session.Samples.size(); ++i) {
            // Time and longitude are compared exactly, so a point duplicated or lost at a part
            // boundary would show here.
            ASSERT_EQ(parts.Session.Samples[i].Time, whole.Session.Samples[i].Time) << i;
            ASSERT_EQ(parts.Session.Samples[i].Lon, whole.Session.Samples[i].Lon) << i;
        }
        EXPECT_EQ(parts.Session.Repairs.Truncation, whole.Session.Repairs.Truncation);
    }
    // Read in parts, the plain file keeps every point written.
    EXPECT_EQ(ReadGpx(plain, 1).Session.Samples.size(), truth.Points.size());
    EXPECT_FALSE(ReadGpx(cut, 1).Session.Repairs.Truncation.empty());
}

TEST(NmeaReader, MergesOneTimeAndFollowsTheDatePastMidnight) {
    const std::string log =
        Sentence("GPRMC,235959.9,A,3522.2307,N,13855.5920,E,20.00,92.4,030526,,,A") +
        Sentence("GPGGA,235959.900,3522.2307,N,13855.5920,E,1,07,0.8,612.4,M,39.1,M,,") +
        // A receiver that writes the old date once more after midnight.
        Sentence("GNRMC,000000.0,A,3522.2308,N,13855.5930,E,20.00,92.4,030526,,,A") +
        Sentence("GNRMC,000000.1,A,3522.2309,N,13855.5940,E,20.00,92.4,040526,,,A") +
        Sentence("GPRMC,000000.2,V,,,,,,,040526,,,N") +
        "$GPRMC,000000.3,A,3522.2310,N,13855.5950,E,20.00,92.4,040526,,,A*00\r\n" +
        "$GPRMC,000000.4,A,3522.2310,N,13855.5950,E,20.00,92.4,040526,,,A\r\n" +
        Sentence("GPRMC,000000.5,A,3522.2311,N,13855.5960,W,20.00,92.4,040526,,,A") + "$GPRMC,0000";
    const TSessionRead r = ReadNmea(log);
    ASSERT_TRUE(r.Ok) << r.Message;
    const TSession& s = r.Session;
    ASSERT_EQ(s.Samples.size(), 4u);
    // The RMC and GGA of the same time merge into one sample, with the GGA adding satellites and
    // altitude.
    EXPECT_EQ(s.Samples[0].Sats, 7);  // GGA of the same time
    EXPECT_DOUBLE_EQ(s.Samples[0].Alt, 612.4);
    // 20 knots times 1.852 in km/h.
    EXPECT_NEAR(s.Samples[0].Speed, 20 * 1.852, 1e-9);
    // The RMC still carrying the old date is placed after midnight, 0.1 s on, not a day back.
    EXPECT_NEAR(static_cast<double>(s.Samples[1].Time - s.Samples[0].Time), 0.1, 1e-6);
    EXPECT_NEAR(static_cast<double>(s.Samples[2].Time - s.Samples[1].Time), 0.1, 1e-6);
    long long day = 0;
    ASSERT_TRUE(sessiontext::DaysFromCivil(2026, 5, 4, day));
    // From the RMC with the new date, times count from that day: day * 86400 plus 0.1 s.
    EXPECT_EQ(s.Samples[2].Time, day * 86400.0L + 0.1L);
    EXPECT_NEAR(s.Samples[0].Lat, 35 + 22.2307 / 60, 1e-12);
    // W makes the longitude negative.
    EXPECT_NEAR(s.Samples[3].Lon, -(138 + 55.5960 / 60), 1e-12);
    EXPECT_EQ(s.Repairs.BadSentencesDropped, 3u);  // wrong, missing and cut-off checksums
    // The sentence with status V is the one void fix.
    EXPECT_EQ(s.Repairs.VoidFixesDropped, 1u);
}

TEST(VboxReader, WestPositiveMinutesUnitsAndFlaggedSatellites) {
    const std::string file =
        "File created on 03/05/2026 at 23:59:59\r\n\r\n[header]\r\nsatellites\r\ntime\r\n"
        "velocity knots\r\n\r\n[column names]\r\nsats time lat long velocity heading height\r\n"
        "[data]\r\n"
        "073 235959.90 +02122.23070 -08335.59200 010.000 092.40 +00612.40\r\n"
        "137 000000.00 +02122.23080 +08335.59200 010.000 092.40 +00612.40\r\n"
        "009 000000.10 +02122.23090 +08335.59210 nan 092.40\r\n";
    const TSessionRead r = ReadVbox(file);
    ASSERT_TRUE(r.Ok) << r.Message;
    const std::vector<TSessionSample>& s = r.Session.Samples;
    // The third row lacks height and has nan for velocity.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(r.Session.Repairs.BadRowsDropped, 1u);  // a row short of a column
    EXPECT_NEAR(s[0].Lat, 2122.2307 / 60, 1e-12);
    EXPECT_NEAR(s[0].Lon, 8335.592 / 60, 1e-12);   // negative minutes: east
    EXPECT_NEAR(s[1].Lon, -8335.592 / 60, 1e-12);  // positive: west
    // The flag bits are removed, leaving the count.
    EXPECT_EQ(s[0].Sats, 9);                       // 73 = 64 + 9
    EXPECT_EQ(s[1].Sats, 9);                       // 137 = 128 + 9
    // 10 knots times 1.852 = 18.52 km/h.
    EXPECT_NEAR(s[0].Speed, 18.52, 1e-9);
    // Across midnight the time steps on by 0.1 s.
    EXPECT_NEAR(static_cast<double>(s[1].Time - s[0].Time), 0.1, 1e-6);
}

TEST(VboxReader, SplitLinesOfTheLapTimingSectionInTheirOrder) {
    const std::string file =
        "File created on 03/05/2026 at 10:00:00\r\n\r\n[header]\r\nsatellites\r\ntime\r\n"
        "velocity kmh\r\n\r\n[laptiming]\r\n"
        "Start  +02122.00000 -08335.00000 +02122.01000 -08335.00000 \xC2\xAC Start / Finish\r\n"
        "Split  +02122.10000 -08335.20000 +02122.11000 -08335.20000 \xC2\xAC Split 1\r\n"
        "Split  +02122.20000 bad +02122.21000 -08335.40000 \xC2\xAC unreadable\r\n"
        "Split  +02122.30000 -08335.60000 +02122.31000 -08335.60000 \xC2\xAC Split 2\r\n"
        "\r\n[column names]\r\nsats time lat long velocity heading height\r\n[data]\r\n"
        "009 100000.00 +02122.23070 -08335.59200 010.000 092.40 +00612.40\r\n"
        "009 100000.10 +02122.23080 -08335.59210 010.000 092.40 +00612.40\r\n";
    const TSessionRead r = ReadVbox(file);
    ASSERT_TRUE(r.Ok) << r.Message;
    // The Start line becomes the file's gate.
    ASSERT_TRUE(r.Session.FileGate.has_value());
    const std::vector<TGate>& splits = r.Session.FileSplits;
    ASSERT_EQ(splits.size(), 2u);  // the unreadable line left out
    // Minutes over 60 give degrees; -08335.2 is read as east, as in the data rows, so Lon1 is
    // positive.
    EXPECT_NEAR(splits[0].Lat1, 2122.1 / 60, 1e-12);
    EXPECT_NEAR(splits[0].Lon1, 8335.2 / 60, 1e-12);
    EXPECT_NEAR(splits[1].Lat2, 2122.31 / 60, 1e-12);
    // Split lines carry no bearing, so it stays NaN.
    EXPECT_TRUE(std::isnan(splits[1].Bearing));  // the first crossing's direction counts
}

TEST(RaceChronoReader, PrefersGpsColumnsAndDropsDuplicateRows) {
    const stadium::TSession truth = stadium::Make({}, {25, 26}, 10, Morning);
    std::vector<TPoint> points(truth.Points.begin(), truth.Points.begin() + 20);
    std::string text = RaceChronoText(points);
    // Two exact copies of a row, as some exports hold.
    const std::size_t row = text.rfind("\r\n", text.size() - 3) + 2;
    // Appends that row twice more, so three identical rows end the text.
    text += text.substr(row) + text.substr(row);
    const TSessionRead r = ReadRaceChrono(text);
    ASSERT_TRUE(r.Ok) << r.Message;
    // 20 points were written, so both extra copies are dropped.
    EXPECT_EQ(r.Session.Samples.size(), 20u);
    EXPECT_EQ(r.Session.Repairs.DuplicateRowsDropped, 2u);
    EXPECT_TRUE(r.Session.HasLapNumbers);
    // GPS speed, not the calculated (1 % more) or OBD (20 % less) one.
    EXPECT_NEAR(r.Session.Samples[5].Speed, 90.0, 0.001);
}

// Bytes handed to ReadSession and the fragment its refusal must contain.
struct TBadCase {
    const char* Name;
    std::string Bytes;
    const char* Message;  // part of the refusal
};

TEST(SessionReaders, BadInputIsRefusedWithWhatAndWhere) {
    // Covers unrecognised bytes, GPX with no points or no times, a break reported with its line,
    // NMEA with no usable fix or bad checksums, CSV lacking position columns or holding only
    // words, Vbox without lat or data, non-finite coordinates and a single point at 0, 0.
    const std::vector<TBadCase> cases = {
        {"binary",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0",
                     10),
         "not a GPX"},
        {"gpx without points", GpxOf(""), "no track points"},
        {"gpx without times", GpxOf("<trkpt lat=\"35\" lon=\"139\"/>"), "1 points without a time"},
        {"gpx broken early", "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"><time>x</tim", "line 1"},
        {"nmea all void",
         Sentence("GPRMC,011208.30,V,,,,,,,030526,,,N") +
             Sentence("GPGGA,011208.30,,,,,0,00,,,M,,M,,"),
         "no valid fix"},
        {"nmea bad checksums",
         "junk\r\n$GPRMC,011208.30,A,3522.2307,N,13855.5920,E,1,2,030526,,,A*00\r\n", "line 2"},
        {"nmea out of range", Sentence("GPRMC,011208.30,A,9522.2307,N,13855.5920,E,1,2,030526,,,A"),
         "no RMC or GGA"},
        {"csv without latitude", "Format,3\ntimestamp,longitude,speed\n1,2,3\n",
         "line 2: the columns lack position or time"},
        {"csv of words", "timestamp,latitude,longitude\nunix time,deg,deg\n,gps,gps\nx,y,z\n",
         "the first at line 4"},
        {"vbox without lat", "[column names]\r\nsats time long\r\n[data]\r\n", "line 2"},
        {"vbox without data",
         "File created on 03/05/2026 at 01:00:00\r\n[column names]\r\ntime lat long\r\n",
         "no data rows"},
        {"nan everywhere",
         GpxOf(Point("nan", "nan", "2026-05-03T01:12:08Z") +
               Point("1e999", "-inf", "2026-05-03T01:12:09Z")),
         "position and a time"},
        {"null island", GpxOf(Point("0", "0", "2026-05-03T01:12:08Z")), "usable time and position"},
    };
    for (const TBadCase& c : cases) {
        // ReadSession detects the format itself, so every refusal comes through the same entry
        // point.
        const TSessionRead r = ReadSession(c.Bytes);
        EXPECT_FALSE(r.Ok) << c.Name;
        EXPECT_NE(r.Message.find(c.Message), std::string::npos) << c.Name << ": " << r.Message;
    }
}

TEST(SessionReaders, DamagedFilesKeepWhatCameBeforeAndSayWhatWasDropped) {
    const stadium::TSession truth = stadium::Make({}, {25, 26}, 10, Morning);
    const std::string gpx = GpxText(truth.Points);
    // The first half of the text, cut mid-file.
    const TSessionRead cut = ReadSession(gpx.substr(0, gpx.size() / 2));
    ASSERT_TRUE(cut.Ok) << cut.Message;
    // Between a third and two thirds of the points survive: those written before the cut.
    EXPECT_GT(cut.Session.Samples.size(), truth.Points.size() / 3);
    EXPECT_LT(cut.Session.Samples.size(), truth.Points.size() * 2 / 3);
    // The truncation note says where the text broke off.
    EXPECT_NE(cut.Session.Repairs.Truncation.find("line "), std::string::npos);

    // Points with impossible values among good ones are dropped and counted.
    std::string points;
    for (int i = 0; i < 5; ++i)
        points += Point("35.37", ("138.93" + std::to_string(i)).c_str(),
                        ("2026-05-03T01:12:0" + std::to_string(i) + "Z").c_str());
    // Latitude 95 and longitude 181 count as unreadable rows; the point earlier than its
    // predecessor is counted apart as out of order.
    points += Point("95", "138.9", "2026-05-03T01:12:06Z") +
              Point("35.37", "181", "2026-05-03T01:12:07Z") +
              Point("35.37", "138.9", "2026-05-03T01:11:00Z");  // back in time
    const TSessionRead mixed = ReadGpx(GpxOf(points));
    ASSERT_TRUE(mixed.Ok) << mixed.Message;
    EXPECT_EQ(mixed.Session.Samples.size(), 5u);
    EXPECT_EQ(mixed.Session.Repairs.BadRowsDropped, 2u);
    EXPECT_EQ(mixed.Session.Repairs.OutOfOrderDropped, 1u);
    // The report turns the Repairs counters into readable lines.
    const std::string report = SessionReport("mixed.gpx", mixed.Session, TLapSplit{});
    EXPECT_NE(report.find("2 unreadable points dropped"), std::string::npos) << report;
    EXPECT_NE(report.find("1 points out of time order dropped"), std::string::npos) << report;
}

// Sparse files: the size without the disk space. One byte over the limit is not the limit.
TEST(SessionReaders, AFileTooLargeIsRefusedBeforeItIsRead) {
    const std::string path = ::testing::TempDir() + "/huge.nmea";
    // 2 GiB and 1 GiB plus one byte; sizes round up to whole MB, so one extra byte already reads
    // as 1025.
    for (const auto& [size, says] : {std::pair{2LL << 30, "(2048 MB, at most 1024 MB)"},
                                     std::pair{(1LL << 30) + 1, "(1025 MB, at most 1024 MB)"}}) {
        std::filesystem::remove(path);
        // Creates an empty file that resize_file then extends to the size without writing data.
        std::ofstream(path).close();
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
        const TSessionRead r = ReadSessionFile(path);
        EXPECT_FALSE(r.Ok);
        EXPECT_NE(r.Message.find("huge.nmea: too large"), std::string::npos) << r.Message;
        EXPECT_NE(r.Message.find(says), std::string::npos) << r.Message;
    }
    // Removes the large file so it does not stay in the temporary directory.
    std::filesystem::remove(path);
}

}  // namespace
