/*
 * Checks the heading and motion helpers against hand-worked values. The helpers covered are the
 * seam mean of two headings, the heading of one step between samples, the plain and x87 step
 * paths, the derivation pass under both zero-displacement rules, the once-folded deviation between
 * recorded and derived headings, and the turn flag. It also checks the conversion of a duration in
 * days to seconds of the day and the way slot assignment widens the model's speed and time bounds.
 * Runs are built with the shared Sample, Path and EastRun helpers, so every expected heading can
 * be traced by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "rundata/FastPaths.h"
#include "rundata/Motion.h"
#include "rundata/RunTestData.h"

using namespace rundatatest;

namespace {
// Used only where derived headings are compared with hand values through AngleApart.
constexpr long double Tol = 1e-6L;  // degrees: derived headings go through arccos
// The thresholds these tests pin down are 7 km/h for a nonzero deviation and 15 km/h for the turn
// rule, so 20 clears both.
constexpr long double Fast = 20;    // km/h: above every speed threshold
}  // namespace

// The cases fix the rule: headings more than 180 apart get 360 added before halving, a result
// above 360 loses 360, and exactly 360 is kept. For example, 360 and 0 give (360 + 0 + 360) / 2 =
// 360, while 0 and 180 give the plain mean 90.
TEST(Motion, SeamMeanAcrossZero) {
    struct Case {
        long double p, h, mean;
    };
    const Case cases[] = {
        {350, 10, 360},                    // (350 + 10 + 360) / 2, and 360 stays
        {10, 350, 360},  {300, 100, 20},   // 380 becomes 20
        {100, 300, 20},  {100, 280, 190},  // exactly 180 apart: plain mean
        {280, 100, 190}, {180, 180, 180}, {0, 0, 0},     {0, 180, 90},
        {90, 100, 95},   {359, 1, 360},   {1, 359, 360}, {360, 0, 360},
    };
    for (const Case& c : cases) EXPECT_EQ(SeamMean(c.p, c.h), c.mean) << c.p << " " << c.h;
}

// The expected values put a step towards higher latitude at 180 and one towards higher longitude
// at 270, so the heading measured here is 180 degrees off the compass direction of travel.
TEST(Motion, StepHeadingCompassPoints) {
    struct Case {
        long double dLat, dLon, lat, heading;
    };
    const Case cases[] = {
        {1, 0, 0, 180},
        {0, 1, 0, 270},
        {-1, 0, 0, 0},
        {0, -1, 0, 90},
        {1, 1, 0, 225},
        {-1, -1, 0, 45},
        // At 60 degrees a degree of longitude is half as long: two east and one north is NE.
        {1, 2, 60, 225},
    };
    for (const Case& c : cases) {
        // Sample a sits dLat steps below b's latitude and b sits dLon steps east of longitude 10,
        // so the step from a to b has exactly the chosen components.
        const TLapDtSample a = Sample(0, c.lat - c.dLat * Step, 10, Fast);
        const TLapDtSample b = Sample(1, c.lat, 10 + c.dLon * Step, Fast);
        long double h = -1;
        ASSERT_TRUE(StepHeading(a, b, h));
        // AngleApart is used rather than equality, with slack for the trigonometry, because the
        // expected values are exact compass points.
        EXPECT_NEAR(static_cast<double>(AngleApart(h, c.heading)), 0, 1e-6) << c.dLat << c.dLon;
        // Whatever the direction, the result must land in the half-open range from 0 to 360.
        EXPECT_GE(h, 0);
        EXPECT_LT(h, 360);
    }
    // Preset to 42 so the next check proves that a step with no displacement returns false and
    // leaves the output untouched.
    long double h = 42;
    EXPECT_FALSE(StepHeading(Sample(0, 1, 2, Fast), Sample(1, 1, 2, Fast), h));
    EXPECT_EQ(h, 42);
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    // A NaN latitude also counts as no step.
    EXPECT_FALSE(StepHeading(Sample(0, nan, 2, Fast), Sample(1, 1, 2, Fast), h));
}

// Each case: a run, the rule, and the headings the pass must leave (NaN: recorded value kept).
// The x87 steps give the library's headings: FPATAN is atan2l itself, FCOS agrees with cosl to the
// last bit or one unit of it (up to 85 degrees; beyond, the library is used either way).
TEST(Motion, X87StepsAgreeWithThePlainOnes) {
    // The fixed seed keeps the 20000 random steps the same on every run; latitudes stop short of
    // the poles and steps stay within 2e-4 degrees.
    std::mt19937_64 rng(13);
    std::uniform_real_distribution<double> lat(-89.9, 89.9), lon(-180, 180), step(-2e-4, 2e-4);
    int compared = 0;
    for (int i = 0; i < 20000; ++i) {
        const long double la = lat(rng), lo = lon(rng);
        const TLapDtSample a = Sample(0, la, lo, Fast);
        const TLapDtSample b = Sample(1, la + step(rng), lo + step(rng), Fast);
        long double plain = -1, fast = -1;
        bool plainMoved = false, fastMoved = false;
        {
            // Each guard lives only inside its braces, so the two calls run under different path
            // choices and the choice is restored before the next iteration.
            const TForcePaths force(TPathChoice::Plain);
            plainMoved = StepHeading(a, b, plain);
        }
        {
            const TForcePaths force(TPathChoice::Fast);
            fastMoved = StepHeading(a, b, fast);
        }
        // Both paths must agree on whether the step moved before their headings are compared at
        // all.
        ASSERT_EQ(plainMoved, fastMoved) << i;
        if (!plainMoved) continue;
        ++compared;
        ASSERT_NEAR(static_cast<double>(AngleApart(plain, fast)), 0, 1e-12) << i;
    }
    // Most random steps move, so this guards against a loop that compares nothing because every
    // step was skipped.
    EXPECT_GT(compared, 19000);
}

TEST(Motion, DeriveHeadingCases) {
    // NaN in an expected list means the sample must keep the heading recorded in the run.
    const long double keep = std::numeric_limits<long double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<TLapDtSample> run;
        TZeroDisplacementRule rule;
        std::vector<long double> expected;
    };
    // Changes only the speed of sample i, so the slow-sample cases differ from their base run in
    // one field.
    auto slowAt = [](std::vector<TLapDtSample> run, int i, long double v) {
        run[i].Speed = v;
        return run;
    };
    // Shifts sample i and every later sample back by sample i's own step, so sample i lands on its
    // predecessor while the later steps keep their directions.
    auto stayAt = [](std::vector<TLapDtSample> run, int i) {  // sample i at i-1's position
        const long double dLat = run[i].Lat - run[i - 1].Lat, dLon = run[i].Lon - run[i - 1].Lon;
        for (std::size_t k = i; k < run.size(); ++k) run[k].Lat -= dLat, run[k].Lon -= dLon;
        return run;
    };
    const auto rp = TZeroDisplacementRule::RepeatPrevious;
    const auto ur = TZeroDisplacementRule::UseRecorded;
    // Path yields one sample more than the headings it is given, as the size check below requires.
    // In the mixed cases, 190 is the mean of the repeated 200 and the next step's 180, and 111 is
    // the mean of the recorded 42 and 180.
    const Case cases[] = {
        {"one sample", Path({}, Fast, 77), rp, {keep}},
        {"10 m north", Path({180}, Fast, 77), rp, {180, 180}},
        {"slow second sample derives nothing",
         slowAt(Path({180}, Fast, 77), 1, 1.5L),
         rp,
         {keep, keep}},
        {"seam 350 then 10", Path({350, 10}, Fast), rp, {350, 360, 10}},
        {"seam 300 then 100", Path({300, 100}, Fast), rp, {300, 20, 100}},
        // Sample 2 slow: sample 1 keeps its heading, sample 2 gets the mean of steps 1 and 3.
        {"slow inner sample",
         slowAt(Path({200, 210, 240, 250}, Fast, 77), 2, 1.0L),
         rp,
         {200, keep, 220, 245, 250}},
        // Sample 1 at rest: the first passing step is averaged with 0.
        {"second sample at rest",
         slowAt(Path({180, 180, 180}, Fast, 77), 1, 0),
         rp,
         {keep, 90, 180, 180}},
        {"equal positions repeat the previous heading",
         stayAt(Path({200, 200, 180}, Fast, 77), 2),
         rp,
         {200, 200, 190, 180}},
        {"equal positions use the recorded heading",
         stayAt(Path({200, 200, 180}, Fast, 42), 2),
         ur,
         {200, 42, 111, 180}},
        {"equal positions last", stayAt(Path({200, 200}, Fast, 42), 2), ur, {200, 42, 42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.run.size(), c.expected.size());
        // One overload rewrites the headings of a copy of the samples; the other leaves the run
        // alone and writes into a separate motion column. Both must give the same headings.
        std::vector<TLapDtSample> own = c.run;
        DeriveHeading(own, c.rule);
        std::vector<TLapDtMotion> motion(c.run.size());
        // Seeding the column with the recorded headings makes entries the pass keeps compare equal
        // to the samples' kept headings.
        for (std::size_t i = 0; i < c.run.size(); ++i) motion[i].TrackHeading = c.run[i].Heading;
        DeriveHeading(c.run, motion, c.rule);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const long double want = std::isnan(c.expected[i]) ? c.run[i].Heading : c.expected[i];
            EXPECT_NEAR(static_cast<double>(AngleApart(own[i].Heading, want)), 0, Tol) << i;
            EXPECT_EQ(motion[i].TrackHeading, own[i].Heading) << i;  // the column makes no odds
            EXPECT_EQ(own[i].Lat, c.run[i].Lat);                     // only headings are written
        }
    }
}

// The deviation is the recorded heading minus the derived one, folded once by 360 into the range
// from -180 to 180, and it is 0 unless the speed is above 7. For example, 5 - 355 = -350 becomes
// 10, 190 - 0 becomes -170, and both -180 and 180 stay as they are.
TEST(Motion, HeadingDeviationFoldsOnce) {
    struct Case {
        long double recorded, derived, speed, deviation;
    };
    const Case cases[] = {
        {5, 355, 20, 10},  // -350 becomes 10
        {355, 5, 20, -10},       {190, 0, 20, -170}, {0, 180, 20, -180},
        {180, 0, 20, 180},       {200, 10, 7, 0},  // not above 7 km/h
        {200, 10, 7.001L, -170}, {200, 10, 0, 0},    {30, 10, 8, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeadingDeviation(c.recorded, c.derived, c.speed), c.deviation)
            << c.recorded << " " << c.derived << " " << c.speed;
}

namespace {
// A run heading due east at latitude 0 (derived heading exactly 270 everywhere) with recorded
// headings 270 + deviation[k] and speeds speed[k].
TLapDtRec EastRun(const std::vector<long double>& deviation,
                  const std::vector<long double>& speed) {
    // Times step by 0.1 s, latitude stays 0 and longitude grows by Step, so every step points the
    // same way; the order flag is left at its default.
    TLapDtRec run;
    for (std::size_t k = 0; k < deviation.size(); ++k)
        run.Samples.push_back(Sample(k / 10.0L, 0, k * Step, speed[k], 270 + deviation[k]));
    run.Count = static_cast<std::int32_t>(run.Samples.size());
    return run;
}
}  // namespace

// The flag needs six consecutive inner samples whose deviation is above 10 in size and whose speed
// is above 15. A deviation of exactly 10, a speed of exactly 15, a speed of 7 (which zeroes the
// deviation) and -350 (which folds to 10) each break the count.
TEST(Motion, TurnRuleNeedsSixConsecutiveInnerSamples) {
    const long double t = 20, f = Fast;  // t: a turning deviation
    struct Case {
        const char* name;
        std::vector<long double> deviation, speed;
        std::uint8_t flag;
    };
    const Case cases[] = {
        {"five", {0, t, t, t, t, t, 0, 0}, {f, f, f, f, f, f, f, f}, 0},
        {"six", {0, t, t, t, t, t, t, 0}, {f, f, f, f, f, f, f, f}, 1},
        {"six turning left", {0, -t, -t, -t, -t, -t, -t, 0}, {f, f, f, f, f, f, f, f}, 1},
        {"deviation exactly 10 breaks",
         {0, t, t, t, 10, t, t, t, 0},
         {f, f, f, f, f, f, f, f, f},
         0},
        {"speed exactly 15 breaks", {0, t, t, t, t, t, t, 0}, {f, f, f, 15, f, f, f, f}, 0},
        {"speed 7 deviates by 0", {0, t, t, t, t, t, t, 0}, {f, f, f, f, f, f, 7, f}, 0},
        {"first sample does not count", {t, t, t, t, t, t, 0}, {f, f, f, f, f, f, f}, 0},
        {"last sample does not count", {0, t, t, t, t, t, t}, {f, f, f, f, f, f, f}, 0},
        {"break then six", {0, t, t, 0, t, t, t, t, t, t, 0}, {f, f, f, f, f, f, f, f, f, f, f}, 1},
        {"-350 folds to 10",
         {0, -350, -350, -350, -350, -350, -350, 0},
         {f, f, f, f, f, f, f, f},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLapDtRec run = EastRun(c.deviation, c.speed);
        // Fills the motion column and may set the turn flag, without touching the recorded
        // headings.
        AnalyseMotion(run);
        ASSERT_EQ(run.Motion.size(), run.Samples.size());
        EXPECT_EQ(run.TurnFlag, c.flag);
        for (std::size_t k = 0; k < run.Samples.size(); ++k) {
            // Every step of an east run derives 270, so the track heading is 270 at each sample.
            EXPECT_EQ(run.Motion[k].TrackHeading, 270) << k;
            EXPECT_EQ(run.Motion[k].HeadingDiff,
                      HeadingDeviation(run.Samples[k].Heading, 270, run.Samples[k].Speed))
                << k;
            EXPECT_EQ(run.Samples[k].Heading, 270 + c.deviation[k]) << "recorded stays";
        }
    }
}

TEST(Motion, AnalyseMotionOneSampleAndFlagNeverCleared) {
    // With one sample there is no step to derive from: the track heading stays the recorded 270 +
    // 33 = 303 and the deviation is 0.
    TLapDtRec one = EastRun({33}, {Fast});
    AnalyseMotion(one);
    ASSERT_EQ(one.Motion.size(), 1u);
    EXPECT_EQ(one.Motion[0].TrackHeading, 303);
    EXPECT_EQ(one.Motion[0].HeadingDiff, 0);
    EXPECT_EQ(one.TurnFlag, 0);

    // The flag is preset to 1 on a run with no deviation, so it survives only if the analysis
    // never clears it.
    TLapDtRec straight = EastRun({0, 0, 0}, {Fast, Fast, Fast});
    straight.TurnFlag = 1;
    AnalyseMotion(straight);
    EXPECT_EQ(straight.TurnFlag, 1);
}

// The cases show the conversion: days times 86400, rounded to whole milliseconds, whole days
// dropped, and the sign ignored. NaN and infinities give 0, and 86400 - 0.0004 s rounds to
// 86400.000, which wraps to 0.
TEST(Motion, DurationSecondsRoundsToMillisecondsAndDropsDays) {
    struct Case {
        double days;
        long double seconds;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {83.4567 / 86400, 83.457L},  // 1 min 23.4567 s
        {83.4564 / 86400, 83.456L},
        {0, 0},
        {90.0 / 86400, 90},
        {1 + 10.0 / 86400, 10},         // whole days dropped
        {(86400 - 0.0004) / 86400, 0},  // rounds up into the next day
        {3723.5 / 86400, 3723.5L},
        {-83.4567 / 86400, 83.457L},
        {nan, 0},
        {inf, 0},
        {-inf, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(static_cast<double>(DurationSeconds(c.days)), static_cast<double>(c.seconds),
                    1e-9)
            << c.days;
    // A huge duration still gives a time of day.
    const long double huge = DurationSeconds(1e300);
    EXPECT_GE(huge, 0);
    EXPECT_LT(huge, 86400);
}

// The first assignment takes run 0's bounds as they are; later ones only move them outwards. Run 1
// lowers the minimum to 10, run 2 raises the maximum to 140, and run 2's 60 s does not shrink the
// 120 s end time.
TEST(Motion, AssignSlotRunWidensBoundsStrictly) {
    TModel model(EditionHD2);
    auto run = [](long double minSpeed, long double maxSpeed, double seconds) {
        TLapDtRec r;
        r.MinSpeed = minSpeed;
        r.MaxSpeed = maxSpeed;
        r.Duration = seconds / 86400;
        return r;
    };
    model.LapDtRecs = {run(20, 100, 90), run(10, 80, 120), run(30, 140, 60)};
    model.LapDtCount = 3;
    AssignSlotRun(model, 0, 0);
    EXPECT_EQ(model.SpeedMin, 20);
    EXPECT_EQ(model.SpeedMax, 100);
    EXPECT_NEAR(static_cast<double>(model.EndTime), 90, 1e-9);
    AssignSlotRun(model, 1, 1);
    AssignSlotRun(model, 2, 2);
    EXPECT_EQ(model.SpeedMin, 10);
    EXPECT_EQ(model.SpeedMax, 140);
    EXPECT_NEAR(static_cast<double>(model.EndTime), 120, 1e-9);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(model.Slots[k].Active);
        EXPECT_EQ(model.Slots[k].LapIndex, k);
    }

    // Indexes out of range change nothing.
    const TModel before(EditionHD2);
    // The empty model has no runs, so even index 0 is out of range and every pair here must be
    // rejected.
    TModel empty(EditionHD2);
    const std::pair<int, int> outOfRange[] = {{-1, 0}, {6, 0}, {0, 3}, {0, -1}, {0, 0}};
    for (auto [slot, index] : outOfRange) {
        AssignSlotRun(empty, slot, index);
        EXPECT_FALSE(empty.Slots[0].Active);
        // The bound is compared with that of a freshly built model, since a rejected assignment
        // must leave the initial value in place.
        EXPECT_EQ(empty.SpeedMin, before.SpeedMin);
        EXPECT_EQ(empty.EndTime, 0);
    }
    // Five runs exist here, so only the edition's slot limit can reject slot 4.
    TModel four(EditionHD);
    four.LapDtRecs.resize(5);
    AssignSlotRun(four, 4, 4);  // beyond MaxSlots of this edition
    EXPECT_FALSE(four.Slots[4].Active);
}
