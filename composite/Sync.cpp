/*
 * Maps between camera time and run time for one camera, given the sync offset, and derives the
 * stretch of camera video worth keeping; CompositeSpan relies on RunsMeetVideo to reject
 * non-finite or disjoint inputs first.
 */
#include "composite/Sync.h"

#include <algorithm>
#include <cmath>

long double RunTimeAt(double cameraTime, double sync, long double endTime) {
    const long double t = static_cast<long double>(cameraTime) - sync;
    if (!(t > 0)) return 0;  // also when not a number
    return std::min(t, endTime);
}

bool RunsMeetVideo(double sync, long double endTime, double videoDuration) {
    if (!std::isfinite(sync) || !std::isfinite(static_cast<double>(endTime)) ||
        !std::isfinite(videoDuration))
        return false;
    // Camera time at which the runs end; a negative endTime counts as 0, so the runs still occupy
    // the single instant at sync.
    const long double runsEnd = static_cast<long double>(sync) + std::max(0.0L, endTime);
    return runsEnd >= 0 && sync <= videoDuration;
}

std::optional<TCameraSpan> CompositeSpan(TSpanMode mode, double sync, long double endTime,
                                         double videoDuration) {
    if (!RunsMeetVideo(sync, endTime, videoDuration) || videoDuration <= 0) return std::nullopt;
    if (mode == TSpanMode::Video) return TCameraSpan{0, videoDuration};
    // Example: sync 10, endTime 60, video 100 gives 7 to 73, each bound clamped to the video.
    const double start = std::max(0.0, sync - SpanMargin);
    const double end =
        std::min(videoDuration, static_cast<double>(sync + std::max(0.0L, endTime)) + SpanMargin);
    if (!(end > start)) return std::nullopt;
    return TCameraSpan{start, end};
}

double SyncFromClocks(std::int64_t runStartUtcMs, std::int64_t cameraCreationMs,
                      int cameraZoneMinutes) {
    // Example: a camera 60 minutes ahead of UTC has 3,600,000 ms taken off its creation time.
    const std::int64_t cameraStartUtcMs =
        cameraCreationMs - static_cast<std::int64_t>(cameraZoneMinutes) * 60'000;
    return static_cast<double>(runStartUtcMs - cameraStartUtcMs) / 1000.0;
}
