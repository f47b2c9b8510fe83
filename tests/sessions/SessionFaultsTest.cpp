// What real and hostile files found in the readers: times that cannot time a run, a single fix
// far off, repeated lap numbers, entities, UTF-16, trailing text after a checksum, CR-only lines,
// late headers, files of kinds the program does not read, and gates no lap crosses.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "sessions/Laps.h"
#include "sessions/SessionGeo.h"
#include "sessions/SessionReaders.h"
#include "sessions/SessionText.h"
#include "support/TestSupport.h"
#include "tools/FitWriter.h"
#include "tools/SessionWriters.h"
#include "tools/StadiumSession.h"

namespace {

using namespace sessionwriters;

// Fixed start time shared by every generated walk and stadium session below, so that all the files
// carry dated times.
constexpr long double Morning = 1777770728.3L;  // 2026-05-03 01:12:08.3 UTC
// One stadium track shared by the tests that need laps; its GateLat and GateLon place every gate
// built below.
const stadium::TTrack Track;

// Points walking north at about 1.4 m/s, one every `step` seconds from `start`.
std::vector<TPoint> Walk(std::size_t count, double step, long double start = Morning) {
    // Each point gets time start + i·step and a latitude that grows by 1.4·step metres per point
    // over 111 195 m per degree of latitude. For step 2, that is 2.8 m or about 2.52e-5° a point,
    // while the longitude stays fixed.
    std::vector<TPoint> points(count);
    for (std::size_t i = 0; i < count; ++i) {
        points[i].Time = start + static_cast<long double>(i * step);
        points[i].Lat = 35.37 + 1.4 * step * static_cast<double>(i) / 111'195.0;
        points[i].Lon = 138.93;
        points[i].SpeedKmh = 5;
    }
    return points;
}

// Substring test used to check that messages and reports contain a phrase, whatever other text
// surrounds it.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each case is a file whose times cannot time a run, except the last, which must read. The refusal
// message has to name the cause with the exact counts.
TEST(SessionTimes, TimesThatCannotTimeARunAreRefusedSayingSo) {
    // 183 points two seconds apart, then all set to one instant: none can be timed against
    // another.
    std::vector<TPoint> oneTime = Walk(183, 2);
    for (TPoint& p : oneTime) p.Time = Morning;
    std::string withUntimed = GpxText(oneTime);
    // Two points without a time go in ahead of the first timed point, making 185 in the file and
    // 183 usable, the counts the expected message names.
    for (int k = 0; k < 2; ++k)
        withUntimed.insert(withUntimed.find("<trkpt"), "<trkpt lat=\"35\" lon=\"139\"/>");
    std::vector<TPoint> mostlyShared = Walk(10, 1);
    // Points 1 to 6 take point 0's time, so 6 of 10 repeat the time before them, which is enough
    // to be refused.
    for (std::size_t i = 1; i < 7; ++i) mostlyShared[i].Time = mostlyShared[0].Time;
    std::vector<TPoint> halfShared = Walk(10, 1);  // 5 of 10 repeat: still a run
    // Pairs (0,1), (2,3) and so on share a time, so 5 of 10 repeat. The expected result is a read
    // session with those 5 times spread.
    for (std::size_t i = 0; i < 10; i += 2) halfShared[i + 1].Time = halfShared[i].Time;
    struct TCase {
        const char* Name;
        std::string Bytes;
        // The phrase the refusal must contain; nullptr marks the case that must read instead of
        // being refused.
        const char* Says;  // nullptr: reads
    };
    const std::vector<TCase> cases = {
        {"gpx at one time", GpxText(oneTime), "all 183 points carry one time"},
        {"gpx at one time, two points without a time", withUntimed,
         "the 183 points with a usable time and position (of 185 in the file) carry one time"},
        {"csv at one time", RaceChronoText(oneTime), "all 183 points carry one time"},
        {"gpx mostly shared", GpxText(mostlyShared), "6 of 10 points repeat the time before them"},
        {"one point", GpxText(Walk(1, 1)), "only one point"},
        {"half shared", GpxText(halfShared), nullptr},
    };
    for (const TCase& c : cases) {
        const TSessionRead r = ReadSession(c.Bytes);
        // Only the half-shared case reaches this branch, so the count of 5 spread times applies to
        // it alone.
        if (!c.Says) {
            EXPECT_TRUE(r.Ok) << c.Name << ": " << r.Message;
            EXPECT_EQ(r.Session.Repairs.DuplicateTimesSpread, 5u) << c.Name;
            continue;
        }
        // Every other case must fail, and its message must contain the expected phrase.
        EXPECT_FALSE(r.Ok) << c.Name;
        EXPECT_TRUE(Has(r.Message, c.Says)) << c.Name << ": " << r.Message;
    }
}

// One far fix must be dropped as a jump, even when a gap in the recording sits right next to it.
// Fast but real cars must keep every fix.
TEST(SessionTimes, ASingleFixFarBeyondTheSpeedsAroundItIsDroppedAndCounted) {
    // Walking, a fix every 2 s; one lies 183 m east and the walk goes on where it was: in the
    // middle of the walk, right after a gap of 44 s in the recording, and right before one.
    struct TCase {
        const char* Name;
        std::size_t Spike;
        // Index of the first point shifted by the gap; 0 means no gap. 12 puts the gap just before
        // the spike and 13 just after it.
        std::size_t GapBefore;  // the first point after the gap; 0: no gap
    };
    for (const TCase& c : std::vector<TCase>{
             {"no gap", 12, 0}, {"right after a gap", 12, 12}, {"right before a gap", 12, 13}}) {
        SCOPED_TRACE(c.Name);
        std::vector<TPoint> walk = Walk(30, 2);
        // 183 m east turned into degrees of longitude: metres per degree of latitude scaled by the
        // cosine of the latitude.
        walk[c.Spike].Lon += 183.0 / (111'195.0 * std::cos(35.37 * 3.14159265 / 180));
        // Adding 42 s to every point from GapBefore on turns that 2 s step into a 44 s gap.
        if (c.GapBefore > 0)
            for (std::size_t i = c.GapBefore; i < walk.size(); ++i) walk[i].Time += 42;
        // Written without a speed field, so the speeds checked below are the ones the reader gives
        // the kept points.
        const TSessionRead r = ReadGpx(GpxText(walk, {.WithSpeed = false}));
        ASSERT_TRUE(r.Ok) << r.Message;
        EXPECT_EQ(r.Session.Repairs.JumpsDropped, 1u);
        // 30 points less the one dropped spike.
        EXPECT_EQ(r.Session.Samples.size(), 29u);
        // Without the expected count, the index checks below could read out of range or compare
        // the wrong points.
        if (r.Session.Samples.size() != 29u) continue;
        // The spike was index 12, so after it is dropped, sample 12 is the walk's point 13.
        EXPECT_EQ(r.Session.Samples[12].Time, walk[13].Time);
        // No kept sample may carry a speed from the spike; the walk itself is far below 10.
        for (const TSessionSample& s : r.Session.Samples) EXPECT_LT(s.Speed, 10) << s.Lat;
        EXPECT_TRUE(Has(SessionReport("walk.gpx", r.Session, TLapSplit{}),
                        "1 points jumping far off the track dropped"));
    }

    // A car at speed through bends at 1 Hz and 25 Hz keeps every fix.
    for (const double hz : {1.0, 25.0}) {
        // Both rates at car speeds through the stadium's bends: the jump test must not take real
        // fast fixes for a spike.
        const stadium::TSession car = stadium::Make(Track, {60, 70, 65}, hz, Morning);
        const TSessionRead fast = ReadGpx(GpxText(car.Points));
        ASSERT_TRUE(fast.Ok) << fast.Message;
        EXPECT_EQ(fast.Session.Repairs.JumpsDropped, 0u) << hz;
        EXPECT_EQ(fast.Session.Samples.size(), car.Points.size()) << hz;
    }
}

// Lap numbers that repeat in the file are renumbered 1, 2, ... in session order. Numbers that name
// each lap once are kept as the file's.
TEST(SessionLapNumbers, RepeatedNumbersGiveLapsInSessionOrderEachNamedOnce) {
    stadium::TSession s = stadium::Make(Track, {25, 26, 27, 28, 29}, 10, Morning);
    // The file's lap numbers go 0, 1, 0, 1, ... from the first crossing on.
    for (TPoint& p : s.Points) {
        // Points before the first crossing get -1. Each later point takes k % 2 of the last
        // crossing k at or before its time, so the numbers go 0, 1, 0, 1.
        p.Lap = -1;
        for (std::size_t k = 0; k < s.Crossings.size(); ++k)
            if (p.Time >= s.Crossings[k]) p.Lap = static_cast<int>(k % 2);
    }
    const TSessionRead r = ReadRaceChrono(RaceChronoText(s.Points));
    ASSERT_TRUE(r.Ok) << r.Message;
    // No gate is given, so the split must come from the file's lap numbers, as the Source check
    // requires.
    const TLapSplit split = SplitLaps(r.Session);
    ASSERT_EQ(split.Source, TGateSource::FileLapNumbers);
    // The repeated 0s and 1s still yield four distinct laps, not two merged ones.
    ASSERT_EQ(split.Laps.size(), 4u);
    for (std::size_t k = 0; k < split.Laps.size(); ++k)
        EXPECT_EQ(split.Laps[k].Number, static_cast<int>(k + 1));
    EXPECT_TRUE(Has(SessionReport("x.csv", r.Session, split), "numbered in session order"));

    // Numbers that name each lap once stay the file's.
    for (TPoint& p : s.Points)
        if (p.Lap >= 0) p.Lap = 0;
    // Outer loop over crossings, so each point ends with k + 7 for the last crossing it passed:
    // laps 7, 8, 9, 10.
    for (std::size_t k = 0; k < s.Crossings.size(); ++k)
        for (TPoint& p : s.Points)
            if (p.Time >= s.Crossings[k]) p.Lap = static_cast<int>(k + 7);
    const TLapSplit own = SplitLaps(ReadRaceChrono(RaceChronoText(s.Points)).Session);
    ASSERT_EQ(own.Laps.size(), 4u);
    // Distinct numbers are kept as written, so the first lap is 7 and the split is not marked as
    // renumbered in session order.
    EXPECT_EQ(own.Laps[0].Number, 7);
    EXPECT_FALSE(own.InSessionOrder);
}

// Files declaring entities are refused before any point is read. UTF-16 in either byte order reads
// as its UTF-8 text does.
TEST(GpxReader, EntitiesAreRefusedAndUtf16IsRead) {
    // Nested entities, each ten times the one before. Four uses of &d; would expand to 40 000
    // characters if expanded at all.
    const std::string laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [\n <!ENTITY a \"aaaaaaaaaa\">\n"
        " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
        " <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
        " <!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n]>\n"
        "<gpx><trk><name>&d;&d;&d;&d;</name><trkseg>\n" +
        GpxText(Walk(5, 1)).substr(GpxText(Walk(5, 1)).find("<trkpt"));
    // An entity naming an outside file, used as a point's time; the second point has a usable
    // time.
    const std::string external =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [<!ENTITY t SYSTEM \"file:///etc/hostname\">]>\n"
        "<gpx><trk><trkseg><trkpt lat=\"35\" lon=\"139\"><time>&t;</time></trkpt>"
        "<trkpt lat=\"35.001\" lon=\"139\"><time>2026-05-03T01:12:09Z</time></trkpt>"
        "</trkseg></trk></gpx>";
    // Both must fail with the entity message and no samples, not a partial session.
    for (const std::string* hostile : {&laughs, &external}) {
        const TSessionRead r = ReadSession(*hostile);
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(Has(r.Message, "declares entities")) << r.Message;
        EXPECT_TRUE(r.Session.Samples.empty());
    }

    const std::vector<TPoint> walk = Walk(20, 1);
    const std::string utf8 = GpxText(walk);
    const TSessionRead plain = ReadSession(utf8);
    ASSERT_TRUE(plain.Ok) << plain.Message;
    for (const bool little : {true, false}) {
        // The byte order mark chooses the order in which each byte's zero partner is written
        // below.
        std::string utf16 = little ? "\xFF\xFE" : "\xFE\xFF";
        const std::string text =
            "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + utf8.substr(utf8.find("?>") + 2);
        // Each byte becomes one two-byte unit with a zero high byte. This widening holds only for
        // ASCII text, which the generated GPX is.
        for (const char c : text) {
            utf16 += little ? c : '\0';
            utf16 += little ? '\0' : c;
        }
        // Detection has to work on the raw UTF-16 bytes, before any conversion.
        ASSERT_EQ(DetectSessionFormat(utf16), TSessionFormat::Gpx) << little;
        const TSessionRead r = ReadSession(utf16);
        ASSERT_TRUE(r.Ok) << r.Message;
        // The UTF-16 read must match the UTF-8 read in count, last time and last latitude.
        ASSERT_EQ(r.Session.Samples.size(), plain.Session.Samples.size());
        EXPECT_EQ(r.Session.Samples.back().Time, plain.Session.Samples.back().Time);
        EXPECT_EQ(r.Session.Samples.back().Lat, plain.Session.Samples.back().Lat);
    }

    // Points without a time are named so, in the refusal and in the report.
    const std::string untimed =
        "<gpx><trk><trkseg><trkpt lat=\"35\" lon=\"139\"/>"
        "<trkpt lat=\"35.1\" lon=\"139\"></trkpt></trkseg></trk></gpx>";
    // Both points lack a time, so nothing is left to read; the refusal names the two.
    const TSessionRead none = ReadSession(untimed);
    EXPECT_FALSE(none.Ok);
    EXPECT_TRUE(Has(none.Message, "2 points without a time")) << none.Message;
    std::string some = utf8;
    // A single untimed point before an otherwise good walk is dropped and counted, and the session
    // still reads.
    some.insert(some.find("<trkpt"), "<trkpt lat=\"35\" lon=\"139\"/>");
    const TSessionRead r = ReadSession(some);
    ASSERT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.Session.Repairs.UntimedPointsDropped, 1u);
    EXPECT_TRUE(
        Has(SessionReport("x.gpx", r.Session, TLapSplit{}), "1 points without a time dropped"));
}

// Text after a sentence's checksum makes it bad and is named, and files using CR alone as line
// ends still read.
TEST(NmeaReader, TrailingTextIsNamedAndCrOnlyLinesAreRead) {
    const std::vector<TPoint> walk = Walk(10, 1);
    // Each "\r\n" loses its "\n". The next search starts at the kept "\r", which no longer begins
    // a pair.
    std::string cr = NmeaText(walk);
    for (std::size_t at = cr.find("\r\n"); at != std::string::npos; at = cr.find("\r\n", at))
        cr.erase(at + 1, 1);
    // Confirms the conversion left no LF at all, so the read below really takes CR-only lines.
    ASSERT_EQ(cr.find('\n'), std::string::npos);
    const TSessionRead crOnly = ReadSession(cr);
    ASSERT_TRUE(crOnly.Ok) << crOnly.Message;
    EXPECT_EQ(crOnly.Session.Samples.size(), 10u);
    EXPECT_EQ(crOnly.Session.Repairs.BadSentencesDropped, 0u);

    // " 42" goes before the sentence's last two characters, placing it after the checksum and
    // before the line end.
    const std::string trailing =
        Sentence("GPRMC,011208.30,A,3522.2307,N,13855.5920,E,1,2,030526,,,A")
            .insert(
                Sentence("GPRMC,011208.30,A,3522.2307,N,13855.5920,E,1,2,030526,,,A").size() - 2,
                " 42");
    const TSessionRead r = ReadNmea(trailing + trailing);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(Has(r.Message, "line 1: sentence ends in unexpected characters")) << r.Message;
    // After a good walk, the same sentence is dropped and counted in the report instead of failing
    // the read.
    const TSessionRead mixed = ReadNmea(NmeaText(walk) + trailing);
    ASSERT_TRUE(mixed.Ok);
    EXPECT_TRUE(Has(SessionReport("x.nmea", mixed.Session, TLapSplit{}),
                    "1 sentences ending in unexpected characters dropped"));
}

// Sentences inside binary frames read as the plain sentences do, with no sentence counted bad.
TEST(NmeaReader, SentencesAmongBinaryFramesAreAllReadAndNoneCountedBad) {
    // A u-blox log: binary frames (holding '$', '*' and line breaks) before the first sentence
    // and between sentences, some sentences followed by a frame on the same line.
    const std::vector<TPoint> walk = Walk(40, 0.2);
    const std::string plain = NmeaText(walk, {.Talker = "GN", .Vtg = true});
    std::string ubx = NmeaText(walk, {.Talker = "GN", .Vtg = true, .UbxFrames = true});
    // The framed file does not start with '$', yet detection must still name it NMEA.
    ASSERT_NE(ubx.front(), '$');
    EXPECT_EQ(DetectSessionFormat(ubx), TSessionFormat::Nmea);
    const TSessionRead want = ReadNmea(plain);
    const TSessionRead got = ReadSession(ubx);
    ASSERT_TRUE(want.Ok && got.Ok) << got.Message;
    ASSERT_EQ(got.Session.Samples.size(), walk.size());
    // Point by point, the framed read must equal the plain read in time, latitude, satellites and
    // speed.
    for (std::size_t i = 0; i < walk.size(); ++i) {
        EXPECT_EQ(got.Session.Samples[i].Time, want.Session.Samples[i].Time) << i;
        EXPECT_EQ(got.Session.Samples[i].Lat, want.Session.Samples[i].Lat) << i;
        EXPECT_EQ(got.Session.Samples[i].Sats, want.Session.Samples[i].Sats) << i;
        EXPECT_EQ(got.Session.Samples[i].Speed, want.Session.Samples[i].Speed) << i;
    }
    EXPECT_EQ(got.Session.Repairs.BadSentencesDropped, 0u);
    EXPECT_TRUE(Has(SessionReport("u.ubx", got.Session, TLapSplit{}), "repaired: nothing"));

    // A sentence with a wrong checksum among the frames is one bad sentence.
    const std::size_t at = ubx.find("$GNGGA");
    // Flipping one bit of the first checksum character after the first GGA sentence's '*' breaks
    // exactly that sentence.
    ubx[ubx.find('*', at) + 1] ^= 1;
    const TSessionRead one = ReadSession(ubx);
    ASSERT_TRUE(one.Ok) << one.Message;
    EXPECT_EQ(one.Session.Repairs.BadSentencesDropped, 1u);
    // One bad sentence drops no point: the count stays at 40.
    EXPECT_EQ(one.Session.Samples.size(), walk.size());
}

// Format detection must look past long openings. Unread kinds are refused, with a hint where the
// head is recognised.
TEST(SessionFormat, LongFirstLinesLateHeadersAndKindsNotRead) {
    const std::vector<TPoint> walk = Walk(10, 1);
    std::string lateCsv;  // an export with long notes above its header
    // 600 note lines ahead of the CSV header, each ending in a comma.
    for (int i = 0; i < 600; ++i) lateCsv += "Note " + std::to_string(i) + ",\r\n";
    lateCsv += RaceChronoText(walk, {.Version3 = false});
    // A 200 000-character junk line before the NMEA sentences.
    const std::string longLine = std::string(200'000, 'x') + "\r\n" + NmeaText(walk);
    // A 100 000-space XML comment before the gpx element.
    const std::string longGpx = "<?xml version=\"1.0\"?><!--" + std::string(100'000, ' ') + "-->" +
                                GpxText(walk).substr(GpxText(walk).find("<gpx"));
    for (const std::string* text : std::vector<const std::string*>{&lateCsv, &longLine, &longGpx}) {
        const TSessionRead r = ReadSession(*text);
        EXPECT_TRUE(r.Ok) << r.Message;
        EXPECT_EQ(r.Session.Samples.size(), 10u);
    }

    struct TCase {
        const char* Name;
        std::string Head;
        // Expected start of LooksLike for that head; empty means no hint.
        const char* LooksLike;
    };
    const std::vector<TCase> cases = {
        {"tcx", "<?xml version=\"1.0\"?><TrainingCenterDatabase>",
         "; it looks like a TCX activity file"},
        {"xlsx", std::string("PK\x03\x04\x14\0\0\0", 8) + "[Content_Types].xml xl/workbook.xml",
         "; it looks like an Excel workbook"},
        {"mp4",
         std::string("\0\0\0\x20"
                     "ftypisom",
                     12),
         "; it looks like a video"},
        {"kml", "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\">",
         "; it looks like KML"},
        {"words", "just some words\n", ""},
    };
    for (const TCase& c : cases) {
        const TSessionRead r = ReadSession(c.Head);
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(Has(r.Message, "not a GPX, NMEA, RaceChrono CSV, VBOX, FIT")) << r.Message;
        // For the "words" case the expected text is empty, so this check always holds. The branch
        // below then skips the message check.
        EXPECT_EQ(LooksLike(c.Head).substr(0, std::string(c.LooksLike).size()), c.LooksLike)
            << c.Name;
        if (*c.LooksLike) {
            EXPECT_TRUE(Has(r.Message, c.LooksLike)) << c.Name;
        }
    }
}

// Rows that repeat a fix's position do not raise the rate: three rows per 25 Hz fix must still
// give 25 Hz.
TEST(SessionRate, IsTheRateOfDistinctFixes) {
    // A 25 Hz fix with two rows of other sources between fixes, repeating its position.
    const stadium::TSession s = stadium::Make(Track, {25, 26}, 25, Morning);
    std::vector<TPoint> rows;
    for (const TPoint& p : s.Points)
        for (int k = 0; k < 3; ++k) {
            TPoint row = p;
            // Offsets of 0, 12 and 24 ms keep the three rows inside one 40 ms fix period.
            row.Time += k * 0.012L;
            rows.push_back(row);
        }
    const TSessionRead r = ReadRaceChrono(RaceChronoText(rows));
    ASSERT_TRUE(r.Ok) << r.Message;
    EXPECT_NEAR(r.Session.SampleRateHz, 25, 0.01);
}

// Reports say where the track passed a gate that gave no laps, and say when the file's own laps
// win over a given gate.
TEST(GateReport, SaysWhereTheTrackPassedAndWhenTheFileLapsWin) {
    const stadium::TSession s = stadium::Make(Track, {25, 26, 27}, 10, Morning);
    const TSessionRead r = ReadGpx(GpxText(s.Points));
    ASSERT_TRUE(r.Ok) << r.Message;
    // The start line crossed the wrong way round, and one 40 m beside the track.
    const TGate reversed = GateAcross(Track.GateLat(), Track.GateLon(), 270);
    const std::string back = SessionReport("x.gpx", r.Session, SplitLaps(r.Session, &reversed));
    EXPECT_TRUE(Has(back, " m from the gate, heading 90 against the gate's 270: reversed?"))
        << back;
    // Centre 55 m south of the track's gate. The expected "40 m" matches the nearer end of a gate
    // 30 m wide, the width GateAcross gives in the lap tests.
    const TGate beside = GateAcross(Track.GateLat() - 55 / 111'195.0, Track.GateLon(), 90);
    const std::string off = SessionReport("x.gpx", r.Session, SplitLaps(r.Session, &beside));
    EXPECT_TRUE(Has(off, "the track passes 40 m from the gate, heading 90 against the gate's 90)"))
        << off;

    // A file with its own laps: the given gate is said to be ignored.
    const TSessionRead own = ReadRaceChrono(RaceChronoText(s.Points));
    ASSERT_TRUE(own.Ok);
    ASSERT_TRUE(own.Session.HasLapNumbers);
    const std::string used = SessionReport("x.csv", own.Session, SplitLaps(own.Session, &beside));
    EXPECT_TRUE(Has(used, "the file's own laps were used and the given gate ignored")) << used;
}

}  // namespace

namespace {

// A lap whose stretch spans a jump of the clock is not counted. The laps around it keep their
// numbers, and the report names the jump.
TEST(SessionTimes, AStretchAcrossAJumpOfTheClockIsNoLap) {
    // Three laps; the GPS clock jumps a hundred years in the middle of the second.
    stadium::TSession s = stadium::Make(Track, {25, 26, 27, 28}, 5, Morning);
    // Halfway between the second and third crossings, that is, inside the second lap.
    const long double middle = (s.Crossings[1] + s.Crossings[2]) / 2;
    // 36 524 days of 86 400 s each.
    constexpr long double Century = 3'155'673'600.0L;
    for (TPoint& p : s.Points)
        if (p.Time > middle) p.Time += Century;
    const TSessionRead r = ReadGpx(GpxText(s.Points));
    ASSERT_TRUE(r.Ok) << r.Message;
    const TGate gate = GateAcross(Track.GateLat(), Track.GateLon(), 90);
    const TLapSplit split = SplitLaps(r.Session, &gate);
    ASSERT_EQ(split.Laps.size(), 2u);
    EXPECT_EQ(split.ClockJumps, 1u);
    EXPECT_EQ(split.Laps[0].Number, 1);
    // Lap 2 spans the jump, so the kept laps are numbered 1 and 3.
    EXPECT_EQ(split.Laps[1].Number, 3);
    // Both ends of lap 3 lie after the jump, so its time equals the true lap time.
    EXPECT_EQ(FormatLapTime(split.Laps[1].Seconds()),
              FormatLapTime(s.Crossings[3] - s.Crossings[2]));
    const std::string report = SessionReport("x.gpx", r.Session, split);
    EXPECT_TRUE(Has(report, "(1 stretches between crossings span a jump of the clock: not laps)"))
        << report;

    // With only that stretch between two crossings, the gate gives no lap and says why.
    std::vector<TPoint> two;
    // Keeps points from 3 s before crossing 1 to 3 s after the shifted crossing 2, leaving only
    // the stretch that spans the jump.
    for (const TPoint& p : s.Points)
        if (p.Time > s.Crossings[1] - 3 && p.Time < s.Crossings[2] + Century + 3) two.push_back(p);
    const TSessionRead one = ReadGpx(GpxText(two));
    ASSERT_TRUE(one.Ok) << one.Message;
    const TLapSplit none = SplitLaps(one.Session, &gate);
    EXPECT_TRUE(none.Laps.empty());
    EXPECT_TRUE(Has(SessionReport("x.gpx", one.Session, none),
                    "loaded whole (1 stretches between crossings span a jump of the clock"));
}

// The rate comes from the GPS, not from interpolated rows, and a receiver standing still at 1 Hz
// reports 1 Hz.
TEST(SessionRate, IsTheGpsRateWhereRowsAreInterpolatedAndAStandingLogsOwn) {
    struct TCase {
        const char* Name;
        std::string File;
        double Hz;
    };
    // RaceChrono fills rows between fixes by interpolation, at its fastest source's rate.
    const stadium::TSession at50 = stadium::Make(Track, {25, 26}, 50, Morning);
    const stadium::TSession at83 = stadium::Make(Track, {25, 26}, 250.0 / 3, Morning);
    // A receiver standing still at 1 Hz whose position moves on every fifth fix.
    std::vector<TPoint> standing = Walk(120, 1);
    for (std::size_t i = 0; i < standing.size(); ++i) {
        // i - i % 5 is the start of i's group of five, so for i = 7 the latitude is point 5's.
        // Four of each five fixes repeat a position, yet the expected rate is 1 Hz.
        standing[i].Lat = standing[i - i % 5].Lat;
        standing[i].SpeedKmh = 0;
    }
    const std::vector<TCase> cases = {
        {"25 Hz GPS in rows at 50 Hz", RaceChronoText(at50.Points, {.GpsRate = 25}), 25},
        {"10 Hz GPS in rows at 83 Hz", RaceChronoText(at83.Points, {.GpsRate = 10}), 10},
        {"standing still at 1 Hz", GpxText(standing), 1},
    };
    for (const TCase& c : cases) {
        const TSessionRead r = ReadSession(c.File);
        ASSERT_TRUE(r.Ok) << c.Name << ": " << r.Message;
        EXPECT_NEAR(r.Session.SampleRateHz, c.Hz, 1e-6) << c.Name;
    }
}

// Damaged FIT headers, empty files and far gates each get a message saying so.
TEST(SessionWords, BrokenFitEmptyFilesAndFarGatesAreNamedSo) {
    // A FIT file whose header size byte, or whose ".FIT", is damaged.
    const std::vector<TPoint> walk = Walk(20, 1);
    std::string sizeByte = FitBytes(walk), name = FitBytes(walk);
    // Byte 0 of a FIT header holds the header size, which is 12 or 14 in the FIT format.
    sizeByte[0] = 13;
    // Bytes 8 to 11 of a FIT header are ".FIT"; byte 9 is changed to a lower-case letter.
    name[9] = 'f';
    for (const std::string* fit : {&sizeByte, &name}) {
        const TSessionRead r = ReadSession(*fit);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Message, "it looks like a broken FIT file (its header is damaged)");
    }
    // An empty file.
    testsupport::TempDir dir;
    // Creates a file of zero bytes, which must be refused by name.
    std::ofstream(dir / "empty.gpx").close();
    EXPECT_EQ(ReadSessionFile((dir / "empty.gpx").string()).Message,
              (dir / "empty.gpx").string() + ": the file is empty");
    EXPECT_EQ(LooksLike(""), "; the file is empty");

    // Gates far from the track: how far, without a heading that means nothing there, in km over
    // the earth where a flat frame would be thousands of km off.
    const stadium::TSession s = stadium::Make(Track, {25, 26, 27}, 5, Morning);
    const TSessionRead r = ReadGpx(GpxText(s.Points));
    ASSERT_TRUE(r.Ok) << r.Message;
    const double farLon = -100;  // a flat frame would measure the long way round
    // Nearest great-circle distance in km from the far gate to any track point, the value the
    // third case's message must state.
    double far = INFINITY;
    for (const TPoint& p : s.Points)
        far = std::min(far,
                       sessiongeo::GreatCircleMetres(Track.GateLat(), farLon, p.Lat, p.Lon) / 1000);
    struct TGateCase {
        TGate Gate;
        std::string Says;
    };
    for (const TGateCase& c : std::vector<TGateCase>{
             {GateAcross(Track.GateLat() - 0.29, Track.GateLon(), 270),
              "(the track passes 32 km from the gate); repaired"},
             {GateAcross(Track.GateLat() + 300 / 111'195.0, Track.GateLon(), 270),
              "(the track passes 165 m from the gate); repaired"},
             {GateAcross(Track.GateLat(), farLon, 90),
              "(the track passes " + std::to_string(std::lround(far)) + " km from the gate)"}}) {
        const std::string report = SessionReport("x.gpx", r.Session, SplitLaps(r.Session, &c.Gate));
        EXPECT_TRUE(Has(report, c.Says)) << report;
    }
    // The far gate lies between 9 500 and 10 500 km away.
    EXPECT_GT(far, 9500);
    EXPECT_LT(far, 10500);

    // A gate set on the session's first point: the laps after it are found.
    std::vector<TPoint> fromGate;
    // A point placed on the gate at the first crossing's time, heading along it. It is followed
    // only by points after that crossing, so the session starts on the gate.
    TPoint onGate = s.Points.front();
    onGate.Time = s.Crossings[0];
    onGate.Lat = Track.GateLat();
    onGate.Lon = Track.GateLon();
    onGate.Course = 90;
    fromGate.push_back(onGate);
    for (const TPoint& p : s.Points)
        if (p.Time > s.Crossings[0] + 0.01) fromGate.push_back(p);
    const TSessionRead g = ReadGpx(GpxText(fromGate));
    ASSERT_TRUE(g.Ok) << g.Message;
    const TGate first = GateAcross(Track.GateLat(), Track.GateLon(), 90);
    const TLapSplit split = SplitLaps(g.Session, &first);
    // Starting on the gate, the next two crossings still close two laps, matching the true lap
    // times.
    ASSERT_EQ(split.Laps.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k)
        EXPECT_EQ(FormatLapTime(split.Laps[k].Seconds()),
                  FormatLapTime(s.Crossings[k + 1] - s.Crossings[k]));
}

}  // namespace
