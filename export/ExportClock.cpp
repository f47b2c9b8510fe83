/*
 * Drives an export: a thread sets the model's CurTime frame by frame and has each frame made on
 * the main thread, while the free functions list the times such a stepping visits.
 */
#include "export/ExportClock.h"

#include <QMetaObject>

TExportClock::TExportClock(TModel& model, std::function<bool(std::string&)> makeFrame,
                           QObject* mainThreadObject, TFrameRate rate)
    : model_(model),
      makeFrame_(std::move(makeFrame)),
      mainThreadObject_(mainThreadObject),
      rate_(rate) {}

TExportClock::~TExportClock() {
    RequestStop();
    wait();
}

bool TExportClock::Synchronize() {
    bool ok = true;
    // Blocks the clock thread until makeFrame_ has returned on the owner's thread, so error_ is
    // set before the loop goes on.
    QMetaObject::invokeMethod(
        mainThreadObject_, [&] { ok = makeFrame_(error_); }, Qt::BlockingQueuedConnection);
    return ok;
}

void TExportClock::run() {
    const long double endTime = model_.EndTime;
    const TFrameClock clock(endTime, model_.PlaySpeed, rate_);
    long double t = 0;
    model_.CurTime.Store(t);
    for (std::int64_t k = 0; t <= endTime; ++k) {
        if (!Synchronize()) break;
        if (t == endTime || stop_) break;
        t = clock.After(t, k);
        model_.CurTime.Store(t);
        msleep(1);
    }
}

long double NextFrameTime(long double t, long double endTime, long double playSpeed) {
    t = t + FrameTimeStep * playSpeed;
    return t > endTime ? endTime : t;
}

std::vector<long double> ClockFrameTimes(long double endTime, long double playSpeed) {
    std::vector<long double> times;
    // EndTime 0.2 at speed 1 gives 0, 0.066, 0.132, 0.198 and the clamped 0.2; a negative EndTime
    // gives no times.
    for (long double t = 0; t <= endTime; t = NextFrameTime(t, endTime, playSpeed)) {
        times.push_back(t);
        if (t == endTime) break;
    }
    return times;
}
