#pragma once

#include <QObject>
#include <memory>

#include "app/Playback.h"

class QAction;
class QLabel;
class QSlider;
class QTimer;
class QToolButton;
class TFormMain;

// Playback in the window and the gaps to slot 0: the status bar's play button, time slider and
// time, and their actions in the "表示" menu.
class TPlaybackController : public QObject {
    Q_OBJECT
  public:
    explicit TPlaybackController(TFormMain& form);

    QToolButton* ButtonPlay = nullptr;
    QSlider* SliderTime = nullptr;
    QLabel* LabelTime = nullptr;
    QAction* ActionPlay = nullptr;         // Space
    QAction* ActionStepBack = nullptr;     // Left
    QAction* ActionStepForward = nullptr;  // Right
    QAction* ActionToStart = nullptr;      // Home
    QAction* ActionToEnd = nullptr;        // End
    QAction* ActionLapDelta = nullptr;     // "区間差を表示", kept in the user's settings
    void PlayPauseClick();
    void StepFrameClick(int direction);
    void ToStartClick();
    void ToEndClick();
    void SliderTimeChange(int position);
    void LapDeltaClick(bool shown);
    // One frame of the playback at the clock's time; the playback timer calls it.
    void PlaybackTick();
    // Another speed button while playing: the time goes on from here at the new factor.
    void PlaybackFactorChanged();
    bool Playing() const { return playback_.Playing(); }
    void StopPlayback();
    const TPlayback& Playback() const { return playback_; }
    // The clock the playback follows (tests give their own).
    void SetPlaybackClock(std::shared_ptr<TPlaybackClock> clock);
    // Locked while an export runs.
    void SetPlaybackLocked(bool locked);
    // The slider and the time in the status bar, from CurTime and EndTime.
    void ShowPlaybackTime();
    // Moves the time there as the time slider does, playing on from there when playing.
    void SeekTo(long double time);

  private:
    // CurTime moved to `time` as a click leaves it: every state at the time, view centred.
    void ShowMoment(long double time);

    TFormMain& form_;
    TPlayback playback_;
    std::shared_ptr<TPlaybackClock> playbackClock_;
    QTimer* playbackTimer_ = nullptr;
};
