#include "rundata/Motion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "rundata/FastPaths.h"

namespace {

constexpr long double FullTurn = 360.0L;
constexpr long double HalfTurn = 180.0L;
constexpr long double QuarterTurn = 90.0L;
constexpr long double DegPerRad = 180.0L / Pi;

constexpr long double MsPerDay = 86400000.0L;
constexpr std::int64_t MsPerHour = 3600000;
constexpr std::int64_t MsPerMinute = 60000;
constexpr std::int64_t MsPerSecond = 1000;

// One pass over a column reached through `column(i)`.
template <typename Column>
void DerivePass(const std::vector<TLapDtSample>& samples, Column column,
                TZeroDisplacementRule rule) {
    THeadingDeriver deriver(rule);
    const int n = static_cast<int>(samples.size());
    for (int i = 1; i < n; ++i)
        deriver.Step(i, i == n - 1, samples[i - 1], samples[i], column(i - 1), column(i));
}

// The x87 instructions below are used only where long double is the x87 format.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define K2A_X87_MATH 1
static_assert(std::numeric_limits<long double>::digits == 64, "long double is not x87 extended");
#endif

// cos of a latitude in radians. The x87 FCOS instruction is four times faster than the library's
// cosl and agrees with it to the last bit, or one unit of it, up to 85 degrees of latitude (nearer
// the poles its argument reduction loses bits, and past 2^63 it does not reduce at all): there and
// on other hosts the library computes it.
long double CosOfLatitude(long double radians) {
#ifdef K2A_X87_MATH
    constexpr long double FcosLimit = 85 * Pi / HalfTurn;
    if (PathChoice() != TPathChoice::Plain && std::fabs(radians) <= FcosLimit) {
        long double c;
        asm("fcos" : "=t"(c) : "0"(radians));
        return c;
    }
#endif
    return std::cos(radians);
}

// atan2(y, x) in extended precision. On x87 hosts the library's atan2l is the FPATAN instruction
// behind a wrapper; the instruction alone gives the very same value without the call.
long double Atan2(long double y, long double x) {
#ifdef K2A_X87_MATH
    if (PathChoice() != TPathChoice::Plain) {
        long double a;
        asm("fpatan" : "=t"(a) : "0"(x), "u"(y) : "st(1)");
        return a;
    }
#endif
    return std::atan2(y, x);
}

}  // namespace

long double SeamMean(long double prev, long double h) {
    long double m = (prev + h) / 2;
    if ((prev > h && prev > h + HalfTurn) || (prev < h && h > prev + HalfTurn))
        m = (prev + h + FullTurn) / 2;
    if (m > FullTurn) m -= FullTurn;  // exactly 360 stays 360
    return m;
}

bool StepHeading(const TLapDtSample& from, const TLapDtSample& to, long double& heading) {
    const long double x = (to.Lon - from.Lon) * CosOfLatitude(to.Lat * Pi / HalfTurn);
    const long double y = to.Lat - from.Lat;
    const long double r2 = x * x + y * y;
    if (!(r2 > 0)) return false;
    // The angle of the step from east, 0 to 180 degrees: arccos(x / sqrt(x^2 + y^2)) is
    // atan2(|y|, x), which needs neither the division nor the root and is exact where arccos is
    // ill-conditioned (near 0 and 180). Where the squares overflow, the ratio form gives the
    // result it always gave for such values.
    long double theta = 0;
    if (std::isfinite(r2)) {
        theta = Atan2(std::fabs(y), x) * DegPerRad;
    } else {
        // Rounding can push the ratio a hair beyond 1, where arccos has no value.
        const long double ratio = std::clamp(x / std::sqrt(r2), -1.0L, 1.0L);
        theta = std::acos(ratio) * DegPerRad;
    }
    if (y < 0) theta = FullTurn - theta;
    long double h = FullTurn - (theta + QuarterTurn);
    if (h < 0) h += FullTurn;
    heading = h;
    return true;
}

void ComputeHeadingSteps(const std::vector<TLapDtSample>& samples, std::size_t first,
                         std::size_t last, THeadingStep* steps) {
    for (std::size_t i = std::max<std::size_t>(first, 1); i < last; ++i) {
        if (!(samples[i].Speed > DeriveMinSpeed)) continue;
        THeadingStep& step = steps[i];
        step.Moved = StepHeading(samples[i - 1], samples[i], step.Heading);
    }
}

void THeadingDeriver::Step(int i, bool last, const TLapDtSample& before, const TLapDtSample& at,
                           long double& headingBefore, long double& headingAt) {
    if (i == 0 || !(at.Speed > DeriveMinSpeed)) return;
    THeadingStep step{0, false};
    step.Moved = StepHeading(before, at, step.Heading);
    Apply(i, last, at, step, headingBefore, headingAt);
}

void THeadingDeriver::Apply(int i, bool last, const TLapDtSample& at, const THeadingStep& step,
                            long double& headingBefore, long double& headingAt) {
    if (i == 0 || !(at.Speed > DeriveMinSpeed)) return;
    long double h = step.Heading;
    if (!step.Moved) {
        h = prev_;
        if (rule_ == TZeroDisplacementRule::UseRecorded) {
            h = headingAt;  // still the recorded heading: no earlier step writes entry i
            prev_ = h;
        }
    }
    if (i == 1) prev_ = h;
    headingBefore = SeamMean(prev_, h);
    if (last) headingAt = h;
    prev_ = h;
}

void DeriveHeading(std::vector<TLapDtSample>& samples, TZeroDisplacementRule rule) {
    DerivePass(
        samples, [&](int i) -> long double& { return samples[i].Heading; }, rule);
}

void DeriveHeading(const std::vector<TLapDtSample>& samples, std::vector<TLapDtMotion>& motion,
                   TZeroDisplacementRule rule) {
    motion.resize(samples.size());
    DerivePass(
        samples, [&](int i) -> long double& { return motion[i].TrackHeading; }, rule);
}

long double HeadingDeviation(long double recorded, long double derived, long double speed) {
    long double c = recorded - derived;
    if (!(speed > DeviationMinSpeed)) c = 0;
    if (c > HalfTurn)
        c -= FullTurn;
    else if (c < -HalfTurn)
        c += FullTurn;
    return c;
}

void AnalyseMotion(TLapDtRec& run, TTrackHeadings track, const THeadingStep* steps) {
    const std::vector<TLapDtSample>& s = run.Samples;
    const int n = static_cast<int>(s.size());
    run.Motion.clear();
    run.Motion.reserve(s.size());
    int turning = 0;  // consecutive qualifying inner samples
    // Deviation and turn rule of sample k, once its track heading is final.
    const auto settle = [&](int k) {
        const long double c =
            HeadingDeviation(s[k].Heading, run.Motion[k].TrackHeading, s[k].Speed);
        run.Motion[k].HeadingDiff = c;
        if (k == 0 || k == n - 1) return;  // the end samples neither count nor break a turn
        if (std::fabs(c) > TurnMinDeviation && s[k].Speed > TurnMinSpeed) {
            if (++turning >= TurnMinSamples) run.TurnFlag = 1;
        } else {
            turning = 0;
        }
    };
    // One pass: entry k starts as the recorded heading, and only step k + 1 (or step k for the
    // last sample) writes it, so sample k settles right behind the derivation.
    THeadingDeriver deriver(TZeroDisplacementRule::RepeatPrevious);
    const bool derive = track == TTrackHeadings::Derive;
    for (int k = 0; k < n; ++k) {
        run.Motion.push_back({s[k].Heading, 0});
        if (k == 0) continue;
        if (derive && steps)
            deriver.Apply(k, k == n - 1, s[k], steps[k], run.Motion[k - 1].TrackHeading,
                          run.Motion[k].TrackHeading);
        else if (derive)
            deriver.Step(k, k == n - 1, s[k - 1], s[k], run.Motion[k - 1].TrackHeading,
                         run.Motion[k].TrackHeading);
        settle(k - 1);
    }
    if (n > 0) settle(n - 1);
}

long double DurationSeconds(double durationDays) {
    // A date-time's time of day is read from the magnitude of its fraction, whole days aside.
    const long double ms = std::round(std::fabs(static_cast<long double>(durationDays)) * MsPerDay);
    if (!std::isfinite(ms)) return 0;
    const auto ofDay = static_cast<std::int64_t>(std::fmod(ms, MsPerDay));  // below 86,400,000
    const std::int64_t hours = ofDay / MsPerHour;
    const std::int64_t minutes = ofDay % MsPerHour / MsPerMinute;
    const std::int64_t seconds = ofDay % MsPerMinute / MsPerSecond;
    const std::int64_t millis = ofDay % MsPerSecond;
    return static_cast<long double>(hours * 3600 + minutes * 60 + seconds) +
           static_cast<long double>(millis) / MsPerSecond;
}

void AssignSlotRun(TModel& model, int slot, int runIndex) {
    if (slot < 0 || slot >= model.MaxSlots || runIndex < 0 ||
        runIndex >= static_cast<int>(model.LapDtRecs.size()))
        return;
    model.Slots[slot].Active = true;
    model.Slots[slot].LapIndex = runIndex;
    const TLapDtRec& run = model.LapDtRecs[runIndex];
    if (run.MinSpeed < model.SpeedMin) model.SpeedMin = run.MinSpeed;
    if (run.MaxSpeed > model.SpeedMax) model.SpeedMax = run.MaxSpeed;
    const long double d = DurationSeconds(run.Duration);
    if (d > model.EndTime) model.EndTime = d;
}
