// The window's desktop habits: the last output folder, save dialogs that start in a folder with no
// name filled in, an export's progress, stop and notice.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QUrl>
#include <cmath>

#include "FormTestSupport.h"
#include "app/MainWindowComposite.h"
#include "app/MainWindowProgress.h"
#include "app/UserPreferences.h"

using namespace formtest;

namespace {
// The folder and the file name the next modal file dialog opens with; the dialog is then cancelled.
struct TOpenedDialog {
    QString Folder = QStringLiteral("(none)");
    QString Name = QStringLiteral("(none)");
};
void WatchNextFileDialog(TOpenedDialog& seen) {
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        seen.Folder = dialog->directory().absolutePath();
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            seen.Name = edit->text();
        dialog->reject();
    });
}
}  // namespace

TEST(FormHabits, TheLastOutputFolderIsRememberedAndSaveDialogsFillInNoName) {
    Window w(EditionHD2);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(w.dir / "prefs"));
    TFormMain& f = w.form;
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 3)));
    std::filesystem::create_directories(w.dir / "videos");
    w.dialogs->Answers << Q(w.dir / "videos" / "lap.avi");
    f.ButtonGoClick();
    WaitForExport(f);
    EXPECT_EQ(f.SaveAviFolder, Q(w.dir / "videos"));
    {
        Window again(EditionHD2);
        EXPECT_EQ(again.form.SaveAviFolder, Q(w.dir / "videos"));
    }
    // A remembered folder that is gone: the documents folder again.
    std::filesystem::remove_all(w.dir / "videos");
    {
        Window again(EditionHD2);
        EXPECT_EQ(again.form.SaveAviFolder, Q(again.dir.Path()));
    }

    // A missing folder gives the nearest one above it and never its name as the file's name.
    for (const bool overlay : {false, true}) {
        TOpenedDialog seen;
        WatchNextFileDialog(seen);
        TDialogs real;
        EXPECT_FALSE(real.SaveMedia(&f, Q(w.dir / "videos"), overlay).has_value());
        EXPECT_EQ(seen.Folder, Q(w.dir.Path()));
        EXPECT_EQ(seen.Name, QString());
    }
    // The camera exports' save dialog alike.
    TOpenedDialog seen;
    WatchNextFileDialog(seen);
    TCompositeDialogs camera;
    EXPECT_FALSE(camera.SaveMp4(&f, Q(w.dir / "videos")).has_value());
    EXPECT_EQ(seen.Folder, Q(w.dir.Path()));
    EXPECT_EQ(seen.Name, QString());
}

TEST(FormHabits, TimeLeftFromTheShareMade) {
    struct Case {
        qint64 elapsedMs;
        double share;
        const char* text;
    };
    const Case cases[] = {{0, 0, "残り時間を計算中"},   {5000, 0.005, "残り時間を計算中"},
                          {10000, 0.5, "残り 0:10"},    {60000, 0.25, "残り 3:00"},
                          {1000, 1, "残り 0:00"},       {1000, NAN, "残り時間を計算中"},
                          {1000, 2, "残り時間を計算中"}};
    for (const Case& c : cases)
        EXPECT_EQ(TProgressController::TimeLeftText(c.elapsedMs, c.share),
                  QString::fromUtf8(c.text))
            << c.elapsedMs << " " << c.share;
}

TEST(FormHabits, AnExportShowsItsProgressStopsAndOffersItsFile) {
    Window w(EditionSD);
    TFormMain& f = w.form;
    TProgressController& p = *f.Progress;
    QList<QUrl> opened;
    p.OpenUrl = [&opened](const QUrl& url) {
        opened << url;
        return true;
    };
    f.show();
    EXPECT_FALSE(p.ProgressExport->isVisible());
    EXPECT_FALSE(p.ButtonStop->isVisible());
    EXPECT_FALSE(p.ButtonStop->toolTip().isEmpty());

    // The stop button mid-run: the video cut short is removed, the earlier one stays.
    w.LoadByButton(w.WriteRun("long.dtb", StraightRun(35, 139, 60)));
    bool shown = false;
    int value = 0;
    QString format;
    const auto watch = QObject::connect(&f.ExportRun(), &TExportRun::FrameMade, [&](int n) {
        if (n != 45) return;
        shown = p.ProgressExport->isVisible() && p.ButtonStop->isVisible();
        value = p.ProgressExport->value();
        format = p.ProgressExport->format();
        p.ButtonStop->click();
    });
    testsupport::WriteFile(w.dir / "clip.avi", "an earlier video");
    w.dialogs->Answers << Q(w.dir / "clip.avi");
    f.ButtonGoClick();
    WaitForExport(f);
    QObject::disconnect(watch);
    EXPECT_TRUE(shown);
    EXPECT_GT(value, 0);
    EXPECT_TRUE(format.contains("残り")) << format.toStdString();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(testsupport::ReadFile(w.dir / "clip.avi"), "an earlier video");
    for (const auto& e : std::filesystem::directory_iterator(w.dir.Path()))
        EXPECT_NE(e.path().extension(), ".part") << e.path();
    EXPECT_TRUE(w.dialogs->DoneFiles.isEmpty());
    EXPECT_TRUE(w.dialogs->Errors.isEmpty());
    EXPECT_FALSE(p.ProgressExport->isVisible());
    EXPECT_TRUE(f.ButtonGo->isEnabled());

    // To the end: the notice, then the folder or the video as the user chose.
    f.RemoveSlotClick(0);
    w.LoadByButton(w.WriteRun("short.dtb", StraightRun(35, 139, 2)));
    for (const TExportDoneChoice choice :
         {TExportDoneChoice::OpenFolder, TExportDoneChoice::Play, TExportDoneChoice::Close}) {
        w.dialogs->DoneAnswer = choice;
        w.dialogs->Answers << Q(w.dir / "short.avi");
        f.ButtonGoClick();
        WaitForExport(f);
    }
    EXPECT_EQ(w.dialogs->DoneFiles, QStringList(3, Q(w.dir / "short.avi")));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(Q(w.dir.Path())),
                                   QUrl::fromLocalFile(Q(w.dir / "short.avi"))}));
    EXPECT_TRUE(w.dialogs->Infos.isEmpty());  // one file, nothing more to say
}

TEST(FormHabits, EveryButtonHasAHintAndCompressorNamesAreNotCut) {
    for (const TEdition* e : AllEditions) {
        SCOPED_TRACE(e->ProgramName);
        Window w(*e);
        TFormMain& f = w.form;
        f.show();
        for (QAbstractButton* b : f.findChildren<QAbstractButton*>()) {
            if (b->objectName().startsWith(QLatin1String("qt_"))) continue;  // Qt's own parts
            EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
        }
        QAbstractItemView* list = f.ComboBox1->view();
        for (int i = 0; i < f.ComboBox1->count(); ++i)
            EXPECT_LE(list->fontMetrics().horizontalAdvance(f.ComboBox1->itemText(i)),
                      list->minimumWidth())
                << f.ComboBox1->itemText(i).toStdString();
        EXPECT_EQ(f.ComboBox1->width(), 145);  // the list itself keeps its width
    }
}
