/*
 * Builds and shows the Qt dialogs behind TDialogs: open dialogs for run, course-map and session
 * files, save dialogs for AVI and media output, message boxes, and hand-offs to the media-options,
 * lap-list and compressor dialogs. Every file dialog starts in the folder NearestExistingFolder
 * gives. Each file picker returns the first selected file, or nothing when it is cancelled or
 * nothing is selected. Filters are kept as "caption|pattern" strings and become Qt filters through
 * QtFilter after translation.
 */
#include "app/Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "app/CompressorDialog.h"
#include "app/MediaOptionsDialog.h"

// Translates first and splits afterwards, at the first bar of the translated text. For example
// "caption|*.dtb" becomes "caption (*.dtb)". A text with no bar is returned unchanged.
QString QtFilter(const char* filter) {
    const QString f = QCoreApplication::translate("TDialogs", filter);
    const qsizetype bar = f.indexOf('|');
    return bar < 0 ? f : f.left(bar) + " (" + f.mid(bar + 1) + ")";
}

namespace {
// The shared body of the open pickers. The unique_ptr owns the dialog, and the dialog is destroyed
// when the function returns.
std::optional<QString> OpenFile(QWidget* parent, const QString& folder, const QString& filter) {
    const auto dialog = MakeOpenDialog(parent, folder, filter);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().front();
}
}  // namespace

// Climbs one parent at a time until it reaches a directory. With only "/a" existing,
// "/a/b/missing" goes to "/a/b" and then to "/a". A relative folder is first made absolute against
// the current directory. An empty folder is returned empty, so the dialog keeps Qt's own starting
// place.
QString NearestExistingFolder(const QString& folder) {
    if (folder.isEmpty()) return folder;
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo(path).isDir()) {
        const QString up = QFileInfo(path).path();  // the folder above
        // At the top the parent of a path is the path itself. This check ends the loop there,
        // which otherwise would never stop when not even the root is a directory.
        if (up == path) return QDir::rootPath();
        path = up;
    }
    return path;
}

std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const QString& folder,
                                            const QString& filter) {
    auto dialog =
        std::make_unique<QFileDialog>(parent, QString(), NearestExistingFolder(folder), filter);
    // ExistingFile accepts only one file, and only one that exists.
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    return dialog;
}

std::unique_ptr<QFileDialog> MakeSaveAviDialog(QWidget* parent, const QString& folder) {
    auto dialog = std::make_unique<QFileDialog>(parent, QString(), NearestExistingFolder(folder),
                                                QtFilter(FilterAvi));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, which a new output needs.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);  // ask before overwriting
    dialog->setSizeGripEnabled(true);
    return dialog;
}

std::optional<QString> TDialogs::OpenDtb(QWidget* parent, const QString& folder) {
    return OpenFile(parent, folder, QtFilter(FilterDtb));
}

std::optional<QString> TDialogs::OpenPth(QWidget* parent, const QString& folder) {
    return OpenFile(parent, folder, QtFilter(FilterPth));
}

std::optional<QString> TDialogs::SaveAvi(QWidget* parent, const QString& folder) {
    // Goes through MakeSaveAviDialog, so the dialog's setup can be checked without showing it.
    const auto dialog = MakeSaveAviDialog(parent, folder);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().front();
}

std::optional<QString> TDialogs::SaveMedia(QWidget* parent, const QString& folder, bool overlay) {
    QFileDialog dialog(parent, QString(), NearestExistingFolder(folder), MediaSaveFilter(overlay));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // ".webm" is added only for an overlay, only when the chosen filter mentions webm, and only
    // when the name has no suffix. With the WebM filter, "clip" becomes "clip.webm". Any other
    // name is returned as typed.
    QString chosen = dialog.selectedFiles().front();
    // A name typed without extension takes the one of the filter in use.
    if (overlay && QFileInfo(chosen).suffix().isEmpty() &&
        dialog.selectedNameFilter().contains(QLatin1String("webm")))
        chosen += QStringLiteral(".webm");
    return chosen;
}

bool TDialogs::MediaOptions(QWidget* parent, TMediaChoice& choice, TMediaContainer container) {
    return ShowMediaOptionsDialog(parent, choice, container);
}

std::optional<QString> TDialogs::OpenSession(QWidget* parent, const QString& folder) {
    // The trailing "(*)" entry lets any file be picked, since the format is judged from the
    // content and not from the name.
    return OpenFile(
        parent, folder,
        QCoreApplication::translate("TDialogs",
                                    "他のロガーの記録 (*.gpx *.nmea *.nma *.nme *.log *.txt *.csv "
                                    "*.vbo *.fit *.mp4 *.mov *.lrv);;すべてのファイル (*)"));
}

std::optional<std::vector<int>> TDialogs::ChooseLaps(QWidget* parent, const QString& fileName,
                                                     const QString& report,
                                                     const std::vector<TLapListRow>& rows,
                                                     TUnits units) {
    return ShowLapList(parent, fileName, report, rows, units);
}

void TDialogs::ShowError(QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), message);
}

void TDialogs::ShowInfo(QWidget* parent, const QString& message) {
    QMessageBox::information(parent, QApplication::applicationDisplayName(), message);
}

TExportDoneChoice TDialogs::ExportDone(QWidget* parent, const QString& file,
                                       const QString& details) {
    // Close is the only standard button. Escape or the window's close button also end with no
    // action button clicked, which falls through to Close.
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(),
                    QCoreApplication::translate("TDialogs", "出力が完了しました:\n%1").arg(file),
                    QMessageBox::Close, parent);
    if (!details.isEmpty()) box.setInformativeText(details);
    QPushButton* folder = box.addButton(QCoreApplication::translate("TDialogs", "フォルダを開く"),
                                        QMessageBox::ActionRole);
    QPushButton* play =
        box.addButton(QCoreApplication::translate("TDialogs", "再生"), QMessageBox::ActionRole);
    box.exec();
    // The clicked button is matched by pointer against the two buttons added above.
    if (box.clickedButton() == folder) return TExportDoneChoice::OpenFolder;
    if (box.clickedButton() == play) return TExportDoneChoice::Play;
    return TExportDoneChoice::Close;
}

bool TDialogs::Confirm(QWidget* parent, const QString& question) {
    // No is the default button. Any answer other than Yes, closing the box included, gives false.
    return QMessageBox::question(parent, QApplication::applicationDisplayName(), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

TCompressorConfigure TDialogs::CompressorDialog(QWidget* parent) {
    return CompressorDialogFor(parent);
}
