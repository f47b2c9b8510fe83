#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <deque>
#include <functional>

#include "FormTestSupport.h"
#include "app/SideBySideDialog.h"
#include "app/UserPreferences.h"
#include "support/CameraClips.h"
#include "support/GpsClips.h"

using namespace formtest;

namespace {

// Answers the side-by-side's dialogs: the cameras in turn, the save dialog, the sync dialog and the
// side-by-side dialog through scripts.
class ScriptedSideBySideDialogs : public TSideBySideDialogs {
  public:
    std::optional<QString> OpenCamera(QWidget*, const QString&) override {
        if (Cameras.empty()) return std::nullopt;
        const QString file = Cameras.front();
        Cameras.pop_front();
        return file;
    }
    std::optional<QString> SaveMp4(QWidget*, const QString& folder) override {
        SaveFolders << folder;
        return Output;
    }
    bool RunSyncDialog(TSyncDialog& dialog) override { return Sync && Sync(dialog); }
    bool RunSideBySideDialog(TSideBySideDialog& dialog) override {
        ++Shown;
        return Side && Side(dialog);
    }
    std::deque<QString> Cameras;
    std::optional<QString> Output;
    QStringList SaveFolders;  // where each save dialog started
    std::function<bool(TSyncDialog&)> Sync;
    std::function<bool(TSideBySideDialog&)> Side;
    int Shown = 0;
};

QAction* MenuAction(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

}  // namespace

// Through the menu: one run is not enough; with two, a camera for each (the second's sync set in
// the composite's sync dialog), the alignment and the size, then the export with the controls
// locked and the progress shown, and a video of the size chosen.
TEST(FormSideBySide, DialogCamerasSyncAndExport) {
    Window w(EditionHD2);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(w.dir / "settings"));
    UserPreferences().clear();
    TFormMain& f = w.form;
    f.show();
    QAction* action = MenuAction(f.MenuOutput, QStringLiteral("車載映像を並べて比較…"));
    ASSERT_NE(action, nullptr);
    auto dialogs = std::make_shared<ScriptedSideBySideDialogs>();
    f.SideBySide->SetDialogs(dialogs);

    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 3)));
    action->trigger();
    EXPECT_EQ(dialogs->Shown, 0);
    ASSERT_EQ(w.dialogs->Errors.size(), 1);
    w.dialogs->Errors.clear();

    w.LoadByButton(w.WriteRun("b.dtb", StraightRun(35, 139, 4, 40)));
    cliptest::TClipRecipe recipe;
    recipe.Seconds = 3;
    cliptest::MakeClip(w.dir / "a.mp4", recipe);
    cliptest::MakeClip(w.dir / "b.mp4", recipe);
    dialogs->Cameras = {Q(w.dir / "a.mp4"), Q(w.dir / "b.mp4")};
    dialogs->Output = Q(w.dir / "side");  // the extension is added
    dialogs->Sync = [](TSyncDialog& d) {
        d.Offset->setValue(0.5);
        return true;
    };
    dialogs->Side = [](TSideBySideDialog& d) {
        EXPECT_EQ(d.Rows.size(), 2u);
        EXPECT_EQ(d.Rows[1].Name->text(), "b");
        EXPECT_FALSE(d.OkButton->isEnabled());
        d.Rows[0].Choose->click();
        EXPECT_FALSE(d.OkButton->isEnabled());  // one camera is not a comparison
        d.Rows[1].Choose->click();
        EXPECT_TRUE(d.OkButton->isEnabled());
        EXPECT_EQ(d.Rows[1].Camera->text(), "b.mp4");
        d.Rows[1].SyncButton->click();
        EXPECT_DOUBLE_EQ(d.Rows[1].Sync->value(), 0.5);
        d.AlignChoice->setCurrentIndex(1);  // by place
        d.SizeChoice->setCurrentIndex(2);   // 960 x 540
        const TSideBySideJob job = d.Job();
        EXPECT_EQ(job.Align, TSideAlign::Place);
        EXPECT_EQ(job.Cameras.size(), 2u);
        d.Rows[0].Clear->click();
        EXPECT_FALSE(d.OkButton->isEnabled());  // the reference needs its camera
        d.Rows[0].Choose->click();              // no file chosen: stays without one
        EXPECT_FALSE(d.OkButton->isEnabled());
        d.SetCamera(0, d.CameraFolder() + "/a.mp4");
        EXPECT_TRUE(d.OkButton->isEnabled());
        return true;
    };
    bool lockedThroughout = true;
    int progressSeen = 0;
    QObject::connect(&f.SideBySide->Export(), &TSideBySideExport::Progress, [&](double) {
        ++progressSeen;
        for (QWidget* c : f.ExportLockedControls()) lockedThroughout &= !c->isEnabled();
        lockedThroughout &= !f.MenuOutput->isEnabled();
    });
    action->trigger();
    EXPECT_EQ(dialogs->Shown, 1);
    ASSERT_TRUE(f.SideBySide->Running());
    WaitWhile([&] { return f.SideBySide->Running(); });

    EXPECT_TRUE(w.dialogs->Errors.isEmpty()) << w.dialogs->Errors.join("\n").toStdString();
    // Run b (3 s from 0.5 s) goes on past its camera's 3.003 s: the notice says so.
    ASSERT_EQ(w.dialogs->Infos.size(), 1);
    EXPECT_TRUE(w.dialogs->Infos[0].contains(
        QStringLiteral("車載映像が 3.003 秒で終わります。走行2は 3.500 秒まで続くため")))
        << w.dialogs->Infos[0].toStdString();
    EXPECT_GT(progressSeen, 0);
    EXPECT_TRUE(lockedThroughout);
    for (QWidget* c : f.ExportLockedControls()) EXPECT_TRUE(c->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(f.LabelProgress->text(), "100%");
    const auto video = testsupport::FfprobeVideo(w.dir / "side.mp4");
    ASSERT_FALSE(video.empty());
    EXPECT_EQ(video.at("width"), "960");
    EXPECT_EQ(video.at("height"), "540");
    // The reference's lap (2 s) with 3 s before and after, at its camera's rate.
    EXPECT_EQ(video.at("nb_read_frames"), "240");
}

// The camera exports take the window's last output folder as the other exports do: each save
// dialog starts in the folder the last export of any kind wrote to, and each remembers its own.
// A camera recorded in chapters is chosen by its first file and goes in whole.
TEST(FormSideBySide, CameraExportsShareTheLastOutputFolderAndTakeChapters) {
    Window w(EditionHD2);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(w.dir / "settings"));
    UserPreferences().clear();
    TFormMain& f = w.form;
    auto dialogs = std::make_shared<ScriptedSideBySideDialogs>();
    f.SideBySide->SetDialogs(dialogs);
    f.Composite->SetCompositeDialogs(dialogs);
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 3)));
    w.LoadByButton(w.WriteRun("b.dtb", StraightRun(35, 139, 4, 40)));
    const auto chapters = gpsclip::MakePlainChapters(w.dir / "GX010051.MP4", 3, 1);
    ASSERT_EQ(chapters.size(), 3u);
    cliptest::TClipRecipe clip;
    clip.Seconds = 3;
    cliptest::MakeClip(w.dir / "b.mp4", clip);
    for (const char* folder : {"avi", "side", "composite"})
        std::filesystem::create_directories(w.dir / folder);

    // An AVI first: its folder becomes the last output folder.
    w.dialogs->Answers << Q(w.dir / "avi" / "lap.avi");
    f.ButtonGoClick();
    WaitForExport(f);
    ASSERT_EQ(f.SaveAviFolder, Q(w.dir / "avi"));

    dialogs->Cameras = {Q(chapters[0]), Q(w.dir / "b.mp4")};
    dialogs->Output = Q(w.dir / "side" / "side.mp4");
    dialogs->Side = [&](TSideBySideDialog& d) {
        d.Rows[0].Choose->click();
        d.Rows[1].Choose->click();
        d.Rows[1].Sync->setValue(0.5);
        const TSideBySideJob job = d.Job();
        EXPECT_EQ(job.Cameras[0].Chapters.size(), 3u);
        EXPECT_EQ(job.Cameras[1].Chapters, std::vector<std::string>{(w.dir / "b.mp4").string()});
        return true;
    };
    f.SideBySide->SideBySideClick();
    WaitWhile([&] { return f.SideBySide->Running(); });
    EXPECT_TRUE(w.dialogs->Errors.isEmpty()) << w.dialogs->Errors.join("\n").toStdString();
    EXPECT_TRUE(std::filesystem::exists(w.dir / "side" / "side.mp4"));
    EXPECT_EQ(f.SaveAviFolder, Q(w.dir / "side"));
    EXPECT_EQ(UserPreferences().value(QLatin1String(OutputFolderSetting)).toString(),
              Q(w.dir / "side"));

    dialogs->Cameras = {Q(w.dir / "b.mp4")};
    dialogs->Output = Q(w.dir / "composite" / "onto");
    dialogs->Sync = [](TSyncDialog&) { return true; };
    f.Composite->CompositeClick();
    WaitWhile([&] { return f.Composite->CompositeRunning(); });
    EXPECT_TRUE(std::filesystem::exists(w.dir / "composite" / "onto.mp4"));
    EXPECT_EQ(f.SaveAviFolder, Q(w.dir / "composite"));

    dialogs->Cameras = {Q(chapters[0]), Q(w.dir / "b.mp4")};
    dialogs->Output = std::nullopt;  // cancelled: nothing is remembered
    f.SideBySide->SideBySideClick();
    EXPECT_EQ(dialogs->SaveFolders,
              QStringList({Q(w.dir / "avi"), Q(w.dir / "side"), Q(w.dir / "composite")}));
    EXPECT_EQ(f.SaveAviFolder, Q(w.dir / "composite"));
}

// A recording whose middle chapter is missing is not taken: the run stays without a camera and
// its row names the missing chapter.
TEST(FormSideBySide, AMissingChapterLeavesTheRunWithoutACamera) {
    Window w(EditionHD2);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(w.dir / "settings"));
    UserPreferences().clear();
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 3)));
    w.LoadByButton(w.WriteRun("b.dtb", StraightRun(35, 139, 4, 40)));
    const auto chapters = gpsclip::MakePlainChapters(w.dir / "GX010061.MP4", 3, 1);
    ASSERT_EQ(chapters.size(), 3u);
    std::filesystem::remove(chapters[1]);
    TSideBySideDialog d(w.form.Model(), std::make_shared<ScriptedSideBySideDialogs>(),
                        Q(w.dir.Path()));
    d.SetCamera(0, Q(chapters[0]));
    EXPECT_TRUE(d.Rows[0].File.isEmpty());
    EXPECT_EQ(d.Rows[0].Camera->text(), "なし");
    // Said in the window's language, naming the missing file.
    const QString how = d.Rows[0].How->text();
    EXPECT_TRUE(how.contains("GX020061.MP4") && how.contains("チャプター")) << how.toStdString();
    EXPECT_TRUE(d.Job().Cameras.empty());
}

// A camera of either pane, or a later chapter of one, chosen as the output is refused with a
// message, and the camera's file stays as it was.
TEST(FormSideBySide, ACameraChosenAsTheOutputIsRefused) {
    Window w(EditionHD2);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(w.dir / "settings"));
    UserPreferences().clear();
    TFormMain& f = w.form;
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 3)));
    w.LoadByButton(w.WriteRun("b.dtb", StraightRun(35, 139, 4, 40)));
    cliptest::TClipRecipe clip;
    clip.Seconds = 2;
    cliptest::MakeClip(w.dir / "a.mp4", clip);
    const auto chapters = gpsclip::MakePlainChapters(w.dir / "GX010081.MP4", 2, 1);
    ASSERT_EQ(chapters.size(), 2u);
    for (const auto& output : {w.dir / "a.mp4", chapters[0], chapters[1]}) {
        SCOPED_TRACE(output.filename().string());
        const std::string before = testsupport::ReadFile(output);
        w.dialogs->Errors.clear();
        auto dialogs = std::make_shared<ScriptedSideBySideDialogs>();
        dialogs->Cameras = {Q(w.dir / "a.mp4"), Q(chapters[0])};
        dialogs->Output = Q(output);
        dialogs->Side = [](TSideBySideDialog& d) {
            d.Rows[0].Choose->click();
            d.Rows[1].Choose->click();
            return true;
        };
        f.SideBySide->SetDialogs(dialogs);
        f.SideBySide->SideBySideClick();
        EXPECT_FALSE(f.SideBySide->Running());
        WaitWhile([&] { return f.SideBySide->Running(); });
        ASSERT_EQ(w.dialogs->Errors.size(), 1);
        const QString message = w.dialogs->Errors[0];
        EXPECT_TRUE(message.contains(Q(output)) && message.contains("入力"))
            << message.toStdString();
        EXPECT_EQ(testsupport::ReadFile(output), before);
        EXPECT_FALSE(TemporaryLeftIn(w.dir.Path()));
    }
}
