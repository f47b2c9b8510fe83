/*
 * Checks the run-file loader end to end. Each test writes files into a temporary directory, either
 * through WriteDtbFile or as raw bytes, loads them into a TModel for each edition, and checks both
 * the stored run and what the model takes from it: slots, speed bounds, end time, view centre and
 * slot states. Refused and failed loads are compared against a snapshot taken before the call and
 * must leave it unchanged. Loaded samples and motion columns are compared with DeriveHeading and
 * AnalyseMotion run directly, under both path choices. State lookups on hostile data are
 * cross-checked with the scan and bisection searches.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <system_error>

#include "rundata/DtbFormat.h"
#include "rundata/FastPaths.h"
#include "rundata/LapState.h"
#include "rundata/Motion.h"
#include "rundata/RunLoader.h"
#include "rundata/RunTestData.h"
#include "support/TestSupport.h"

using namespace rundatatest;
namespace fs = std::filesystem;

namespace {

// The model values a load may change.
struct TSnapshot {
    // Number of runs the model counts and size of its run list, kept apart so a load that changes
    // only one of them is still caught.
    int count;
    std::size_t runs;
    long double speedMin, speedMax, endTime, viewLat, viewLon, curTime;
    std::array<bool, MaxSlotsLimit> active;

    // Reads the current time through Load, the accessor the tests also use to set it.
    explicit TSnapshot(const TModel& m)
        : count(m.LapDtCount),
          runs(m.LapDtRecs.size()),
          speedMin(m.SpeedMin),
          speedMax(m.SpeedMax),
          endTime(m.EndTime),
          viewLat(m.ViewLat),
          viewLon(m.ViewLon),
          curTime(m.CurTime.Load()),
          active{} {
        for (int k = 0; k < MaxSlotsLimit; ++k) active[k] = m.Slots[k].Active;
    }
    // The defaulted comparison covers every member, including each slot's active flag in the
    // array.
    bool operator==(const TSnapshot&) const = default;
};

// A lap of `n` samples at 10 Hz going round a circle, speeds varying, first heading `first`.
std::vector<TLapDtSample> Lap(int n, long double first = 123.4L, long double lat0 = 35.0L) {
    // The angle advances 0.05 rad per sample on a circle of 0.001 degrees about (lat0, 139). Speed
    // swings between 10 and 70, and after sample 0 the recorded headings run from 100 to 149, so
    // only the first heading can match a value that triggers derivation.
    std::vector<TLapDtSample> out;
    for (int i = 0; i < n; ++i) {
        const long double a = i * 0.05L;
        TLapDtSample s =
            Sample(i / 10.0L, lat0 + 0.001L * std::sin(a), 139.0L + 0.001L * std::cos(a),
                   40 + 30 * std::sin(a * 3), i == 0 ? first : 100 + i % 50);
        // Gives the satellite count nonzero values so it is checked through the load too.
        s.SatCount = i % 9;
        out.push_back(s);
    }
    return out;
}

std::string Write(const testsupport::TempDir& dir, const std::string& name,
                  const std::vector<TLapDtSample>& samples) {
    const std::string path = (dir / name).string();
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function with a value; a
    // failed write still marks the test as failed.
    EXPECT_TRUE(WriteDtbFile(path, samples));
    return path;
}

bool SameValue(long double x, long double y) { return x == y || (std::isnan(x) && std::isnan(y)); }

// Equal field by field (headings too when asked), NaN equal to NaN.
bool SameSample(const TLapDtSample& a, const TLapDtSample& b, bool headingToo) {
    const auto same = SameValue;
    // Days are compared by their bytes, so identical NaN bit patterns match while 0.0 and -0.0 do
    // not.
    return std::memcmp(&a.ElapsedDays, &b.ElapsedDays, sizeof(double)) == 0 &&
           same(a.ElapsedSec, b.ElapsedSec) && same(a.Lat, b.Lat) && same(a.Lon, b.Lon) &&
           same(a.Speed, b.Speed) && a.SatCount == b.SatCount &&
           (!headingToo || same(a.Heading, b.Heading));
}

// Index of the first sample that differs, or -1.
int FirstDifference(const std::vector<TLapDtSample>& a, const std::vector<TLapDtSample>& b,
                    bool headingToo = true) {
    // A size mismatch is reported as a difference at index 0.
    if (a.size() != b.size()) return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameSample(a[i], b[i], headingToo)) return static_cast<int>(i);
    return -1;
}

const TEdition* const Editions[] = {&EditionHD2, &EditionHD, &EditionSD};

}  // namespace

// The refused cases are files of 100 and 129 bytes (neither a whole number of 128-byte records,
// the size the 256-byte test shows), an empty file, a missing file, a directory and an empty path.
// Each must be refused with an empty message, whether or not a run is already loaded.
TEST(LoadDtb, NotARunFileIsRefusedSilently) {
    testsupport::TempDir dir;
    const auto one = Write(dir, "one.dtb", Lap(5));
    testsupport::WriteFile(dir / "100.dtb", std::string(100, '\x01'));
    testsupport::WriteFile(dir / "129.dtb", std::string(129, '\x01'));
    testsupport::WriteFile(dir / "0.dtb", "");
    fs::create_directory(dir / "folder.dtb");
    const std::string refused[] = {
        (dir / "100.dtb").string(),     (dir / "129.dtb").string(),    (dir / "0.dtb").string(),
        (dir / "missing.dtb").string(), (dir / "folder.dtb").string(), "",
    };
    for (const TEdition* e : Editions) {
        for (bool withRun : {false, true}) {
            TModel model(*e);
            if (withRun) {
                ASSERT_EQ(LoadDtb(model, one).Status, TLoadStatus::Added);
            }
            const TSnapshot before(model);
            for (const std::string& path : refused) {
                SCOPED_TRACE(path);
                const TLoadResult r = LoadDtb(model, path);
                EXPECT_EQ(r.Status, TLoadStatus::Refused);
                EXPECT_EQ(r.Message, "");
                EXPECT_TRUE(TSnapshot(model) == before);
            }
        }
    }
}

TEST(LoadDtb, TwoHundredFiftySixBytesAreTwoSamples) {
    testsupport::TempDir dir;
    auto samples = Lap(2, 179.9L);
    // The second sample's days value carries 83.4567 s, which becomes the run's duration unchanged
    // and the model's end time rounded to milliseconds.
    samples[1].ElapsedDays = 83.4567 / 86400;
    const auto path = Write(dir, "two.dtb", samples);
    ASSERT_EQ(fs::file_size(path), 256u);
    TModel model(EditionHD2);
    // A first heading of 179.9 is one this edition does not derive from, so the headings must come
    // back exactly as written.
    ASSERT_EQ(LoadDtb(model, path).Status, TLoadStatus::Added);
    ASSERT_EQ(model.LapDtCount, 1);
    const TLapDtRec& run = model.LapDtRecs[0];
    EXPECT_EQ(run.Count, 2);
    ASSERT_EQ(run.Samples.size(), 2u);
    ASSERT_EQ(run.Motion.size(), 2u);
    EXPECT_EQ(FirstDifference(run.Samples, samples), -1);
    EXPECT_EQ(run.Duration, samples[1].ElapsedDays);
    EXPECT_NEAR(static_cast<double>(model.EndTime), 83.457, 1e-9);
    EXPECT_EQ(run.MaxSpeed, std::max(samples[0].Speed, samples[1].Speed));
    EXPECT_EQ(run.MinSpeed, std::min(samples[0].Speed, samples[1].Speed));
    EXPECT_EQ(model.SpeedMax, run.MaxSpeed);
    EXPECT_EQ(model.SpeedMin, run.MinSpeed);
    EXPECT_TRUE(model.Slots[0].Active);
    // Only the first slot is taken by the first run.
    EXPECT_FALSE(model.Slots[1].Active);
}

// The last extension is dropped whatever its case, a dot in the folder name is ignored, non-ASCII
// names pass through, and a name without an extension stays whole.
TEST(LoadDtb, LabelIsTheFileNameWithoutFolderAndLastExtension) {
    testsupport::TempDir dir;
    fs::create_directory(dir / "sub.dir");
    const std::pair<std::string, std::string> cases[] = {
        {"lap01.dtb", "lap01"},
        {"run.2013.dtb", "run.2013"},
        {"sub.dir/lap02.DTB", "lap02"},
        {"走行データ.dtb", "走行データ"},
        {"plain", "plain"},
    };
    TModel model(EditionHD2);
    for (const auto& [file, name] : cases) {
        const auto path = Write(dir, file, Lap(3));
        ASSERT_EQ(LoadDtb(model, path).Status, TLoadStatus::Added) << file;
        EXPECT_EQ(model.LapDtRecs.back().Name, name);
    }
}

TEST(LoadDtb, HeadingsAreDerivedWhereTheEditionSaysSo) {
    testsupport::TempDir dir;
    struct Case {
        const TEdition* edition;
        long double first;
        bool derived;
    };
    // For EditionHD2 the cases derive only when the first heading is 180, 0, 360 or -0; 179.9 and
    // 90 keep the recorded headings. The other two editions derive for 179.9 as well.
    const Case cases[] = {
        {&EditionHD2, 180, true},   {&EditionHD2, 0, true},       {&EditionHD2, 360, true},
        {&EditionHD2, -0.0L, true}, {&EditionHD2, 179.9L, false}, {&EditionHD2, 90, false},
        {&EditionHD, 179.9L, true}, {&EditionSD, 179.9L, true},   {&EditionHD, 180, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition->ProgramName) + " " + std::to_string((double)c.first));
        // More than one read block, with repeated positions and slow samples on the way.
        auto samples = Lap(20001, c.first);
        // Every 997th sample from 500 repeats its predecessor's position and every 1301st from 700
        // is slow, so zero-displacement and slow-sample handling both occur inside the long run.
        for (int i = 500; i < 20001; i += 997) {
            samples[i].Lat = samples[i - 1].Lat;
            samples[i].Lon = samples[i - 1].Lon;
        }
        for (int i = 700; i < 20001; i += 1301) samples[i].Speed = 1.0L;
        const auto path = Write(dir, "lap.dtb", samples);
        // Read in one range and in several, with the plain and the x87 steps alike.
        for (const TPathChoice choice : {TPathChoice::Plain, TPathChoice::Fast}) {
            SCOPED_TRACE(choice == TPathChoice::Plain ? "plain paths" : "fast paths");
            const TForcePaths force(choice);
            // This expectation ties the choice to the reader: 20001 samples are split into more
            // than one range only when the fast paths are forced.
            EXPECT_EQ(ReaderRangeCount(samples.size()) > 1, choice == TPathChoice::Fast);
            TModel model(*c.edition);
            ASSERT_EQ(LoadDtb(model, path).Status, TLoadStatus::Added);
            const TLapDtRec& run = model.LapDtRecs[0];
            ASSERT_EQ(run.Count, 20001);

            std::vector<TLapDtSample> expected = samples;
            // The loader must give exactly what the edition's own zero-displacement rule gives
            // when the derivation pass runs on the written samples.
            if (c.derived) DeriveHeading(expected, c.edition->ReaderZeroDisplacement);
            EXPECT_EQ(FirstDifference(run.Samples, expected), -1);
            // When derivation applies it must change at least one heading; otherwise the loaded
            // samples equal the written ones.
            EXPECT_EQ(FirstDifference(run.Samples, samples) >= 0, c.derived);

            if (c.edition->MotionAnalysis) {
                TLapDtRec analysed;
                // A fresh full analysis of the loaded samples is the reference for the motion
                // column the loader built.
                analysed.Samples = run.Samples;
                AnalyseMotion(analysed);
                ASSERT_EQ(run.Motion.size(), run.Samples.size());
                int differ = 0, deviating = 0;
                for (int i = 0; i < run.Count; ++i) {
                    differ += run.Motion[i].TrackHeading != analysed.Motion[i].TrackHeading ||
                              run.Motion[i].HeadingDiff != analysed.Motion[i].HeadingDiff;
                    deviating += run.Motion[i].HeadingDiff != 0;
                }
                EXPECT_EQ(differ, 0);
                // Derived headings compared with themselves deviate by nothing.
                EXPECT_EQ(deviating > 0, !c.derived);
            } else {
                // Editions without motion analysis leave the column empty and the flag clear.
                EXPECT_TRUE(run.Motion.empty());
                EXPECT_EQ(run.TurnFlag, 0);
            }
        }
    }
}

TEST(LoadDtb, ZeroDisplacementFollowsTheEditionsReader) {
    testsupport::TempDir dir;
    auto samples = Path({200, 200, 180, 180}, 20, 42);
    // 180 is one of the first headings that make EditionHD2 derive, so both models run the pass
    // and differ only in their zero-displacement rule.
    samples[0].Heading = 180;  // kestr2aviHD2 derives too
    // Sample 2 stays at sample 1's position; the later steps keep their directions.
    const long double dLat = samples[2].Lat - samples[1].Lat;
    const long double dLon = samples[2].Lon - samples[1].Lon;
    for (std::size_t k = 2; k < samples.size(); ++k) {
        samples[k].Lat -= dLat;
        samples[k].Lon -= dLon;
    }
    const auto path = Write(dir, "stay.dtb", samples);
    TModel hd2(EditionHD2), hd(EditionHD);
    ASSERT_EQ(LoadDtb(hd2, path).Status, TLoadStatus::Added);
    ASSERT_EQ(LoadDtb(hd, path).Status, TLoadStatus::Added);
    // kestr2aviHD2 repeats the previous heading; the others take the recorded 42 and restart.
    EXPECT_NEAR(static_cast<double>(hd2.LapDtRecs[0].Samples[1].Heading), 200, 1e-6);
    EXPECT_NEAR(static_cast<double>(hd.LapDtRecs[0].Samples[1].Heading), 42, 1e-6);
    // With the recorded heading, sample 2 gets the mean of 42 and the next step's 180, which is
    // 111.
    EXPECT_NEAR(static_cast<double>(hd.LapDtRecs[0].Samples[2].Heading), 111, 1e-6);
}

TEST(LoadDtb, TurnFlagOnlyWhereRecordedHeadingsStay) {
    testsupport::TempDir dir;
    // Due east at latitude 0 (derived 270), inner samples 1..6 recorded 20 degrees off.
    std::vector<TLapDtSample> samples;
    // Speed 30 is above the turn rule's threshold, and the inner samples 1 to 6 deviate by 20.
    for (int k = 0; k < 8; ++k)
        samples.push_back(Sample(k / 10.0L, 0, k * Step, 30, (k >= 1 && k <= 6) ? 290 : 270));
    for (long double first : {270.0L, 180.0L}) {
        samples[0].Heading = first;
        const auto path = Write(dir, "turn.dtb", samples);
        TModel model(EditionHD2);
        ASSERT_EQ(LoadDtb(model, path).Status, TLoadStatus::Added);
        // With a first heading of 270 nothing is derived, the recorded 290s deviate and the flag
        // is set. With 180 the headings are derived, the deviations vanish and the flag stays
        // clear.
        EXPECT_EQ(model.LapDtRecs[0].TurnFlag, first == 180 ? 0 : 1) << static_cast<double>(first);
    }
}

TEST(LoadDtb, FirstRunCentresTheViewLaterRunsDoNot) {
    testsupport::TempDir dir;
    const auto a = Write(dir, "a.dtb", Lap(300, 1, 35.0L));
    const auto b = Write(dir, "b.dtb", Lap(300, 1, 36.0L));
    TModel model(EditionHD);
    ASSERT_EQ(LoadDtb(model, a).Status, TLoadStatus::Added);
    // The first run moves the view to its first sample, and its slot state starts there.
    EXPECT_EQ(model.ViewLat, model.LapDtRecs[0].Samples[0].Lat);
    EXPECT_EQ(model.ViewLon, model.LapDtRecs[0].Samples[0].Lon);
    EXPECT_EQ(model.SlotStates[0].Lat, model.ViewLat);

    // The current time is set between the loads so the second run's slot state must be computed at
    // 12.5 s instead of at its start.
    model.CurTime.Store(12.5L);
    const long double viewLat = model.ViewLat, viewLon = model.ViewLon;
    ASSERT_EQ(LoadDtb(model, b).Status, TLoadStatus::Added);
    EXPECT_EQ(model.CurTime.Load(), 12.5L);
    EXPECT_EQ(model.ViewLat, viewLat);
    EXPECT_EQ(model.ViewLon, viewLon);
    TLapDtState expected;
    CalcLapDtState(model.LapDtRecs[1], 12.5L, expected);
    EXPECT_EQ(model.SlotStates[1].Lat, expected.Lat);
    EXPECT_EQ(model.SlotStates[1].Lon, expected.Lon);
    EXPECT_EQ(model.SlotStates[1].Speed, expected.Speed);
    EXPECT_EQ(model.SlotStates[1].Heading, expected.Heading);
    // The second lap circles latitude 36 and the first circles 35, so a latitude above 35.5 can
    // only come from the second run.
    EXPECT_GT(expected.Lat, 35.5L);  // really the second run's state
}

TEST(LoadDtb, SameFileTwiceAndFullSlots) {
    testsupport::TempDir dir;
    const auto path = Write(dir, "lap.dtb", Lap(50));
    for (const TEdition* e : Editions) {
        SCOPED_TRACE(e->ProgramName);
        TModel model(*e);
        // Loading one file into every slot must give independent, identical runs; the load after
        // that has no slot left and is refused without changes.
        for (int k = 0; k < e->MaxSlots; ++k)
            ASSERT_EQ(LoadDtb(model, path).Status, TLoadStatus::Added);
        EXPECT_EQ(model.LapDtCount, e->MaxSlots);
        for (int k = 1; k < e->MaxSlots; ++k) {
            EXPECT_TRUE(model.Slots[k].Active);
            EXPECT_EQ(model.Slots[k].LapIndex, k);
            EXPECT_EQ(model.LapDtRecs[k].Name, model.LapDtRecs[0].Name);
            EXPECT_EQ(FirstDifference(model.LapDtRecs[k].Samples, model.LapDtRecs[0].Samples), -1);
            EXPECT_EQ(model.LapDtRecs[k].MaxSpeed, model.LapDtRecs[0].MaxSpeed);
            EXPECT_EQ(model.LapDtRecs[k].Duration, model.LapDtRecs[0].Duration);
        }
        const TSnapshot before(model);
        EXPECT_EQ(LoadDtb(model, path).Status, TLoadStatus::Refused);
        EXPECT_TRUE(TSnapshot(model) == before);
    }
}

TEST(LoadDtb, UnreadableFileFailsWithTheSystemsReason) {
    testsupport::TempDir dir;
    const auto path = Write(dir, "locked.dtb", Lap(10));
    fs::permissions(path, fs::perms::none);
    // Some users can read a file even with no permission bits set; the test is skipped there
    // because the load would not fail.
    if (std::ifstream(path).is_open()) GTEST_SKIP() << "running with rights that read any file";
    TModel model(EditionHD2);
    const TSnapshot before(model);
    const TLoadResult r = LoadDtb(model, path);
    EXPECT_EQ(r.Status, TLoadStatus::Failed);
    EXPECT_NE(r.Message.find(path), std::string::npos) << r.Message;
    // The message must hold both the path and the system's own text for a permission error.
    EXPECT_NE(r.Message.find(std::generic_category().message(EACCES)), std::string::npos)
        << r.Message;
    EXPECT_TRUE(TSnapshot(model) == before);
}

TEST(LoadDtb, TooManySamplesFailsWithoutReading) {
    testsupport::TempDir dir;
    const auto path = (dir / "huge.dtb").string();
    testsupport::WriteFile(path, "");
    // A sparse file: its size passes the record test but its count is beyond any lap.
    fs::resize_file(path, static_cast<std::uintmax_t>(MaxDtbSamples + 1) * DtbRecordSize);
    TModel model(EditionHD2);
    const TSnapshot before(model);
    const TLoadResult r = LoadDtb(model, path);
    EXPECT_EQ(r.Status, TLoadStatus::Failed);
    EXPECT_NE(r.Message.find(path), std::string::npos);
    EXPECT_NE(r.Message.find("too many samples"), std::string::npos) << r.Message;
    EXPECT_TRUE(TSnapshot(model) == before);
}

TEST(LoadDtb, OrderFlagMatchesTheSamples) {
    testsupport::TempDir dir;
    // Long runs are read in two halves or more: a step backwards may sit on their seam.
    struct Case {
        int n, repeated, backwards;  // sample indices; -1 for none
        bool ordered;
    };
    const Case cases[] = {
        {100, 40, -1, true},       {100, 40, 70, false},      {20000, 10000, -1, true},
        {20000, -1, 10000, false}, {20000, -1, 10001, false}, {20000, -1, 19999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.backwards));
        auto samples = Lap(c.n);
        // Repeating a time keeps the run ordered; setting a later sample back to 1.0 s breaks the
        // order, including near the middle and at the very end of a 20000-sample run.
        if (c.repeated >= 0) samples[c.repeated].ElapsedSec = samples[c.repeated - 1].ElapsedSec;
        if (c.backwards >= 0) samples[c.backwards].ElapsedSec = 1.0L;
        TModel model(EditionHD2);
        ASSERT_EQ(LoadDtb(model, Write(dir, "run.dtb", samples)).Status, TLoadStatus::Added);
        EXPECT_EQ(model.LapDtRecs[0].TimesNonDecreasing, c.ordered);
    }
}

// Random records: NaN, infinities, huge and denormal values, negative counts, times going
// backwards. Loading and computing states stay defined (the sanitizer build checks that) and
// follow their rules (checked here in every build).
TEST(LoadDtb, HostileRecordsLoadWithoutUndefinedBehaviour) {
    testsupport::TempDir dir;
    std::mt19937_64 rng(77);
    const long double specials[] = {
        std::numeric_limits<long double>::quiet_NaN(),
        std::numeric_limits<long double>::infinity(),
        -std::numeric_limits<long double>::infinity(),
        std::numeric_limits<long double>::max(),
        std::numeric_limits<long double>::denorm_min(),
        -1e4000L,
        0,
        360,
        180,
    };
    int decided = 0;
    for (int file = 0; file < 24; ++file) {
        const int n = 1 + static_cast<int>(rng() % 300);
        // Fully random record bytes, so every field, used or not, can hold any pattern.
        std::string bytes(static_cast<std::size_t>(n) * DtbRecordSize, '\0');
        for (char& ch : bytes) ch = static_cast<char>(rng());
        auto* rec = reinterpret_cast<std::uint8_t*>(bytes.data());
        if (file % 2 == 1) {  // plant special values in the used fields
            for (int i = 0; i < n; ++i) {
                for (int offset : {DtbOffset::ElapsedSec, DtbOffset::Lat, DtbOffset::Lon,
                                   DtbOffset::Speed, DtbOffset::Heading}) {
                    if (rng() % 3 == 0)
                        EncodeExtended(specials[rng() % std::size(specials)],
                                       rec + i * DtbRecordSize + offset);
                }
                // The days field gets NaN, a huge value, a negative value or a half day, which the
                // end-time rule must still map into one day.
                const double days[] = {std::numeric_limits<double>::quiet_NaN(), 1e300, -5, 0.5};
                std::memcpy(rec + i * DtbRecordSize + DtbOffset::ElapsedDays, &days[rng() % 4], 8);
            }
        }
        // On every fourth file the first heading is 180, so EditionHD2 runs its derivation pass
        // over the hostile values too.
        if (file % 4 == 3) EncodeExtended(180, rec + DtbOffset::Heading);  // derived in HD2
        const auto path = (dir / ("random" + std::to_string(file) + ".dtb")).string();
        testsupport::WriteFile(path, bytes);
        for (const TEdition* e : Editions) {
            TModel model(*e);
            ASSERT_EQ(LoadDtb(model, path).Status, TLoadStatus::Added);
            const TLapDtRec& run = model.LapDtRecs[0];
            ASSERT_EQ(run.Count, n);
            // The stored order flag must agree with a fresh check of the loaded times, NaNs
            // included.
            EXPECT_EQ(run.TimesNonDecreasing, TimesNonDecreasing(run.Samples));
            EXPECT_TRUE(model.EndTime >= 0 && model.EndTime < 86400);
            if (e->MotionAnalysis) {  // the reader's shortcut gives what a full analysis gives
                TLapDtRec full;
                full.Samples = run.Samples;
                AnalyseMotion(full);
                ASSERT_EQ(run.Motion.size(), full.Motion.size());
                EXPECT_EQ(run.TurnFlag, full.TurnFlag);
                for (std::size_t i = 0; i < full.Motion.size(); ++i) {
                    EXPECT_TRUE(SameValue(run.Motion[i].TrackHeading, full.Motion[i].TrackHeading));
                    EXPECT_TRUE(SameValue(run.Motion[i].HeadingDiff, full.Motion[i].HeadingDiff));
                }
            }
            // Where one sample decides (after the last one, at or before the first, at its exact
            // time), the state holds that sample's values, whatever the times around it.
            for (long double t : {0.0L, 1.0L, -1.0L, 1e30L, specials[0], specials[1]}) {
                TLapDtState st;
                CalcLapDtState(run, t, st);
                const int k = FirstSampleNotBefore(run, t);
                EXPECT_EQ(k, FirstSampleNotBeforeByScan(run, t));
                const TLapDtSample* decider = nullptr;
                // After the last time, or when no sample is found, the last sample decides; at
                // index 0 or at an exact sample time, sample k decides. Times between samples are
                // interpolated and skipped here.
                if (t > run.Samples.back().ElapsedSec || k == run.Count)
                    decider = &run.Samples.back();
                else if (k == 0 || t == run.Samples[k].ElapsedSec)
                    decider = &run.Samples[k];
                if (decider == nullptr) continue;
                ++decided;
                EXPECT_TRUE(SameValue(st.Lat, decider->Lat) && SameValue(st.Lon, decider->Lon) &&
                            SameValue(st.Speed, decider->Speed) &&
                            SameValue(st.Heading, decider->Heading))
                    << "time " << static_cast<double>(t);
            }
        }
    }
    // With 24 files, three editions and six times there are 432 lookups; requiring more than 72
    // decided ones keeps the value checks from passing by skipping every case.
    EXPECT_GT(decided, 24 * 3);
}
