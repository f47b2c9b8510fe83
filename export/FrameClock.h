#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Frames per second as a fraction Num / Den (30000/1001 for NTSC video).
struct TFrameRate {
    int Num = 1000;
    int Den = 66;
    friend bool operator==(const TFrameRate&, const TFrameRate&) = default;
};

// The AVI export's own pace: 66 ms a frame. It is also every export's default.
inline constexpr TFrameRate Rate66ms{1000, 66};

inline constexpr int MinFramesPerSecond = 1;
inline constexpr int MaxFramesPerSecond = 240;

// "25", "30000/1001", "29.97" (the usual NTSC decimals 23.976, 29.97, 47.952, 59.94 and 119.88
// name their exact x000/1001 rates; other decimals are taken as written). Nothing for text that is
// no rate, or one outside 1..240 frames per second.
std::optional<TFrameRate> ParseFrameRate(const std::string& text);
// "30000/1001", "25", "1000/66".
std::string FrameRateText(TFrameRate rate);

// The times at which an export makes its frames. The run time between two frames is the playback
// factor over the frame rate; frames fall at 0, step, 2 step ... below endTime and once at exactly
// endTime.
//  - At 66 ms the step is added up frame by frame in extended precision, as the AVI export always
//    has, so its frames stay what they were.
//  - At any other rate frame k is at k x step, computed afresh, so that a long export keeps in step
//    with a camera's frames at that rate instead of drifting by the rounding of each addition.
class TFrameClock {
  public:
    TFrameClock(long double endTime, long double playSpeed, TFrameRate rate = Rate66ms);

    // The time of frame k + 1, given that frame k was at t (clamped to the end time).
    long double After(long double t, std::int64_t k) const;
    long double EndTime() const { return endTime_; }
    std::vector<long double> Times() const;
    std::int64_t FrameCount() const;

  private:
    long double endTime_;
    long double playSpeed_;
    TFrameRate rate_;
};
