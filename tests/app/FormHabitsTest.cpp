// The window's desktop habits: the last output folder, save dialogs that start in a folder with no
// name filled in.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>

#include "FormTestSupport.h"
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
}
