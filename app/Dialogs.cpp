#include "app/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "app/CompressorDialog.h"
#include "app/MediaOptionsDialog.h"

namespace {
std::optional<QString> OpenFile(QWidget* parent, const QString& folder, const QString& filter) {
    QFileDialog dialog(parent, QString(), folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
}
}  // namespace

std::optional<QString> TDialogs::OpenDtb(QWidget* parent, const QString& folder) {
    return OpenFile(parent, folder, QStringLiteral("走行データ (*.dtb)"));
}

std::optional<QString> TDialogs::OpenPth(QWidget* parent, const QString& folder) {
    return OpenFile(parent, folder, QStringLiteral("コース図 (*.pth)"));
}

std::optional<QString> TDialogs::SaveAvi(QWidget* parent, const QString& folder) {
    QFileDialog dialog(parent, QString(), folder, QStringLiteral("AVIファイル (*.avi)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);  // ask before overwriting
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
}

std::optional<QString> TDialogs::SaveMedia(QWidget* parent, const QString& folder, bool overlay) {
    QFileDialog dialog(parent, QString(), folder, MediaSaveFilter(overlay));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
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

void TDialogs::ShowError(QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), message);
}

void TDialogs::ShowInfo(QWidget* parent, const QString& message) {
    QMessageBox::information(parent, QApplication::applicationDisplayName(), message);
}

TCompressorConfigure TDialogs::CompressorDialog(QWidget* parent) {
    return CompressorDialogFor(parent);
}
