/*
 * Drives playback in the main window: it builds the status bar's play button, time slider and time
 * label and the 表示 menu's play, step and jump actions, and routes them all to one TPlayback paced
 * by a precise QTimer. Play starts TPlayback at CurTime against the shared clock. Each timer tick
 * asks TPlayback for the time at the clock's now, moves CurTime there through ShowMoment, and
 * stops at EndTime. Every move is refused while an export runs or with no runs loaded. When
 * playing, a jump to the start, a slider move or SeekTo restarts TPlayback from the new time,
 * while a frame step or a jump to the end pauses first.
 */
#include "app/MainWindowPlayback.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "app/MainWindow.h"
#include "app/UserPreferences.h"
#include "render/Panels.h"
#include "rundata/StatesAtTime.h"

namespace {
// A click on the time slider's groove moves the time there, not a page towards it.
class TJumpSliderStyle : public QProxyStyle {
  public:
    // Returning the left button for SH_Slider_AbsoluteSetButtons makes a left click set the value
    // under the cursor. Every other hint is left to the base style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// The user's preference of the gaps to slot 0 (QSettings, not the edition's settings file).
const char* const LapDeltaSetting = "View/LapDelta";

// Creates an action owned by the form with `key` as its shortcut and puts it in `menu`. The caller
// connects its trigger.
QAction* AddViewAction(TFormMain* form, QMenu* menu, const QString& text, QKeySequence key) {
    auto* action = new QAction(text, form);
    action->setShortcut(key);
    menu->addAction(action);
    form->addAction(action);  // the keys work wherever the focus is in the window
    return action;
}
}  // namespace

TPlaybackController::TPlaybackController(TFormMain& form) : QObject(&form), form_(form) {
    TModel& model = form_.Model();
    // A steady clock by default; SetPlaybackClock can replace it, and every playback time is read
    // from whichever clock is set.
    playbackClock_ = std::make_shared<TSteadyPlaybackClock>();
    playbackTimer_ = new QTimer(this);
    // The time drawn comes from the clock, not from counting ticks, so a late tick skips ahead
    // instead of slowing the playback.
    playbackTimer_->setTimerType(Qt::PreciseTimer);
    // The frame length in nanoseconds becomes whole milliseconds by integer division; for example
    // 16,666,667 ns gives a 16 ms interval.
    playbackTimer_->setInterval(static_cast<int>(PlaybackFrameNs / 1'000'000));
    connect(playbackTimer_, &QTimer::timeout, this, &TPlaybackController::PlaybackTick);

    ButtonPlay = new QToolButton(form_.StatusBar);
    ButtonPlay->setObjectName(QStringLiteral("ButtonPlay"));
    ButtonPlay->setIcon(form_.style()->standardIcon(QStyle::SP_MediaPlay));
    ButtonPlay->setToolTip(tr("再生／一時停止"));
    ButtonPlay->setAutoRaise(true);
    ButtonPlay->setFocusPolicy(Qt::NoFocus);
    SliderTime = new QSlider(Qt::Horizontal, form_.StatusBar);
    SliderTime->setObjectName(QStringLiteral("SliderTime"));
    SliderTime->setToolTip(tr("再生位置"));
    SliderTime->setFocusPolicy(Qt::NoFocus);  // the keys are the menu's
    // Parented to the controller so the style is deleted with it, since QWidget::setStyle does not
    // take ownership.
    auto* jump = new TJumpSliderStyle;
    jump->setParent(this);
    SliderTime->setStyle(jump);
    LabelTime = new QLabel(form_.StatusBar);
    LabelTime->setObjectName(QStringLiteral("LabelTime"));
    // Permanent: the status bar's messages (a session's load report) keep to its left part.
    SliderTime->setMinimumWidth(model.Edition.ClientWidth / 3);
    // Permanent widgets are appended left to right, so this order puts the button, then the
    // slider, then the time label.
    form_.StatusBar->addPermanentWidget(ButtonPlay);
    form_.StatusBar->addPermanentWidget(SliderTime);
    form_.StatusBar->addPermanentWidget(LabelTime);
    connect(ButtonPlay, &QToolButton::clicked, this, &TPlaybackController::PlayPauseClick);
    // Programmatic changes are silenced in ShowPlaybackTime, so this handler sees only drags,
    // clicks and wheel moves.
    connect(SliderTime, &QSlider::valueChanged, this, &TPlaybackController::SliderTimeChange);

    ActionPlay = AddViewAction(&form_, form_.MenuView, tr("再生／一時停止"), Qt::Key_Space);
    ActionStepBack = AddViewAction(&form_, form_.MenuView, tr("1コマ戻る"), Qt::Key_Left);
    ActionStepForward = AddViewAction(&form_, form_.MenuView, tr("1コマ進む"), Qt::Key_Right);
    ActionToStart = AddViewAction(&form_, form_.MenuView, tr("先頭へ"), Qt::Key_Home);
    ActionToEnd = AddViewAction(&form_, form_.MenuView, tr("末尾へ"), Qt::Key_End);
    form_.MenuView->addSeparator();
    // Checkable and without a shortcut, so unlike the actions above it is not added to the form.
    ActionLapDelta = new QAction(tr("区間差を表示"), &form_);
    ActionLapDelta->setCheckable(true);
    form_.MenuView->addAction(ActionLapDelta);
    connect(ActionPlay, &QAction::triggered, this, &TPlaybackController::PlayPauseClick);
    connect(ActionStepBack, &QAction::triggered, this, [this] { StepFrameClick(-1); });
    connect(ActionStepForward, &QAction::triggered, this, [this] { StepFrameClick(1); });
    connect(ActionToStart, &QAction::triggered, this, &TPlaybackController::ToStartClick);
    connect(ActionToEnd, &QAction::triggered, this, &TPlaybackController::ToEndClick);

    // The saved choice is applied before `toggled` is connected, so this setChecked neither writes
    // the preference back nor repaints.
    model.LapDeltaDisplay = UserPreferences().value(LapDeltaSetting, false).toBool();
    ActionLapDelta->setChecked(model.LapDeltaDisplay);
    connect(ActionLapDelta, &QAction::toggled, this, &TPlaybackController::LapDeltaClick);
    // Fills the slider and label for the initial CurTime and EndTime.
    ShowPlaybackTime();
}

void TPlaybackController::SetPlaybackClock(std::shared_ptr<TPlaybackClock> clock) {
    // Stopping first keeps a running playback from reading times off a clock it did not start
    // with.
    StopPlayback();
    playbackClock_ = std::move(clock);
}

void TPlaybackController::SetPlaybackLocked(bool locked) {
    // Enabling and disabling go through the same list, so an unlock restores exactly what a lock
    // took away.
    for (QWidget* w : {static_cast<QWidget*>(ButtonPlay), static_cast<QWidget*>(SliderTime)})
        w->setEnabled(!locked);
    // An export's frames keep the look they started with.
    for (QAction* a : {ActionPlay, ActionStepBack, ActionStepForward, ActionToStart, ActionToEnd,
                       ActionLapDelta})
        a->setEnabled(!locked);
    if (!locked) ShowPlaybackTime();  // where the export left the time
}

void TPlaybackController::ShowPlaybackTime() {
    TModel& model = form_.Model();
    const long double now = model.CurTime.Load();
    // Maps seconds to slider positions. The range ends at EndTime's position, and the page step is
    // the position of one second.
    const TTimeSliderScale scale(model.EndTime);
    {
        const QSignalBlocker quiet(SliderTime);  // only the user's moves are handled
        SliderTime->setRange(0, scale.Maximum());
        SliderTime->setPageStep(std::max(1, scale.Position(1)));  // Page Up/Down: a second
        SliderTime->setValue(scale.Position(now));
    }
    // For example "0:30 / 2:00", as FormatClock prints CurTime and then EndTime.
    LabelTime->setText(FormatClock(now) + QStringLiteral(" / ") + FormatClock(model.EndTime));
}

// Stores the time, brings every slot's state to it, then repaints. The slider is not touched here.
void TPlaybackController::ShowMoment(long double time) {
    TModel& model = form_.Model();
    model.CurTime.Store(time);
    BringStatesToTime(model, time);
    form_.PaintBoxViewPaint();
}

void TPlaybackController::StopPlayback() {
    // A no-op when paused, so callers may stop without checking first.
    if (!playback_.Playing()) return;
    playback_.Pause();
    playbackTimer_->stop();
    // Restores the play icon that PlayPauseClick swapped for pause.
    ButtonPlay->setIcon(form_.style()->standardIcon(QStyle::SP_MediaPlay));
}

void TPlaybackController::PlayPauseClick() {
    TModel& model = form_.Model();
    // Export is checked first. A running playback can then be paused even with no runs, but a new
    // one starts only with runs loaded.
    if (form_.ExportRunning()) return;
    if (playback_.Playing()) {
        StopPlayback();
        return;
    }
    if (model.LapDtCount == 0) return;
    long double from = model.CurTime.Load();
    if (!(from < model.EndTime)) from = 0;  // at the end: play again from the start
    // The factor and EndTime are captured now; a later speed change goes through
    // PlaybackFactorChanged.
    playback_.Play(from, model.PlaySpeed, model.EndTime, playbackClock_->NowNs());
    ButtonPlay->setIcon(form_.style()->standardIcon(QStyle::SP_MediaPause));
    playbackTimer_->start();
    // Draws the first frame at once instead of one timer interval later.
    PlaybackTick();
}

void TPlaybackController::PlaybackTick() {
    TModel& model = form_.Model();
    if (!playback_.Playing()) return;
    // One clock reading serves both TimeAt and FrameDrawn, so the frame drawn and the frame
    // reported share a time.
    const std::int64_t now = playbackClock_->NowNs();
    const long double time = playback_.TimeAt(now);
    ShowMoment(time);
    playback_.FrameDrawn(now);
    // The negated comparison also stops on a NaN time.
    if (!(time < model.EndTime)) StopPlayback();
}

void TPlaybackController::PlaybackFactorChanged() {
    TModel& model = form_.Model();
    // When paused, the new PlaySpeed is simply picked up by the next Play.
    if (!playback_.Playing() || playback_.Factor() == model.PlaySpeed) return;
    const std::int64_t now = playbackClock_->NowNs();
    // Restarting from the time at this instant keeps the picture from jumping; only the rate after
    // now changes.
    playback_.Play(playback_.TimeAt(now), model.PlaySpeed, model.EndTime, now);
}

void TPlaybackController::StepFrameClick(int direction) {
    TModel& model = form_.Model();
    if (form_.ExportRunning() || model.LapDtCount == 0) return;
    StopPlayback();
    // StepOneFrame gets the speed and the end, so the step length follows the play factor and
    // stays within the run.
    ShowMoment(StepOneFrame(model.CurTime.Load(), direction, model.PlaySpeed, model.EndTime));
}

void TPlaybackController::ToStartClick() {
    TModel& model = form_.Model();
    if (form_.ExportRunning() || model.LapDtCount == 0) return;
    if (playback_.Playing())  // playing on from the start
        playback_.Play(0, model.PlaySpeed, model.EndTime, playbackClock_->NowNs());
    ShowMoment(0);
}

void TPlaybackController::ToEndClick() {
    TModel& model = form_.Model();
    if (form_.ExportRunning() || model.LapDtCount == 0) return;
    // Playing from the end would stop at the first tick, so this pauses instead.
    StopPlayback();
    ShowMoment(model.EndTime);
}

void TPlaybackController::SliderTimeChange(int position) {
    TModel& model = form_.Model();
    if (form_.ExportRunning() || model.LapDtCount == 0) {
        ShowPlaybackTime();  // the slider shows the time, not the user's move
        return;
    }
    // For example, a position at the slider's maximum maps back to EndTime.
    const long double time = TTimeSliderScale(model.EndTime).Time(position);
    if (playback_.Playing())  // playing on from the new place
        playback_.Play(time, model.PlaySpeed, model.EndTime, playbackClock_->NowNs());
    ShowMoment(time);
}

// The window's entry point; the rules live in the controller's SeekTo.
void TFormMain::SeekTo(long double time) { Player->SeekTo(time); }

void TPlaybackController::SeekTo(long double time) {
    const TModel& model = form_.Model();
    // A NaN is rejected before the clamp, because std::clamp would pass NaN through unchanged.
    if (form_.ExportRunning() || model.LapDtCount == 0 || std::isnan(time)) return;
    // For example, -5 becomes 0 and EndTime + 10 becomes EndTime.
    time = std::clamp(time, 0.0L, model.EndTime);
    if (playback_.Playing())  // playing on from the new place
        playback_.Play(time, model.PlaySpeed, model.EndTime, playbackClock_->NowNs());
    ShowMoment(time);
}

void TPlaybackController::LapDeltaClick(bool shown) {
    TModel& model = form_.Model();
    model.LapDeltaDisplay = shown;
    // Kept in the user's preferences so it is applied by the next start's constructor.
    UserPreferences().setValue(LapDeltaSetting, shown);
    form_.PaintBoxViewPaint();
}
