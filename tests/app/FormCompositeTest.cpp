#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>

#include "FormTestSupport.h"
#include "app/MainWindowComposite.h"
#include "app/Messages.h"
#include "app/UserPreferences.h"
#include "support/CameraClips.h"
#include "support/GpsClips.h"
#include "tools/SessionWriters.h"
#include "tools/StadiumSession.h"

using namespace formtest;

namespace {

// Answers the composite's file dialogs and works the sync dialog through `sync`.
class ScriptedCompositeDialogs : public TCompositeDialogs {
  public:
    std::optional<QString> OpenCamera(QWidget*, const QString&) override { return Camera; }
    std::optional<QString> SaveMp4(QWidget*, const QString&) override { return Output; }
    bool RunSyncDialog(TSyncDialog& dialog) override {
        ++SyncShown;
        return Sync ? Sync(dialog) : false;
    }
    std::optional<QString> Camera, Output;
    std::function<bool(TSyncDialog&)> Sync;
    int SyncShown = 0;
};

// The user's settings of this test live in its own folder.
void SettingsIn(const testsupport::TempDir& dir) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(dir / "settings"));
    UserPreferences().clear();
}

QAction* MenuAction(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

void WaitForComposite(TFormMain& f) {
    WaitWhile([&] { return f.Composite->CompositeRunning(); });
}

}  // namespace

// Through the menu: the camera file, the sync dialog (slider, a frame step, the button that makes
// the shown picture the start), the save dialog, then the export with the controls locked; the
// choices are remembered in the user's settings.
TEST(FormComposite, MenuSyncButtonAndExport) {
    Window w(EditionHD2);
    SettingsIn(w.dir);
    TFormMain& f = w.form;
    f.show();
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 3)));  // 2 s long
    cliptest::TClipRecipe recipe;
    recipe.Seconds = 3;
    cliptest::MakeClip(w.dir / "camera.mp4", recipe);
    const auto cameraTimes = cliptest::FrameTimes(w.dir / "camera.mp4");
    ASSERT_GT(cameraTimes.size(), 40u);

    auto dialogs = std::make_shared<ScriptedCompositeDialogs>();
    dialogs->Camera = Q(w.dir / "camera.mp4");
    dialogs->Output = Q(w.dir / "onboard");  // the extension is added
    double shown = -1;
    dialogs->Sync = [&](TSyncDialog& d) {
        EXPECT_FALSE(d.Preview().isNull());
        EXPECT_EQ(d.Preview().size(), QSize(320, 180));
        d.Position->setValue(500);                   // the slider: the picture shown at 0.5 s
        QTest::keyClick(d.Position, Qt::Key_Right);  // one picture on
        shown = d.ShownTime();
        d.AlignButton->click();
        d.Corner->setCurrentIndex(3);  // top left
        return true;
    };
    f.Composite->SetCompositeDialogs(dialogs);

    QAction* action = MenuAction(f.MenuOutput, QStringLiteral("車載映像に重ねる…"));
    ASSERT_NE(action, nullptr);
    bool lockedThroughout = true;
    int progressSeen = 0;
    QObject::connect(&f.Composite->CompositeExport(), &TCompositeExport::Progress, [&](double) {
        ++progressSeen;
        for (QWidget* c : f.ExportLockedControls()) lockedThroughout &= !c->isEnabled();
        lockedThroughout &= !action->isEnabled();
    });
    action->trigger();
    EXPECT_EQ(dialogs->SyncShown, 1);
    ASSERT_TRUE(f.Composite->CompositeRunning());
    WaitForComposite(f);

    // Picture 14 (0.467 s) is the last at or before 0.5 s; the frame step shows picture 15.
    EXPECT_NEAR(shown, cameraTimes[15], 1e-4);
    EXPECT_TRUE(w.dialogs->Errors.isEmpty()) << w.dialogs->Errors.join("\n").toStdString();
    EXPECT_GT(progressSeen, 0);
    EXPECT_TRUE(lockedThroughout);
    for (QWidget* c : f.ExportLockedControls()) EXPECT_TRUE(c->isEnabled());
    EXPECT_TRUE(action->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(f.LabelProgress->text(), "100%");
    // The runs from `shown` for 2 s, with up to 3 s before (the video's start) and after (its end).
    EXPECT_EQ(testsupport::FfprobeFrames(w.dir / "onboard.mp4"),
              static_cast<int>(cameraTimes.size()));

    const TCompositeChoices kept = LoadCompositeChoices();
    EXPECT_NEAR(kept.Sync, shown, 1e-3);
    EXPECT_EQ(kept.Layout.Corner, TCorner::TopLeft);
    EXPECT_FALSE(kept.Layout.Full);
    // The edition's settings file holds only what it held before.
    EXPECT_EQ(testsupport::ReadFile(w.dir / std::string(EditionHD2.SettingsFileName)).find("Sync"),
              std::string::npos);
}

// Stopping mid-run, by the export's stop or by closing the window, removes what was written: no
// file of the chosen name and no temporary file are left, and an earlier file of that name stays
// as it was.
TEST(FormComposite, StoppingMidRunLeavesNoFile) {
    const struct {
        bool ByClosing;
        bool EarlierFile;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ByClosing ? "closing" : "stop") +
                     (c.EarlierFile ? ", earlier file" : ""));
        Window w(EditionSD);
        SettingsIn(w.dir);
        TFormMain& f = w.form;
        f.show();
        w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 3)));
        cliptest::TClipRecipe recipe;
        recipe.Seconds = 8;
        cliptest::MakeClip(w.dir / "camera.mp4", recipe);
        const std::string earlier = "an earlier video of this name";
        if (c.EarlierFile) testsupport::WriteFile(w.dir / "onboard.mp4", earlier);
        auto dialogs = std::make_shared<ScriptedCompositeDialogs>();
        dialogs->Camera = Q(w.dir / "camera.mp4");
        dialogs->Output = Q(w.dir / "onboard.mp4");
        dialogs->Sync = [](TSyncDialog& d) {
            d.SpanChoice->setCurrentIndex(1);  // the whole video
            return true;
        };
        f.Composite->SetCompositeDialogs(dialogs);
        bool stopped = false;
        QObject::connect(&f.Composite->CompositeExport(), &TCompositeExport::Progress,
                         [&](double share) {
                             if (share <= 0.1 || stopped) return;
                             stopped = true;
                             // A temporary file is being written beside the output by now.
                             EXPECT_TRUE(TemporaryLeftIn(w.dir.Path()));
                             if (c.ByClosing)
                                 f.close();
                             else
                                 f.Composite->CompositeExport().Cancel();
                         });
        f.Composite->ActionComposite->trigger();
        ASSERT_TRUE(f.Composite->CompositeRunning());
        WaitForComposite(f);
        QApplication::processEvents();
        EXPECT_TRUE(stopped);
        EXPECT_EQ(f.isVisible(), !c.ByClosing);
        EXPECT_TRUE(w.dialogs->Errors.isEmpty()) << w.dialogs->Errors.join("\n").toStdString();
        EXPECT_TRUE(f.Composite->CompositeExport().Result().Cancelled);
        EXPECT_FALSE(TemporaryLeftIn(w.dir.Path()));
        if (c.EarlierFile)
            EXPECT_EQ(testsupport::ReadFile(w.dir / "onboard.mp4"), earlier);
        else
            EXPECT_FALSE(std::filesystem::exists(w.dir / "onboard.mp4"));
        for (QWidget* control : f.ExportLockedControls()) EXPECT_TRUE(control->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// A file that is not a video: one message, no sync dialog, nothing locked.
TEST(FormComposite, NotAVideoIsReportedOnce) {
    Window w(EditionHD);
    SettingsIn(w.dir);
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 3)));
    testsupport::WriteFile(w.dir / "camera.mp4", "not a video at all");
    auto dialogs = std::make_shared<ScriptedCompositeDialogs>();
    dialogs->Camera = Q(w.dir / "camera.mp4");
    w.form.Composite->SetCompositeDialogs(dialogs);
    w.form.Composite->ActionComposite->trigger();
    EXPECT_EQ(dialogs->SyncShown, 0);
    ASSERT_EQ(w.dialogs->Errors.size(), 1);
    EXPECT_TRUE(w.dialogs->Errors[0].contains("camera.mp4"));
    EXPECT_FALSE(w.form.Composite->CompositeRunning());
    for (QWidget* c : w.form.ExportLockedControls()) EXPECT_TRUE(c->isEnabled());
}

// A file the export reads is never its output: the camera, a later chapter of it, the loaded run
// or the course map (here through a hard link named as an MP4) chosen in the save dialog is
// refused with a message naming both, and nothing is written.
TEST(FormComposite, AnInputChosenAsTheOutputIsRefused) {
    Window w(EditionHD2);
    SettingsIn(w.dir);
    TFormMain& f = w.form;
    const auto run = w.WriteRun("a.dtb", StraightRun(35, 139, 3));
    w.LoadByButton(run);
    testsupport::WriteFile(w.dir / "course.pth", "<path>\n139,35\n139.001,35.001\n</path>\n");
    w.dialogs->Answers << Q(w.dir / "course.pth");
    f.SpeedButtonLdPthClick();
    const auto chapters = gpsclip::MakePlainChapters(w.dir / "GX010071.MP4", 2, 1);
    ASSERT_EQ(chapters.size(), 2u);
    std::filesystem::create_hard_link(run, w.dir / "run.mp4");
    std::filesystem::create_hard_link(w.dir / "course.pth", w.dir / "course.mp4");

    const std::filesystem::path outputs[] = {chapters[0], chapters[1], w.dir / "run.mp4",
                                             w.dir / "course.mp4"};
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.filename().string());
        const std::string before = testsupport::ReadFile(output);
        w.dialogs->Errors.clear();
        auto dialogs = std::make_shared<ScriptedCompositeDialogs>();
        dialogs->Camera = Q(chapters[0]);
        dialogs->Output = Q(output);
        dialogs->Sync = [](TSyncDialog&) { return true; };
        f.Composite->SetCompositeDialogs(dialogs);
        f.Composite->ActionComposite->trigger();
        EXPECT_FALSE(f.Composite->CompositeRunning());
        WaitForComposite(f);
        ASSERT_EQ(w.dialogs->Errors.size(), 1);
        const QString message = w.dialogs->Errors[0];
        EXPECT_TRUE(message.contains(Q(output)) && message.contains("入力"))
            << message.toStdString();
        EXPECT_EQ(testsupport::ReadFile(output), before);
        EXPECT_FALSE(TemporaryLeftIn(w.dir.Path()));
        for (QWidget* c : f.ExportLockedControls()) EXPECT_TRUE(c->isEnabled());
    }
}

// When the runs' UTC start and the camera's creation time are known, the sync starts from what
// the two clocks imply, with the camera clock's zone.
TEST(FormComposite, ClocksGiveTheStartingSync) {
    testsupport::TempDir dir;
    TModel model(EditionHD2);
    cliptest::TClipRecipe recipe;
    recipe.Seconds = 1;
    recipe.CreationTime = "2024-05-01T19:00:00Z";  // the camera's local 19:00 written as UTC
    cliptest::MakeClip(dir / "camera.mp4", recipe);
    const std::int64_t runStart =
        QDateTime::fromString("2024-05-01T10:00:42Z", Qt::ISODate).toMSecsSinceEpoch();
    TCompositeChoices choices;
    choices.CameraZoneHours = 9;
    TSyncDialog d(model, Q(dir / "camera.mp4"), choices, runStart);
    QString error;
    ASSERT_TRUE(d.Open(error)) << error.toStdString();
    EXPECT_NEAR(d.Offset->value(), 42.0, 1e-9);
    d.CameraZone->setValue(8);  // the camera started at 11:00 UTC, after the runs' start
    EXPECT_NEAR(d.Offset->value(), 42.0 - 3600.0, 1e-9);
}

// The window feeds that starting value from slot 0's run: a session lap knows the UTC moment of its
// starting crossing, and with a camera clip's creation time the sync dialog opens at the offset the
// two clocks imply, with the camera clock's zone shown; a .dtb run knows no such moment, and the
// dialog keeps the last sync with the zone hidden.
TEST(FormComposite, SlotZerosSessionLapGivesTheStartingSync) {
    const long double sessionStart = 1714557600.0L;  // 2024-05-01 10:00:00 UTC
    const stadium::TTrack track;
    const stadium::TSession session = stadium::Make(track, {25, 28, 26}, 10, sessionStart);
    // The file numbers its laps: lap 2 starts on the line, between its last point numbered 1 and
    // its first numbered 2 (a tenth of a second apart).
    long double lastOf1 = 0, firstOf2 = 0;
    for (const sessionwriters::TPoint& p : session.Points) {
        if (p.Lap == 1) lastOf1 = p.Time;
        if (p.Lap == 2) {
            firstOf2 = p.Time;
            break;
        }
    }
    ASSERT_GT(lastOf1, sessionStart);
    ASSERT_GT(firstOf2, lastOf1);
    struct TCase {
        const char* Name;
        bool Session;
        double Low, High;  // the sync expected
    } cases[] = {
        // The camera wrote its local 19:00 (UTC+9) as UTC: 10:00:00 UTC, the session's start.
        {"session lap", true, static_cast<double>(lastOf1 - sessionStart),
         static_cast<double>(firstOf2 - sessionStart)},
        {".dtb run", false, 7.5, 7.5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Window w(EditionHD2);
        SettingsIn(w.dir);
        TFormMain& f = w.form;
        TCompositeChoices last;
        last.Sync = 7.5;
        last.CameraZoneHours = 9;
        SaveCompositeChoices(last);
        if (c.Session) {
            const auto csv = w.dir / "evening.csv";
            testsupport::WriteFile(csv, sessionwriters::RaceChronoText(session.Points));
            w.dialogs->Answers << Q(csv);
            w.dialogs->LapAnswers.push_back(std::vector<int>{1});
            f.Sessions->ActionLoadSession->trigger();
            ASSERT_EQ(f.Model().LapDtCount, 1);
            ASSERT_EQ(f.Label[0]->text(), QStringLiteral("evening L2"));
        } else {
            w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 3)));
            ASSERT_EQ(f.Model().LapDtCount, 1);
        }
        cliptest::TClipRecipe recipe;
        recipe.Seconds = 1;
        recipe.CreationTime = "2024-05-01T19:00:00Z";
        cliptest::MakeClip(w.dir / "camera.mp4", recipe);
        auto dialogs = std::make_shared<ScriptedCompositeDialogs>();
        dialogs->Camera = Q(w.dir / "camera.mp4");
        double offset = NAN;
        bool zoneShown = false;
        dialogs->Sync = [&](TSyncDialog& d) {
            offset = d.Offset->value();
            zoneShown = !d.CameraZone->isHidden();
            return false;  // cancelled: nothing is exported
        };
        f.Composite->SetCompositeDialogs(dialogs);
        f.Composite->ActionComposite->trigger();
        ASSERT_EQ(dialogs->SyncShown, 1);
        EXPECT_TRUE(w.dialogs->Errors.isEmpty()) << w.dialogs->Errors.join("\n").toStdString();
        EXPECT_GE(offset, c.Low - 1e-3);
        EXPECT_LE(offset, c.High + 1e-3);
        EXPECT_EQ(zoneShown, c.Session);
        EXPECT_FALSE(f.Composite->CompositeRunning());
    }
}

// A camera clip with GPS loaded through the session menu item: the sync dialog opens at the sync
// its GPS gives, says how it was found, and "自動で合わせる" goes back to it after a manual change.
TEST(FormComposite, SyncDialogAutomaticButton) {
    Window w(EditionHD2);
    SettingsIn(w.dir);
    TFormMain& f = w.form;
    const auto clip = gpsclip::MakeDrivingClip(w.dir / "GX010003.MP4");
    w.dialogs->Answers.push_back(Q(clip));
    w.dialogs->LapAnswers.push_back(std::vector<int>{0});
    f.Sessions->ActionLoadSession->trigger();
    ASSERT_EQ(f.Model().LapDtCount, 1) << w.dialogs->Errors.join("\n").toStdString();

    TSyncDialog dialog(f.Model(), Q(clip), TCompositeChoices{}, std::nullopt);
    QString error;
    ASSERT_TRUE(dialog.Open(error)) << error.toStdString();
    EXPECT_EQ(dialog.AutoButton->text(), QStringLiteral("自動で合わせる"));
    EXPECT_TRUE(dialog.AutoButton->isEnabled());
    EXPECT_NEAR(dialog.Offset->value(), 2.0, 1.0 / 60);
    EXPECT_TRUE(dialog.SyncHow->text().contains(QStringLiteral("（カメラの GPS）")))
        << dialog.SyncHow->text().toStdString();
    // A sync line with a warning wraps within the dialog: all of it is seen.
    const QString line = dialog.SyncHow->text();
    dialog.SyncHow->setText(line + QStringLiteral("\n") +
                            WindowMessage("the speeds of the runs and the camera do not match "
                                          "(0.42): the clocks alone give the sync"));
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.SyncHow->wordWrap());
    EXPECT_LE(dialog.SyncHow->heightForWidth(dialog.SyncHow->width()), dialog.SyncHow->height());
    EXPECT_LE(dialog.SyncHow->geometry().right(), dialog.width());
    dialog.hide();
    dialog.SyncHow->setText(line);
    dialog.Offset->setValue(0.25);  // the manual controls stay
    dialog.AlignButton->click();
    EXPECT_NEAR(dialog.Offset->value(), dialog.ShownTime(), 1e-3);
    dialog.AutoButton->click();
    EXPECT_NEAR(dialog.Offset->value(), 2.0, 1.0 / 60);
}

// Runs without GPS time leave the button off and the dialog where it opened before.
TEST(FormComposite, SyncDialogWithoutGpsKeepsItsStart) {
    Window w(EditionHD2);
    SettingsIn(w.dir);
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 3)));
    cliptest::TClipRecipe recipe;
    recipe.Seconds = 1;
    cliptest::MakeClip(w.dir / "camera.mp4", recipe);
    TCompositeChoices choices;
    choices.Sync = 0.5;
    TSyncDialog dialog(w.form.Model(), Q(w.dir / "camera.mp4"), choices, std::nullopt);
    QString error;
    ASSERT_TRUE(dialog.Open(error)) << error.toStdString();
    EXPECT_FALSE(dialog.AutoButton->isEnabled());
    EXPECT_NEAR(dialog.Offset->value(), 0.5, 1e-9);
}
