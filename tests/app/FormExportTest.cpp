#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "FormTestSupport.h"

using namespace formtest;
using testsupport::FfprobeFrames;
using testsupport::RunCommand;

TEST(FormExport, ARunLocksTheControlsAndWritesTheVideo) {
    Window w(EditionSD);
    TFormMain& f = w.form;
    f.show();
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 3)));  // 2 s long
    w.LoadByButton(w.WriteRun("b.dtb", StraightRun(35, 139.0001L, 2)));
    f.ComboBox1->setCurrentIndex(0);
    f.ComboBox1Change();
    f.SpeedButtonx2->click();

    int framesSeen = 0;
    bool lockedThroughout = true;
    bool hourglass = true;
    QObject::connect(&f.ExportRun(), &TExportRun::FrameMade, [&](int) {
        ++framesSeen;
        for (QWidget* c : f.ExportLockedControls()) lockedThroughout &= !c->isEnabled();
        hourglass &= QApplication::overrideCursor() != nullptr &&
                     QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    w.dialogs->Answers.push_back(Q(w.dir / "clip.mov"));
    f.ButtonGo->click();
    ASSERT_TRUE(f.ExportRunning());
    WaitForExport(f);

    EXPECT_EQ(framesSeen, 17);  // 2 s at x2: 0, 0.132, ... 1.98, then 2.0
    EXPECT_TRUE(lockedThroughout);
    EXPECT_TRUE(hourglass);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (QWidget* c : f.ExportLockedControls()) EXPECT_TRUE(c->isEnabled());
    EXPECT_EQ(f.LabelProgress->text(), "100%");
    EXPECT_EQ(f.Model().CurTime.Load(), f.Model().EndTime);
    EXPECT_EQ(f.Model().PlaySpeed, 2);
    EXPECT_FALSE(std::filesystem::exists(w.dir / "clip.mov"));
    EXPECT_EQ(FfprobeFrames(w.dir / "clip.avi"), 17);
    EXPECT_TRUE(w.dialogs->Errors.isEmpty());
}

TEST(FormExport, NothingHappensWithoutRunsOrWhenTheDialogIsCancelled) {
    Window w(EditionHD);
    w.form.ButtonGoClick();
    EXPECT_EQ(w.dialogs->Asked, 0);  // no runs: no dialog
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 3)));
    w.form.ButtonGoClick();  // cancelled
    EXPECT_FALSE(w.form.ExportRunning());
    EXPECT_TRUE(w.form.ButtonGo->isEnabled());
    EXPECT_EQ(w.form.LabelProgress->text(), ".");
}

TEST(FormExport, AVideoThatCannotBeginRestoresTheWindow) {
    Window w(EditionSD);
    TFormMain& f = w.form;
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 3)));
    w.dialogs->Answers.push_back(Q(w.dir / "missing-folder" / "clip.avi"));
    f.ButtonGoClick();
    EXPECT_FALSE(f.ExportRunning());
    ASSERT_EQ(w.dialogs->Errors.size(), 1);
    EXPECT_TRUE(w.dialogs->Errors[0].contains("clip.avi")) << w.dialogs->Errors[0].toStdString();
    for (QWidget* c : f.ExportLockedControls()) EXPECT_TRUE(c->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(w.dir / "missing-folder"));
}

TEST(FormExport, ClosingTheWindowMidRunCompletesTheFileThenCloses) {
    Window w(EditionSD);
    TFormMain& f = w.form;
    f.show();
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 60)));  // 59 s: 895 frames
    QObject::connect(&f.ExportRun(), &TExportRun::FrameMade, [&](int n) {
        if (n == 3) f.close();
    });
    w.dialogs->Answers.push_back(Q(w.dir / "clip.avi"));
    f.ButtonGoClick();
    WaitForExport(f);
    EXPECT_FALSE(f.isVisible());
    const int frames = FfprobeFrames(w.dir / "clip.avi");
    EXPECT_GE(frames, 3);
    EXPECT_LE(frames, 4);
    EXPECT_EQ(testsupport::ReadFile(w.dir / std::string(EditionSD.SettingsFileName)), "0\r\n");
}
