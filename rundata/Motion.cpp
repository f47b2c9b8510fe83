#include "rundata/Motion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

}  // namespace

long double SeamMean(long double prev, long double h) {
    long double m = (prev + h) / 2;
    if ((prev > h && prev > h + HalfTurn) || (prev < h && h > prev + HalfTurn))
        m = (prev + h + FullTurn) / 2;
    if (m > FullTurn) m -= FullTurn;  // exactly 360 stays 360
    return m;
}

bool StepHeading(const TLapDtSample& from, const TLapDtSample& to, long double& heading) {
    const long double x = (to.Lon - from.Lon) * std::cos(to.Lat * Pi / HalfTurn);
    const long double y = to.Lat - from.Lat;
    const long double r2 = x * x + y * y;
    if (!(r2 > 0)) return false;
    // Rounding can push the ratio a hair beyond 1, where arccos has no value.
    const long double ratio = std::clamp(x / std::sqrt(r2), -1.0L, 1.0L);
    long double theta = std::acos(ratio) * DegPerRad;
    if (y < 0) theta = FullTurn - theta;
    long double h = FullTurn - (theta + QuarterTurn);
    if (h < 0) h += FullTurn;
    heading = h;
    return true;
}

void THeadingDeriver::Step(int i, bool last, const TLapDtSample& before, const TLapDtSample& at,
                           long double& headingBefore, long double& headingAt) {
    if (i == 0 || !(at.Speed > DeriveMinSpeed)) return;
    long double h = prev_;
    if (!StepHeading(before, at, h) && rule_ == TZeroDisplacementRule::UseRecorded) {
        h = headingAt;  // still the recorded heading: no earlier step writes entry i
        prev_ = h;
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

void AnalyseMotion(TLapDtRec& run, TTrackHeadings track) {
    const std::vector<TLapDtSample>& s = run.Samples;
    const int n = static_cast<int>(s.size());
    run.Motion.assign(s.size(), TLapDtMotion{});
    for (int k = 0; k < n; ++k) run.Motion[k].TrackHeading = s[k].Heading;
    if (track == TTrackHeadings::Derive)
        DeriveHeading(s, run.Motion, TZeroDisplacementRule::RepeatPrevious);

    int turning = 0;  // consecutive qualifying inner samples
    for (int k = 0; k < n; ++k) {
        const long double c =
            HeadingDeviation(s[k].Heading, run.Motion[k].TrackHeading, s[k].Speed);
        run.Motion[k].HeadingDiff = c;
        if (k == 0 || k == n - 1) continue;  // the end samples neither count nor break a turn
        if (std::fabs(c) > TurnMinDeviation && s[k].Speed > TurnMinSpeed) {
            if (++turning >= TurnMinSamples) run.TurnFlag = 1;
        } else {
            turning = 0;
        }
    }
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
