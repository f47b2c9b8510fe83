// Playback in the window: the status bar's play button, time slider and time, the keys of the
// "表示" menu, and the switch of the gaps to slot 0.
#include <QAction>
#include <QLabel>
#include <QMenu>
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
// The user's preference of the gaps to slot 0 (QSettings, not the edition's settings file).
const char* const LapDeltaSetting = "View/LapDelta";

QAction* AddViewAction(TFormMain* form, QMenu* menu, const char* text, QKeySequence key) {
    auto* action = new QAction(QString::fromUtf8(text), form);
    action->setShortcut(key);
    menu->addAction(action);
    form->addAction(action);  // the keys work wherever the focus is in the window
    return action;
}
}  // namespace

void TFormMain::CreatePlayback() {
    playbackClock_ = std::make_shared<TSteadyPlaybackClock>();
    playbackTimer_ = new QTimer(this);
    playbackTimer_->setTimerType(Qt::PreciseTimer);
    playbackTimer_->setInterval(static_cast<int>(PlaybackFrameNs / 1'000'000));
    connect(playbackTimer_, &QTimer::timeout, this, &TFormMain::PlaybackTick);

    ButtonPlay = new QToolButton(StatusBar);
    ButtonPlay->setObjectName(QStringLiteral("ButtonPlay"));
    ButtonPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    ButtonPlay->setToolTip(QStringLiteral("再生／一時停止"));
    ButtonPlay->setAutoRaise(true);
    ButtonPlay->setFocusPolicy(Qt::NoFocus);
    SliderTime = new QSlider(Qt::Horizontal, StatusBar);
    SliderTime->setObjectName(QStringLiteral("SliderTime"));
    SliderTime->setToolTip(QStringLiteral("再生位置"));
    SliderTime->setFocusPolicy(Qt::NoFocus);  // the keys are the menu's
    LabelTime = new QLabel(StatusBar);
    LabelTime->setObjectName(QStringLiteral("LabelTime"));
    // Permanent: the status bar's messages (a session's load report) keep to its left part.
    SliderTime->setMinimumWidth(model_.Edition.ClientWidth / 3);
    StatusBar->addPermanentWidget(ButtonPlay);
    StatusBar->addPermanentWidget(SliderTime);
    StatusBar->addPermanentWidget(LabelTime);
    connect(ButtonPlay, &QToolButton::clicked, this, &TFormMain::PlayPauseClick);
    connect(SliderTime, &QSlider::valueChanged, this, &TFormMain::SliderTimeChange);

    ActionPlay = AddViewAction(this, MenuView, "再生／一時停止", Qt::Key_Space);
    ActionStepBack = AddViewAction(this, MenuView, "1コマ戻る", Qt::Key_Left);
    ActionStepForward = AddViewAction(this, MenuView, "1コマ進む", Qt::Key_Right);
    ActionToStart = AddViewAction(this, MenuView, "先頭へ", Qt::Key_Home);
    ActionToEnd = AddViewAction(this, MenuView, "末尾へ", Qt::Key_End);
    MenuView->addSeparator();
    ActionLapDelta = new QAction(QStringLiteral("区間差を表示"), this);
    ActionLapDelta->setCheckable(true);
    MenuView->addAction(ActionLapDelta);
    connect(ActionPlay, &QAction::triggered, this, &TFormMain::PlayPauseClick);
    connect(ActionStepBack, &QAction::triggered, this, [this] { StepFrameClick(-1); });
    connect(ActionStepForward, &QAction::triggered, this, [this] { StepFrameClick(1); });
    connect(ActionToStart, &QAction::triggered, this, &TFormMain::ToStartClick);
    connect(ActionToEnd, &QAction::triggered, this, &TFormMain::ToEndClick);

    model_.LapDeltaDisplay = UserPreferences().value(LapDeltaSetting, false).toBool();
    ActionLapDelta->setChecked(model_.LapDeltaDisplay);
    connect(ActionLapDelta, &QAction::toggled, this, &TFormMain::LapDeltaClick);
    ShowPlaybackTime();
}

void TFormMain::SetPlaybackClock(std::shared_ptr<TPlaybackClock> clock) {
    StopPlayback();
    playbackClock_ = std::move(clock);
}

void TFormMain::SetPlaybackLocked(bool locked) {
    for (QWidget* w : {static_cast<QWidget*>(ButtonPlay), static_cast<QWidget*>(SliderTime)})
        w->setEnabled(!locked);
    // An export's frames keep the look they started with.
    for (QAction* a : {ActionPlay, ActionStepBack, ActionStepForward, ActionToStart, ActionToEnd,
                       ActionLapDelta})
        a->setEnabled(!locked);
    if (!locked) ShowPlaybackTime();  // where the export left the time
}

void TFormMain::ShowPlaybackTime() {
    const long double now = model_.CurTime.Load();
    const TTimeSliderScale scale(model_.EndTime);
    {
        const QSignalBlocker quiet(SliderTime);  // only the user's moves are handled
        SliderTime->setRange(0, scale.Maximum());
        SliderTime->setValue(scale.Position(now));
    }
    LabelTime->setText(FormatClock(now) + QStringLiteral(" / ") + FormatClock(model_.EndTime));
}

void TFormMain::ShowMoment(long double time) {
    model_.CurTime.Store(time);
    BringStatesToTime(model_, time);
    PaintBoxViewPaint();
}

void TFormMain::StopPlayback() {
    if (!playback_.Playing()) return;
    playback_.Pause();
    playbackTimer_->stop();
    ButtonPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
}

void TFormMain::PlayPauseClick() {
    if (ExportRunning()) return;
    if (playback_.Playing()) {
        StopPlayback();
        return;
    }
    if (model_.LapDtCount == 0) return;
    long double from = model_.CurTime.Load();
    if (!(from < model_.EndTime)) from = 0;  // at the end: play again from the start
    playback_.Play(from, model_.PlaySpeed, model_.EndTime, playbackClock_->NowNs());
    ButtonPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    playbackTimer_->start();
    PlaybackTick();
}

void TFormMain::PlaybackTick() {
    if (!playback_.Playing()) return;
    const std::int64_t now = playbackClock_->NowNs();
    const long double time = playback_.TimeAt(now);
    ShowMoment(time);
    playback_.FrameDrawn(now);
    if (!(time < model_.EndTime)) StopPlayback();
}

void TFormMain::PlaybackFactorChanged() {
    if (!playback_.Playing() || playback_.Factor() == model_.PlaySpeed) return;
    const std::int64_t now = playbackClock_->NowNs();
    playback_.Play(playback_.TimeAt(now), model_.PlaySpeed, model_.EndTime, now);
}

void TFormMain::StepFrameClick(int direction) {
    if (ExportRunning() || model_.LapDtCount == 0) return;
    StopPlayback();
    ShowMoment(StepOneFrame(model_.CurTime.Load(), direction, model_.PlaySpeed, model_.EndTime));
}

void TFormMain::ToStartClick() {
    if (ExportRunning() || model_.LapDtCount == 0) return;
    if (playback_.Playing())  // playing on from the start
        playback_.Play(0, model_.PlaySpeed, model_.EndTime, playbackClock_->NowNs());
    ShowMoment(0);
}

void TFormMain::ToEndClick() {
    if (ExportRunning() || model_.LapDtCount == 0) return;
    StopPlayback();
    ShowMoment(model_.EndTime);
}

void TFormMain::SliderTimeChange(int position) {
    if (ExportRunning() || model_.LapDtCount == 0) {
        ShowPlaybackTime();  // the slider shows the time, not the user's move
        return;
    }
    const long double time = TTimeSliderScale(model_.EndTime).Time(position);
    if (playback_.Playing())  // playing on from the new place
        playback_.Play(time, model_.PlaySpeed, model_.EndTime, playbackClock_->NowNs());
    ShowMoment(time);
}

void TFormMain::SeekTo(long double time) {
    if (ExportRunning() || model_.LapDtCount == 0 || std::isnan(time)) return;
    time = std::clamp(time, 0.0L, model_.EndTime);
    if (playback_.Playing())  // playing on from the new place
        playback_.Play(time, model_.PlaySpeed, model_.EndTime, playbackClock_->NowNs());
    ShowMoment(time);
}

void TFormMain::LapDeltaClick(bool shown) {
    model_.LapDeltaDisplay = shown;
    UserPreferences().setValue(LapDeltaSetting, shown);
    PaintBoxViewPaint();
}
