// Crossings of the gate (direction, the 50 m re-arm), and a lap becoming a run exactly as the
// same lap read from a .dtb file.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "editions/Edition.h"
#include "rundata/DtbFormat.h"
#include "rundata/RunLoader.h"
#include "sessions/Laps.h"
#include "sessions/SessionGeo.h"
#include "sessions/SessionReaders.h"
#include "sessions/SessionRuns.h"
#include "support/TestSupport.h"
#include "tools/SessionWriters.h"
#include "tools/StadiumSession.h"

namespace {

constexpr double Lat = 35.37, Lon = 138.93;

// A session along the parallel through the gate, at the given metres east of it, one a second.
TSession Along(const std::vector<double>& east) {
    const sessiongeo::TPlane plane(Lat, Lon);
    TSession s;
    for (std::size_t i = 0; i < east.size(); ++i) {
        TSessionSample x;
        x.Time = 1000 + static_cast<long double>(i);
        plane.ToLatLon({east[i], 0}, x.Lat, x.Lon);
        x.Speed = 50;
        x.Course = 90;
        s.Samples.push_back(x);
    }
    return s;
}

TEST(GateCrossings, NoiseAtTheLineCountsOnceUntilThePathWasFiftyMetresAway) {
    // Across at 1 + 10/12 s, back over the line and across again within 50 m (no crossing), out
    // to 60 m, a jump back behind the line (the wrong way: no crossing), and across at 9.8 s.
    const TSession s = Along({-30, -10, 2, -3, 4, 20, 60, -20, -10, 2.5, 10});
    const std::vector<long double> c = GateCrossings(s.Samples, GateAcross(Lat, Lon, 90));
    ASSERT_EQ(c.size(), 2u);
    EXPECT_NEAR(static_cast<double>(c[0]), 1001 + 10.0 / 12, 1e-6);
    EXPECT_NEAR(static_cast<double>(c[1]), 1008 + 10.0 / 12.5, 1e-6);
    // Just under 50 m away does not re-arm.
    EXPECT_EQ(
        GateCrossings(Along({-30, -10, 2, 49, -20, 5}).Samples, GateAcross(Lat, Lon, 90)).size(),
        1u);
}

TEST(GateCrossings, DirectionWidthAndUndirectedGates) {
    const TSession westward = Along({100, 60, 10, -10, -60, -100});
    EXPECT_TRUE(GateCrossings(westward.Samples, GateAcross(Lat, Lon, 90)).empty());
    EXPECT_EQ(GateCrossings(westward.Samples, GateAcross(Lat, Lon, 270)).size(), 1u);
    // A gate without a bearing takes the first crossing's direction.
    TGate undirected = GateAcross(Lat, Lon, 90);
    undirected.Bearing = NoValue;
    EXPECT_EQ(GateCrossings(westward.Samples, undirected).size(), 1u);
    const TSession there = Along({-100, -10, 10, 100, 10, -10, -100, -10, 10});
    EXPECT_EQ(GateCrossings(there.Samples, undirected).size(), 2u);  // eastward only
    // Passing beside the gate is no crossing: 20 m north of a 30 m gate.
    TGate north = GateAcross(Lat + 20 / sessiongeo::MetresPerDegree, Lon, 90);
    EXPECT_TRUE(GateCrossings(Along({-10, 10}).Samples, north).empty());
    north = GateAcross(Lat + 20 / sessiongeo::MetresPerDegree, Lon, 90, 50);
    EXPECT_EQ(GateCrossings(Along({-10, 10}).Samples, north).size(), 1u);
}

TEST(SplitLaps, WithoutACrossingTheSessionLoadsWhole) {
    const TSession s = Along({-30, -10, 2, 20});
    const TGate far = GateAcross(Lat + 1, Lon, 90);
    const TLapSplit none = SplitLaps(s, &far, TGateSource::Slot0);
    EXPECT_TRUE(none.Laps.empty());
    EXPECT_EQ(none.Best, -1);
    const std::vector<TLapDtSample> whole = WholeSessionSamples(s);
    ASSERT_EQ(whole.size(), 4u);
    EXPECT_EQ(whole[3].ElapsedSec, 3);
    EXPECT_NEAR(static_cast<double>(whole[3].Distance), 0.050, 1e-9);
    EXPECT_NE(SessionReport("s.gpx", s, none).find("no lap at the start line of the first run"),
              std::string::npos);
}

TEST(SplitLaps, SlotZerosStartLineLiesAcrossItsFirstHeading) {
    TLapDtRec run;
    run.Samples.resize(2);
    run.Samples[0].Lat = Lat;
    run.Samples[0].Lon = Lon;
    run.Samples[0].Heading = 270;  // travelling east
    TGate gate;
    ASSERT_TRUE(StartLineOfRun(run, gate));
    EXPECT_DOUBLE_EQ(gate.Bearing, 90);
    EXPECT_NEAR(sessiongeo::Metres(gate.Lat1, gate.Lon1, gate.Lat2, gate.Lon2), 30, 1e-6);
    EXPECT_NEAR(gate.Lon1, Lon, 1e-12);  // a north-south line
    EXPECT_GT(gate.Lat1, gate.Lat2);     // from the left of the travel to its right
    EXPECT_FALSE(StartLineOfRun(TLapDtRec{}, gate));
}

// Two laps of the stadium on 2026-05-03, written as GPX, read back and split at its gate.
struct TTwoLaps {
    stadium::TSession Truth;
    TGate Gate;
    TSessionLaps Laps;
};
void ReadTwoLaps(TTwoLaps& out) {
    const stadium::TTrack track;
    out.Truth = stadium::Make(track, {25, 31, 27}, 10, 1777770728.3L);
    const TSessionRead read = ReadGpx(sessionwriters::GpxText(out.Truth.Points));
    ASSERT_TRUE(read.Ok) << read.Message;
    out.Gate = GateAcross(track.GateLat(), track.GateLon(), 90);
    out.Laps.Session = read.Session;
    out.Laps.Split = SplitLaps(out.Laps.Session, &out.Gate);
    ASSERT_EQ(out.Laps.Split.Laps.size(), 2u);
}

TEST(LapRun, EqualsTheSameLapReadFromADtbFile) {
    TTwoLaps two;
    ASSERT_NO_FATAL_FAILURE(ReadTwoLaps(two));
    const TSession& session = two.Laps.Session;
    const TLapSplit& split = two.Laps.Split;
    const testsupport::TempDir dir;
    for (const TEdition* edition : AllEditions) {
        for (const TLap& lap : split.Laps) {
            const std::vector<TLapDtSample> samples = LapSamples(session, lap);
            const std::string path = (dir / "lap.dtb").string();
            ASSERT_TRUE(WriteDtbFile(path, samples));
            TLapDtRec fromFile, fromLap;
            ASSERT_EQ(ReadDtbRun(path, *edition, fromFile).Status, TLoadStatus::Added);
            ASSERT_EQ(MakeRunFromSamples(samples, *edition, "lap", fromLap).Status,
                      TLoadStatus::Added);
            EXPECT_EQ(fromLap.Count, fromFile.Count);
            EXPECT_EQ(fromLap.Duration, fromFile.Duration);
            EXPECT_EQ(fromLap.MaxSpeed, fromFile.MaxSpeed);
            EXPECT_EQ(fromLap.MinSpeed, fromFile.MinSpeed);
            EXPECT_EQ(fromLap.TurnFlag, fromFile.TurnFlag);
            EXPECT_EQ(fromLap.TimesNonDecreasing, fromFile.TimesNonDecreasing);
            ASSERT_EQ(fromLap.Samples.size(), fromFile.Samples.size());
            ASSERT_EQ(fromLap.Motion.size(), fromFile.Motion.size());
            for (std::size_t i = 0; i < fromLap.Samples.size(); ++i) {
                std::array<std::uint8_t, DtbRecordSize> a{}, b{};
                EncodeSample(fromLap.Samples[i], a.data());
                EncodeSample(fromFile.Samples[i], b.data());
                ASSERT_EQ(a, b) << edition->ProgramName << " sample " << i;
            }
            for (std::size_t i = 0; i < fromLap.Motion.size(); ++i) {
                ASSERT_EQ(fromLap.Motion[i].TrackHeading, fromFile.Motion[i].TrackHeading);
                ASSERT_EQ(fromLap.Motion[i].HeadingDiff, fromFile.Motion[i].HeadingDiff);
            }
        }
    }
}

// A lap's run carries the UTC moment of its starting crossing (the whole session: its first
// sample), to the millisecond; a file whose clock has no date (a time of day alone) gives none,
// and neither does a .dtb run.
TEST(LapRun, CarriesTheUtcMomentOfItsStartWhereTheFileHasADate) {
    TTwoLaps two;
    ASSERT_NO_FATAL_FAILURE(ReadTwoLaps(two));
    const stadium::TSession& truth = two.Truth;
    const TSessionLaps& dated = two.Laps;
    TSessionLaps undated = dated;  // the same laps, their times of day alone
    for (TSessionSample& sample : undated.Session.Samples) sample.Time -= 1777766400.0L;
    undated.Split = SplitLaps(undated.Session, &two.Gate);
    ASSERT_EQ(undated.Split.Laps.size(), 2u);

    const auto ms = [](long double t) { return static_cast<std::int64_t>(std::llround(t * 1000)); };
    for (int index : {0, 1, -1}) {
        SCOPED_TRACE(index);
        TLapDtRec run;
        ASSERT_EQ(MakeLapRun(dated, index, EditionHD2, run).Status, TLoadStatus::Added);
        ASSERT_TRUE(run.StartUtcMs.has_value());
        const long double expected = index < 0 ? truth.Points.front().Time
                                               : truth.Crossings[static_cast<std::size_t>(index)];
        EXPECT_NEAR(static_cast<double>(*run.StartUtcMs), static_cast<double>(ms(expected)), 5);
        EXPECT_EQ(run.WholeSession, index < 0);  // the whole session is no lap
        ASSERT_EQ(MakeLapRun(undated, index, EditionHD2, run).Status, TLoadStatus::Added);
        EXPECT_FALSE(run.StartUtcMs.has_value());
    }
    const testsupport::TempDir dir;
    const std::string path = (dir / "lap.dtb").string();
    ASSERT_TRUE(WriteDtbFile(path, LapSamples(dated.Session, dated.Split.Laps[0])));
    TLapDtRec fromFile;
    ASSERT_EQ(ReadDtbRun(path, EditionHD2, fromFile).Status, TLoadStatus::Added);
    EXPECT_FALSE(fromFile.StartUtcMs.has_value());
    EXPECT_FALSE(fromFile.WholeSession);
}

}  // namespace
