/*
 * Derives playback state only from the clock readings passed in. Play records the start, TimeAt
 * computes run time from the nanoseconds elapsed since then, and FrameDrawn counts drawn and
 * skipped 60 Hz ticks. TTimeSliderScale converts between run time and integer slider positions,
 * clamping both ways through Within.
 */
#include "app/Playback.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "export/ExportClock.h"  // FrameTimeStep

namespace {
constexpr long double NsPerSecond = 1e9L;

long double Within(long double t, long double endTime) {
    if (!(t > 0)) return 0;  // NaN too
    // A negative end time clamps everything to 0.
    return t > endTime ? std::max(endTime, 0.0L) : t;
}
}  // namespace

void TPlayback::Play(long double from, long double factor, long double endTime,
                     std::int64_t nowNs) {
    playing_ = true;
    from_ = from;
    factor_ = factor;
    endTime_ = endTime;
    startNs_ = nowNs;
    // -1 means no frame has been drawn yet, so the first FrameDrawn counts no skip.
    lastTick_ = -1;
}

long double TPlayback::TimeAt(std::int64_t nowNs) const {
    const long double wall = static_cast<long double>(nowNs - startNs_) / NsPerSecond;
    // A reading before the start gives a negative wall time. It is floored to 0, so the time never
    // falls before `from`.
    return Within(from_ + std::max(wall, 0.0L) * factor_, endTime_);
}

void TPlayback::FrameDrawn(std::int64_t nowNs) {
    const std::int64_t tick = std::max<std::int64_t>(nowNs - startNs_, 0) / PlaybackFrameNs;
    // Example: a frame at tick 3 and the next at tick 6 add 2 skipped frames, for ticks 4 and 5.
    if (lastTick_ >= 0 && tick > lastTick_ + 1) skipped_ += tick - lastTick_ - 1;
    lastTick_ = tick;
    ++drawn_;
}

long double StepOneFrame(long double time, int direction, long double factor, long double endTime) {
    return Within(time + direction * FrameTimeStep * factor, endTime);
}

TTimeSliderScale::TTimeSliderScale(long double endTime)
    : endTime_(std::isfinite(endTime) && endTime > 0 ? endTime : 0) {
    // Example: an end time of 3,000,000 s would need 3e9 steps, more than INT_MAX, so the scale
    // drops to about 715.8 steps a second.
    if (endTime_ * stepsPerSecond_ > INT_MAX) stepsPerSecond_ = INT_MAX / endTime_;
    maximum_ = Position(endTime_);
}

int TTimeSliderScale::Position(long double time) const {
    const long double steps = std::round(Within(time, endTime_) * stepsPerSecond_);
    return static_cast<int>(std::clamp(steps, 0.0L, static_cast<long double>(INT_MAX)));
}

long double TTimeSliderScale::Time(int position) const {
    if (position >= maximum_) return endTime_;  // the end itself, untouched by rounding
    return Within(position / stepsPerSecond_, endTime_);
}
