#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "FormTestSupport.h"
#include "app/UserPreferences.h"
#include "render/Overlay.h"
#include "rundata/StatesAtTime.h"

using namespace formtest;

namespace {

// A clock the test moves by hand.
class TTestClock : public TPlaybackClock {
  public:
    std::int64_t NowNs() const override { return Now; }
    void Advance(double seconds) { Now += static_cast<std::int64_t>(seconds * 1e9); }
    std::int64_t Now = 5'000'000'000;
};

// The user's settings of a test in its own folder; set before a window reads them.
struct TUserSettings {
    TUserSettings() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(dir / "settings"));
        UserPreferences().clear();
    }
    testsupport::TempDir dir;
};

// A window with two runs of 30 s (the first sets EndTime) and a clock the test controls.
struct TPlayerWindow {
    TPlayerWindow() {
        w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 31)));
        w.LoadByButton(w.WriteRun("b.dtb", StraightRun(35, 139.0002L, 21, 70)));
        w.form.Player->SetPlaybackClock(clock);
    }
    TUserSettings settings;
    Window w{EditionHD2};
    std::shared_ptr<TTestClock> clock = std::make_shared<TTestClock>();
    TFormMain& f = w.form;
    long double Now() const { return f.Model().CurTime.Load(); }
};

QImage ViewImage(TFormMain& f) {
    return f.PaintBoxView->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// Played for a known wall time, the time and the slider stand where the clock puts them, at the
// speed buttons' factor, and every frame is the export's frame at that time; at EndTime it stops.
TEST(FormPlayback, PlaysByTheWallClockAndStopsAtTheEnd) {
    TPlayerWindow p;
    TFormMain& f = p.f;
    EXPECT_EQ(f.Player->SliderTime->maximum(), 30000);  // milliseconds up to EndTime
    f.Player->PlayPauseClick();
    ASSERT_TRUE(f.Player->Playing());
    p.clock->Advance(2.5);
    f.Player->PlaybackTick();
    EXPECT_EQ(p.Now(), 2.5L);
    EXPECT_EQ(f.Player->SliderTime->value(), 2500);
    EXPECT_EQ(f.Player->LabelTime->text(), QStringLiteral("0:02.500 / 0:30.000"));

    // The frame is the export's at that time: slot 0 centred, every state at the time.
    TModel reference(EditionHD2);
    reference.LapDtRecs = f.Model().LapDtRecs;
    reference.LapDtCount = f.Model().LapDtCount;
    reference.Slots = f.Model().Slots;
    reference.SpeedMin = f.Model().SpeedMin;
    reference.SpeedMax = f.Model().SpeedMax;
    reference.EndTime = f.Model().EndTime;
    reference.CurTime.Store(2.5L);
    BringStatesToTime(reference, 2.5L);
    TCanvas exportFrame(EditionHD2.FrameWidth, EditionHD2.FrameHeight);
    PrepareFrameCanvas(exportFrame);
    RenderExportFrame(exportFrame, reference);
    EXPECT_TRUE(ViewImage(f) == exportFrame.Image().convertToFormat(QImage::Format_RGB32));

    // Another factor goes on from where the time is.
    f.SpeedButtonx4->click();
    p.clock->Advance(1);
    f.Player->PlaybackTick();
    EXPECT_EQ(p.Now(), 6.5L);
    EXPECT_EQ(
        f.Model().SlotStates[0].Lat,
        reference.LapDtRecs[0].Samples[6].Lat +
            (reference.LapDtRecs[0].Samples[7].Lat - reference.LapDtRecs[0].Samples[6].Lat) * 0.5L);

    // Drawing that falls behind skips frames and never slows the time down.
    const std::int64_t drawn = f.Player->Playback().FramesDrawn();
    const std::int64_t skipped = f.Player->Playback().FramesSkipped();
    p.clock->Advance(0.5);  // thirty 60 Hz frames later, one paint
    f.Player->PlaybackTick();
    EXPECT_EQ(p.Now(), 8.5L);
    EXPECT_EQ(f.Player->Playback().FramesDrawn() - drawn, 1);
    EXPECT_EQ(f.Player->Playback().FramesSkipped() - skipped, 29);

    p.clock->Advance(60);
    f.Player->PlaybackTick();
    EXPECT_EQ(p.Now(), f.Model().EndTime);
    EXPECT_FALSE(f.Player->Playing());
    EXPECT_EQ(f.Player->SliderTime->value(), f.Player->SliderTime->maximum());
    // Play at the end starts again from the beginning.
    f.Player->PlayPauseClick();
    EXPECT_TRUE(f.Player->Playing());
    EXPECT_EQ(p.Now(), 0);
}

// The keys of the "表示" menu: Space plays and pauses, Left and Right step one export frame of the
// factor, Home and End go to the ends.
TEST(FormPlayback, KeysOfTheViewMenu) {
    TPlayerWindow p;
    TFormMain& f = p.f;
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QStringList listed;
    for (QAction* a : f.MenuView->actions())
        if (!a->isSeparator()) listed << a->text() + QStringLiteral(" ") + a->shortcut().toString();
    EXPECT_EQ(listed, (QStringList{"再生／一時停止 Space", "1コマ戻る Left", "1コマ進む Right",
                                   "先頭へ Home", "末尾へ End", "区間差を表示 ", "言語 / Language ",
                                   "単位 ", "区間差の基準 ", "区間差グラフ ", "ミニセクター ",
                                   "区間タイム表 "}));

    // Keys reach the window wherever the focus is; the export button takes it after a click.
    f.ButtonGo->setFocus();
    QTest::keyClick(&f, Qt::Key_Space);
    EXPECT_TRUE(f.Player->Playing());
    p.clock->Advance(1);
    QTest::keyClick(&f, Qt::Key_Space);
    EXPECT_FALSE(f.Player->Playing());
    f.Player->PlaybackTick();  // a late timer tick changes nothing once paused
    const long double paused = p.Now();
    EXPECT_EQ(paused, 0);  // no frame was drawn between the two presses

    f.SpeedButtonx2->click();
    QTest::keyClick(&f, Qt::Key_Right);
    QTest::keyClick(&f, Qt::Key_Right);
    EXPECT_EQ(p.Now(), 2 * 0.066L * 2);
    QTest::keyClick(&f, Qt::Key_Left);
    EXPECT_EQ(p.Now(), 2 * 0.066L * 2 - 0.066L * 2);
    QTest::keyClick(&f, Qt::Key_Left);
    QTest::keyClick(&f, Qt::Key_Left);
    EXPECT_EQ(p.Now(), 0);  // not before the start
    QTest::keyClick(&f, Qt::Key_End);
    EXPECT_EQ(p.Now(), 30);
    QTest::keyClick(&f, Qt::Key_Right);
    EXPECT_EQ(p.Now(), 30);  // not past the end
    EXPECT_EQ(f.Player->SliderTime->value(), 30000);
    QTest::keyClick(&f, Qt::Key_Home);
    EXPECT_EQ(p.Now(), 0);
    EXPECT_EQ(f.Player->SliderTime->value(), 0);

    // Home while playing plays on from the start.
    QTest::keyClick(&f, Qt::Key_Space);
    p.clock->Advance(3);
    f.Player->PlaybackTick();
    EXPECT_EQ(p.Now(), 6);
    QTest::keyClick(&f, Qt::Key_Home);
    EXPECT_TRUE(f.Player->Playing());
    p.clock->Advance(1);
    f.Player->PlaybackTick();
    EXPECT_EQ(p.Now(), 2);
}

// The slider moves the time (and the play on from there); a click on the map pauses and picks a
// moment, which the slider then shows.
TEST(FormPlayback, SliderAndClicks) {
    TPlayerWindow p;
    TFormMain& f = p.f;
    f.Player->SliderTime->setValue(12345);  // as a drag of the slider does
    EXPECT_EQ(p.Now(), 12.345L);
    EXPECT_EQ(f.Model().ViewLat, f.Model().SlotStates[0].Lat);
    f.Player->PlayPauseClick();
    p.clock->Advance(1);
    f.Player->PlaybackTick();
    EXPECT_NEAR(static_cast<double>(p.Now()), 13.345, 1e-9);

    f.PaintBoxViewMouseDown(Qt::LeftButton, f.PaintBoxView->width() / 2,
                            f.PaintBoxView->height() / 2 - 30);
    EXPECT_FALSE(f.Player->Playing());
    const long double picked = p.Now();
    EXPECT_NE(picked, 13.345L);
    EXPECT_EQ(f.Player->SliderTime->value(), TTimeSliderScale(30).Position(picked));
}

// An export, a load or a removal stops the playback; during an export the slider and the keys do
// nothing.
TEST(FormPlayback, StopsOnExportLoadAndRemoval) {
    TPlayerWindow p;
    TFormMain& f = p.f;
    f.Player->PlayPauseClick();
    p.w.LoadByButton(p.w.WriteRun("c.dtb", StraightRun(35, 139.0004L, 5)));
    EXPECT_FALSE(f.Player->Playing());
    f.Player->PlayPauseClick();
    f.RemoveSlotClick(2);
    EXPECT_FALSE(f.Player->Playing());

    f.SpeedButtonx8->click();
    f.Player->PlayPauseClick();
    ASSERT_TRUE(f.Player->Playing());
    p.w.dialogs->Answers.push_back(Q(p.w.dir / "clip.avi"));
    f.ButtonGo->click();
    ASSERT_TRUE(f.ExportRunning());
    EXPECT_FALSE(f.Player->Playing());
    EXPECT_FALSE(f.Player->SliderTime->isEnabled());
    EXPECT_FALSE(f.Player->ButtonPlay->isEnabled());
    EXPECT_FALSE(f.Player->ActionPlay->isEnabled());
    EXPECT_FALSE(f.Player->ActionLapDelta->isEnabled());
    const long double during = p.Now();
    f.Player->PlayPauseClick();
    f.Player->StepFrameClick(1);
    f.Player->ToEndClick();
    f.Player->SliderTimeChange(20000);
    EXPECT_FALSE(f.Player->Playing());
    EXPECT_EQ(p.Now(), during);
    WaitForExport(f);
    EXPECT_TRUE(f.Player->SliderTime->isEnabled());
    EXPECT_TRUE(f.Player->ActionPlay->isEnabled());
    EXPECT_EQ(p.Now(), f.Model().EndTime);
    EXPECT_EQ(f.Player->SliderTime->value(), f.Player->SliderTime->maximum());
}

// The gaps are off at first, switched by the menu and remembered for the next window; the client
// area keeps its size with the status bar below it.
TEST(FormPlayback, LapDeltaSwitchIsRemembered) {
    TUserSettings settings;
    {
        Window w(EditionHD2);
        EXPECT_FALSE(w.form.Player->ActionLapDelta->isChecked());
        EXPECT_FALSE(w.form.Model().LapDeltaDisplay);
        EXPECT_EQ(w.form.Client->size(), QSize(EditionHD2.ClientWidth, EditionHD2.ClientHeight));
        EXPECT_EQ(w.form.Player->ButtonPlay->parentWidget(), w.form.StatusBar);
        w.form.Player->ActionLapDelta->trigger();
        EXPECT_TRUE(w.form.Model().LapDeltaDisplay);
    }
    Window again(EditionHD2);
    EXPECT_TRUE(again.form.Player->ActionLapDelta->isChecked());
    EXPECT_TRUE(again.form.Model().LapDeltaDisplay);
    again.form.Player->ActionLapDelta->trigger();
    EXPECT_FALSE(again.form.Model().LapDeltaDisplay);
    EXPECT_FALSE(UserPreferences().value("View/LapDelta").toBool());
}
