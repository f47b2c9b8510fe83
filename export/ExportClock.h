#pragma once

#include <QThread>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "export/FrameClock.h"
#include "rundata/Model.h"

// Run time between two frames at speed factor 1, in seconds.
inline constexpr long double FrameTimeStep = 0.066L;

// The export clock. It only advances CurTime: every frame is made on the main thread through
// Synchronize, which blocks until the frame is done. Frames are made at 0, s, 2s, ... (s = 0.066 x
// PlaySpeed, added up in extended precision) below EndTime and once at exactly EndTime.
class TExportClock : public QThread {
    Q_OBJECT
  public:
    // `makeFrame` runs on the thread that owns `mainThreadObject`; it returns false with a message
    // when the frame could not be made or written, which ends the run.
    // `rate`: the frames' pace (TFrameClock); the AVI export keeps its 66 ms.
    TExportClock(TModel& model, std::function<bool(std::string& error)> makeFrame,
                 QObject* mainThreadObject, TFrameRate rate = Rate66ms);
    ~TExportClock() override;

    // Ends the run after the frame being made (closing the window during an export).
    void RequestStop() { stop_ = true; }
    // The error that ended the run early, if any.
    const std::string& Error() const { return error_; }

  protected:
    void run() override;

  private:
    bool Synchronize();

    TModel& model_;
    std::function<bool(std::string&)> makeFrame_;
    QObject* mainThreadObject_;
    TFrameRate rate_;
    std::atomic<bool> stop_{false};
    std::string error_;  // written by the clock before it ends, read after it has finished
};

// The time of the frame after the one at `t`: t + 0.066 x playSpeed, clamped to endTime.
long double NextFrameTime(long double t, long double endTime, long double playSpeed);

// Every frame time of a run, as the clock steps through them.
std::vector<long double> ClockFrameTimes(long double endTime, long double playSpeed);
