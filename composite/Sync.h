#pragma once

#include <cstdint>
#include <optional>

// Synchronisation of the runs with a camera video. `sync` is the camera time (seconds into the
// camera video) at which the runs' time 0 happens; it may be negative (the runs began before the
// camera was started).

// The run time shown over the camera picture at `cameraTime`, at playback x1: cameraTime - sync,
// held at 0 before the runs start and at endTime after they end.
long double RunTimeAt(double cameraTime, double sync, long double endTime);

// Seconds of camera video kept before and after the runs when the output spans the runs.
inline constexpr double SpanMargin = 3.0;

enum class TSpanMode { Runs, Video };

// A stretch of camera time, from Start (included) to End (excluded).
struct TCameraSpan {
    double Start = 0;
    double End = 0;
};

// True when some moment of the runs (0..endTime after sync) falls inside the camera video.
bool RunsMeetVideo(double sync, long double endTime, double videoDuration);

// The camera time the output keeps: the whole video, or the runs with SpanMargin before and
// after, within the video. Nothing when the runs lie entirely outside the video or a value is not
// a number.
std::optional<TCameraSpan> CompositeSpan(TSpanMode mode, double sync, long double endTime,
                                         double videoDuration);

// The sync that two clocks imply: the runs' time 0 in UTC and the camera file's creation time as
// written (ms since 1970), the camera clock being `cameraZoneMinutes` ahead of UTC (cameras often
// write their local time as if it were UTC; 0 when the camera writes real UTC).
double SyncFromClocks(std::int64_t runStartUtcMs, std::int64_t cameraCreationMs,
                      int cameraZoneMinutes);
