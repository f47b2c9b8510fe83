#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FormTestSupport.h"

using namespace formtest;
using testsupport::FfprobeFrames;
using testsupport::RunCommand;

namespace {
// Every control of the window's client area a user can operate, found by its type rather than
// taken from the form's own list: buttons, lists and the panels that act as buttons.
std::vector<QWidget*> OperableControls(TFormMain& f) {
    std::vector<QWidget*> found;
    for (QWidget* c : f.Client->findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(c) || qobject_cast<QComboBox*>(c) ||
            qobject_cast<TClickPanel*>(c))
            found.push_back(c);
    }
    return found;
}

std::string Describe(QWidget* c) {
    QString text;
    if (auto* b = qobject_cast<QAbstractButton*>(c)) text = b->text();
    return (QString(c->metaObject()->className()) + " " + c->objectName() + " " + text)
        .toStdString();
}
}  // namespace

TEST(FormExport, ARunLocksTheControlsAndWritesTheVideo) {
    Window w(EditionSD);
    TFormMain& f = w.form;
    f.show();
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 3)));  // 2 s long
    w.LoadByButton(w.WriteRun("b.dtb", StraightRun(35, 139.0001L, 2)));
    f.ComboBox1->setCurrentIndex(0);
    f.ComboBox1Change();
    f.SpeedButtonx2->click();

    // Each control a user can operate now must be locked during the run.
    std::vector<QWidget*> editing;
    for (QWidget* c : OperableControls(f))
        if (c->isEnabled()) editing.push_back(c);
    ASSERT_GE(editing.size(), 20u);
    std::set<std::string> leftEnabled;
    int framesSeen = 0;
    bool hourglass = true;
    long double scaleAfterWheel = 0, timeBeforeClick = -1, timeAfterClick = -1;
    QObject::connect(&f.ExportRun(), &TExportRun::FrameMade, [&](int n) {
        ++framesSeen;
        for (QWidget* c : editing)
            if (c->isEnabled()) leftEnabled.insert(Describe(c));
        hourglass &= QApplication::overrideCursor() != nullptr &&
                     QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        if (n == 2) {  // the view takes neither the wheel nor a click while the run goes on
            Wheel(f.PaintBoxView, {10, 10}, 120);
            scaleAfterWheel = f.Model().ViewScale;
            timeBeforeClick = f.Model().CurTime.Load();
            QTest::mouseClick(f.PaintBoxView, Qt::LeftButton, {}, QPoint(5, 5));
            timeAfterClick = f.Model().CurTime.Load();
        }
    });
    w.dialogs->Answers.push_back(Q(w.dir / "clip.mov"));
    f.ButtonGo->click();
    ASSERT_TRUE(f.ExportRunning());
    WaitForExport(f);

    EXPECT_EQ(framesSeen, 17);  // 2 s at x2: 0, 0.132, ... 1.98, then 2.0
    EXPECT_TRUE(leftEnabled.empty()) << "not locked: " << *leftEnabled.begin();
    EXPECT_EQ(scaleAfterWheel, 1.0L);
    EXPECT_EQ(timeAfterClick, timeBeforeClick);
    EXPECT_TRUE(hourglass);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (QWidget* c : editing) EXPECT_TRUE(c->isEnabled()) << Describe(c);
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

// Part files of the chosen name from an earlier video: one question names them; "no" abandons
// the export before anything is written, "yes" replaces them, and the folder then holds exactly
// the new video. A split video is announced in Japanese.
TEST(FormExport, EarlierPartFilesAreNamedInOneQuestionAndReplaced) {
    Window w(EditionSD);
    TFormMain& f = w.form;
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 2)));  // 1 s: 17 frames
    f.AviWriter.SetPartSizeLimit(10'000'000);  // 10 frames of 720 x 480 to a part: two parts
    {  // an earlier, longer video of the name in three parts
        TAviWriter earlier(10'000'000);
        earlier.SetFilename((w.dir / "clip.avi").string());
        QImage frame(720, 480, QImage::Format_RGB32);
        frame.fill(Qt::white);
        earlier.BeginVideo(frame);
        for (int k = 0; k < 21; ++k) earlier.AppendFrame(frame);
        earlier.EndFrameInput();
        earlier.CompleteVideo();
        ASSERT_EQ(earlier.PartFileNames().size(), 3u);
    }
    std::map<std::string, std::string> before;
    for (const char* name : {"clip.avi", "clip-2.avi", "clip-3.avi"})
        before[name] = testsupport::ReadFile(w.dir / name);

    w.dialogs->ConfirmAnswer = false;
    w.dialogs->Answers.push_back(Q(w.dir / "clip.avi"));
    f.ButtonGoClick();
    EXPECT_FALSE(f.ExportRunning());
    ASSERT_EQ(w.dialogs->Questions.size(), 1);
    const QString question = w.dialogs->Questions[0];
    EXPECT_TRUE(question.contains("clip-2.avi") && question.contains("clip-3.avi") &&
                question.contains("置き換えますか"))
        << question.toStdString();
    for (const char* name : {"clip.avi", "clip-2.avi", "clip-3.avi"})
        EXPECT_TRUE(testsupport::ReadFile(w.dir / name) == before[name]) << name;
    for (QWidget* c : f.ExportLockedControls()) EXPECT_TRUE(c->isEnabled());
    EXPECT_EQ(f.LabelProgress->text(), ".");

    w.dialogs->ConfirmAnswer = true;
    w.dialogs->Answers.push_back(Q(w.dir / "clip.avi"));
    f.ButtonGoClick();
    WaitForExport(f);
    EXPECT_EQ(w.dialogs->Questions.size(), 2);
    EXPECT_TRUE(w.dialogs->Errors.isEmpty());
    EXPECT_EQ(FfprobeFrames(w.dir / "clip.avi") + FfprobeFrames(w.dir / "clip-2.avi"), 17);
    EXPECT_FALSE(std::filesystem::exists(w.dir / "clip-3.avi"));
    ASSERT_EQ(w.dialogs->Infos.size(), 1);
    EXPECT_TRUE(w.dialogs->Infos[0].startsWith("ビデオを 2 個のファイルに分けて書き出しました"))
        << w.dialogs->Infos[0].toStdString();

    // Without part files of the name there is no question.
    w.dialogs->Answers.push_back(Q(w.dir / "other.avi"));
    f.ButtonGoClick();
    WaitForExport(f);
    EXPECT_EQ(w.dialogs->Questions.size(), 2);
}

// Closing the window stops the export at its next frame; the video cut short is removed and an
// earlier video of the name stays as it was.
TEST(FormExport, ClosingTheWindowMidRunRemovesThePartialFileThenCloses) {
    Window w(EditionSD);
    TFormMain& f = w.form;
    f.show();
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 60)));  // 59 s: 895 frames
    QObject::connect(&f.ExportRun(), &TExportRun::FrameMade, [&](int n) {
        if (n == 3) f.close();
    });
    testsupport::WriteFile(w.dir / "clip.avi", "an earlier video");
    w.dialogs->Answers.push_back(Q(w.dir / "clip.avi"));
    f.ButtonGoClick();
    WaitForExport(f);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(testsupport::ReadFile(w.dir / "clip.avi"), "an earlier video");
    for (const auto& e : std::filesystem::directory_iterator(w.dir.Path()))
        EXPECT_NE(e.path().extension(), ".part") << e.path();  // nothing left over
    EXPECT_TRUE(w.dialogs->Errors.isEmpty());
    EXPECT_EQ(testsupport::ReadFile(w.dir / std::string(EditionSD.SettingsFileName)), "0\r\n");
}
