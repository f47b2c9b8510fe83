// FIT activity files: both byte orders, both header sizes, compressed timestamps, developer
// fields, invalid values, a wrong CRC and a file cut short, against the points they were written
// from; the device's own laps play no part in the laps.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sessions/Laps.h"
#include "sessions/SessionReaders.h"
#include "tools/FitWriter.h"
#include "tools/StadiumSession.h"

namespace {

using namespace sessionwriters;

// Whole seconds let the read times be compared with the written ones by exact equality further
// down.
constexpr long double Morning = 1777770728.0L;  // whole seconds, as FIT keeps them
const stadium::TTrack Track;

// Three laps at 1 Hz; the points' lap numbers become the device's lap messages.
const stadium::TSession& Laps() {
    // Built once on first use and shared by every test, so all tests compare against the same
    // points and crossings.
    static const stadium::TSession s = stadium::Make(Track, {25, 28, 26, 27}, 1, Morning);
    return s;
}

// A user-supplied gate across the track's gate point; SplitLaps reports gates passed this way as
// TGateSource::User.
TGate KnownGate() { return GateAcross(Track.GateLat(), Track.GateLon(), 90); }

TEST(FitReader, CrcIsTheFitProtocolsCrc16) {
    // The check value of CRC-16/ARC, which the FIT protocol's nibble table computes.
    EXPECT_EQ(FitCrc("123456789"), 0xBB3D);
}

TEST(FitReader, EveryLayoutReadsThePointsItWasWrittenFrom) {
    struct TCase {
        const char* Name;
        TFitStyle Style;
    };
    // Each case changes one or more writer options from their defaults, so every layout is
    // produced from the same points.
    const std::vector<TCase> cases = {
        {"little-endian, 14-byte header", {}},
        {"big-endian", {.BigEndian = true}},
        {"12-byte header", {.HeaderCrc = false}},
        {"compressed timestamps", {.CompressedTimestamps = true}},
        {"developer fields", {.DeveloperFields = true}},
        {"big-endian, compressed, developer fields",
         {.BigEndian = true, .CompressedTimestamps = true, .DeveloperFields = true}},
        {"plain speed and altitude only", {.Enhanced = false}},
    };
    const std::vector<TPoint>& points = Laps().Points;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The bytes are recognised as FIT from their content alone and then read through the
        // generic entry point, so both recognition and reading are covered.
        const std::string file = FitBytes(points, c.Style);
        EXPECT_EQ(DetectSessionFormat(file), TSessionFormat::Fit);
        const TSessionRead r = ReadSession(file);
        ASSERT_TRUE(r.Ok) << r.Message;
        const TSession& s = r.Session;
        EXPECT_EQ(s.Format, TSessionFormat::Fit);
        EXPECT_FALSE(s.Repairs.BadChecksum);
        EXPECT_EQ(s.Repairs.Truncation, "");
        // The sample count must match exactly: no layout may drop or duplicate a point.
        ASSERT_EQ(s.Samples.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const TSessionSample& x = s.Samples[i];
            // Times must match exactly; positions, speed and altitude only need to match within
            // the rounding of their stored units.
            ASSERT_EQ(x.Time, points[i].Time) << i;
            EXPECT_NEAR(x.Lat, points[i].Lat, 1e-6) << i;  // a semicircle is 8e-8 degrees
            EXPECT_NEAR(x.Lon, points[i].Lon, 1e-6) << i;
            EXPECT_NEAR(x.Speed, points[i].SpeedKmh, 0.002) << i;
            EXPECT_NEAR(x.Alt, points[i].Alt, 0.11) << i;
        }
        EXPECT_NEAR(s.SampleRateHz, 1.0, 1e-9);
        // Laps at the gate, not at the device's lap messages (written where the points' lap
        // numbers change).
        const TGate gate = KnownGate();
        // Passing the known gate makes the split use it instead of finding one, as the Source
        // check confirms.
        const TLapSplit split = SplitLaps(s, &gate);
        EXPECT_EQ(split.Source, TGateSource::User);
        ASSERT_EQ(split.Laps.size(), 3u);
        // Each lap must last the time between consecutive gate crossings of the generated session,
        // to within a millisecond.
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(static_cast<double>(split.Laps[k].Seconds()),
                        static_cast<double>(Laps().Crossings[k + 1] - Laps().Crossings[k]), 1e-3);
    }
}

TEST(FitReader, InvalidValuesAreSkippedAndEnhancedValuesPreferred) {
    const std::vector<TPoint>& points = Laps().Points;
    // Plain speed is written at half its real value so that reading it can be told apart from
    // reading the enhanced value; points 3 and 7 lack a position and point 5 lacks the enhanced
    // fields.
    const TFitStyle style{.PlainSpeedFactor = 0.5, .NoPosition = {3, 7}, .NoEnhanced = {5}};
    const TSessionRead r = ReadFit(FitBytes(points, style));
    ASSERT_TRUE(r.Ok) << r.Message;
    const TSession& s = r.Session;
    // Both records without a position are dropped and counted, and the other points stay in order.
    ASSERT_EQ(s.Samples.size(), points.size() - 2);
    EXPECT_EQ(s.Repairs.VoidFixesDropped, 2u);
    EXPECT_EQ(s.Samples[3].Time, points[4].Time);  // the records without a position are gone
    // Sample 2 is still point 2 because both dropped points come later; its full speed shows that
    // the enhanced field wins when both are present.
    EXPECT_NEAR(s.Samples[2].Speed, points[2].SpeedKmh, 0.002);  // enhanced, not the halved one
    // Point 5 (sample 4) has no enhanced values: the plain ones stand in.
    EXPECT_NEAR(s.Samples[4].Speed, points[5].SpeedKmh * 0.5, 0.002);
    EXPECT_NEAR(s.Samples[4].Alt, points[5].Alt, 0.11);
    // The report must name the file and the format and state how many fixes were dropped.
    const std::string report = SessionReport("a.fit", s, SplitLaps(s));
    EXPECT_NE(report.find("a.fit: FIT, "), std::string::npos) << report;
    EXPECT_NE(report.find("2 void fixes dropped"), std::string::npos) << report;
}

TEST(FitReader, DamageIsReportedAndTheDataReadAllTheSame) {
    const std::vector<TPoint>& points = Laps().Points;
    const std::string good = FitBytes(points, {.CompressedTimestamps = true});
    struct TCase {
        const char* Name;
        std::string File;
        bool BadChecksum;
        bool Truncated;
        std::size_t MinSamples, MaxSamples;
    };
    std::string badFileCrc = good, badHeaderCrc = good, badData = good;
    // An XOR with a non-zero mask always changes the byte, so each variant differs from the good
    // file in exactly one byte.
    badFileCrc.back() = static_cast<char>(badFileCrc.back() ^ 0x55);
    // In the 14-byte header, bytes 12 and 13 hold the header's own CRC.
    badHeaderCrc[12] = static_cast<char>(badHeaderCrc[12] ^ 0x01);
    // Four bytes from the end lies inside the last data record, ahead of the two-byte file CRC.
    badData[good.size() - 4] = static_cast<char>(badData[good.size() - 4] ^ 0x10);  // an altitude
    // A wrong checksum still yields every sample; a file cut to two thirds must keep between half
    // and two thirds of the samples; a file missing only its final two CRC bytes counts as
    // truncated but keeps every sample.
    const std::vector<TCase> cases = {
        {"file CRC wrong", badFileCrc, true, false, points.size(), points.size()},
        {"header CRC wrong", badHeaderCrc, true, false, points.size(), points.size()},
        {"a data byte changed", badData, true, false, points.size(), points.size()},
        {"cut short", good.substr(0, good.size() * 2 / 3), false, true, points.size() / 2,
         points.size() * 2 / 3},
        {"only the CRC missing", good.substr(0, good.size() - 2), false, true, points.size(),
         points.size()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every damaged file must still be read successfully, with the damage recorded in Repairs
        // instead of causing a refusal.
        const TSessionRead r = ReadSession(c.File);
        ASSERT_TRUE(r.Ok) << r.Message;
        const TSession& s = r.Session;
        EXPECT_EQ(s.Repairs.BadChecksum, c.BadChecksum);
        EXPECT_EQ(!s.Repairs.Truncation.empty(), c.Truncated) << s.Repairs.Truncation;
        EXPECT_GE(s.Samples.size(), c.MinSamples);
        EXPECT_LE(s.Samples.size(), c.MaxSamples);
        // Whatever was read must be a prefix of the points, in order, with no shifted or invented
        // times.
        for (std::size_t i = 0; i < s.Samples.size(); ++i)
            ASSERT_EQ(s.Samples[i].Time, points[i].Time) << i;
        const std::string report = SessionReport("a.fit", s, SplitLaps(s));
        // The report must mention a bad checksum or a truncation exactly when the repair fields
        // say so.
        EXPECT_EQ(report.find("checksum wrong: read all the same") != std::string::npos,
                  c.BadChecksum)
            << report;
        EXPECT_EQ(report.find("read up to a fault (cut short at byte") != std::string::npos,
                  c.Truncated)
            << report;
    }
}

TEST(FitReader, FilesWithoutUsableRecordsAreRefusedWithAReason) {
    const std::string good = FitBytes(Laps().Points);
    // Only the good file's header is kept, so the first record the reader meets uses a local type
    // that was never defined.
    std::string noDefinition = good.substr(0, 14);
    noDefinition += '\x01';  // a data message of local type 1, never defined
    noDefinition += std::string(40, '\0');
    struct TCase {
        const char* Name;
        std::string File;
        const char* Says;
    };
    // Each case fails for a different reason, and the message must name it; a file whose every
    // position is invalid is refused just like one with no records.
    const std::vector<TCase> cases = {
        {"no records", FitBytes({}), "no record with a time and a position"},
        {"every position invalid",
         FitBytes({Laps().Points.begin(), Laps().Points.begin() + 2}, {.NoPosition = {0, 1}}),
         "no record with a time and a position"},
        {"a message without a definition", noDefinition, "a message without a definition"},
        {"header only", good.substr(0, 13), "cut short in its header"},
        {"not FIT", std::string("\x0e\x10\0\0\0\0\0\0.FOO\0\0", 14), "not a FIT file"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // ReadFit is called directly, so even bytes that are not FIT reach the FIT reader and must
        // be refused by it.
        const TSessionRead r = ReadFit(c.File);
        EXPECT_FALSE(r.Ok);
        EXPECT_NE(r.Message.find(c.Says), std::string::npos) << r.Message;
    }
}

}  // namespace
