#pragma once

#include <QElapsedTimer>
#include <cstdint>

// Playback in the window: the run time follows a wall clock times the playback factor, from the
// moment play was pressed, up to EndTime. Frames are drawn when the screen can take one (up to 60
// a second); when drawing falls behind, frames are skipped and the time never slows down.

// Nanoseconds of a monotonic clock; the window's is the steady clock, a test's its own.
class TPlaybackClock {
  public:
    virtual ~TPlaybackClock() = default;
    virtual std::int64_t NowNs() const = 0;
};

class TSteadyPlaybackClock : public TPlaybackClock {
  public:
    TSteadyPlaybackClock() { timer_.start(); }
    std::int64_t NowNs() const override { return timer_.nsecsElapsed(); }

  private:
    QElapsedTimer timer_;
};

// Wall time between two frames at 60 frames a second.
inline constexpr std::int64_t PlaybackFrameNs = 1'000'000'000 / 60;

class TPlayback {
  public:
    // Plays from run time `from` at `factor` times the wall clock, up to `endTime`.
    void Play(long double from, long double factor, long double endTime, std::int64_t nowNs);
    void Pause() { playing_ = false; }
    bool Playing() const { return playing_; }
    long double Factor() const { return factor_; }
    // The run time at `nowNs`: where play started plus the wall time since, times the factor;
    // never beyond the end time.
    long double TimeAt(std::int64_t nowNs) const;
    // Counts a frame drawn at `nowNs`, and the frames of a 60 Hz screen skipped since the last.
    void FrameDrawn(std::int64_t nowNs);
    std::int64_t FramesDrawn() const { return drawn_; }
    std::int64_t FramesSkipped() const { return skipped_; }

  private:
    bool playing_ = false;
    long double from_ = 0, factor_ = 1, endTime_ = 0;
    std::int64_t startNs_ = 0;
    std::int64_t lastTick_ = -1;  // the 60 Hz tick of the last frame drawn
    std::int64_t drawn_ = 0, skipped_ = 0;
};

// The time one export frame (0.066 s x the factor) before (direction -1) or after (+1) `time`,
// within 0 .. endTime.
long double StepOneFrame(long double time, int direction, long double factor, long double endTime);

// The time slider works in milliseconds, coarser when the end time would not fit its range.
struct TTimeSliderScale {
    explicit TTimeSliderScale(long double endTime);
    int Maximum() const { return maximum_; }
    int Position(long double time) const;
    long double Time(int position) const;

  private:
    long double endTime_ = 0;
    long double stepsPerSecond_ = 1000;
    int maximum_ = 0;
};
