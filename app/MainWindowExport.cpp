// The export: its start and end, the progress label, the compressor and quality choice.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "app/MainWindow.h"
#include "app/MainWindowEdit.h"
#include "app/MainWindowFiles.h"
#include "app/MainWindowPlayback.h"
#include "app/MainWindowProgress.h"
#include "app/MainWindowUnits.h"
#include "app/Messages.h"
#include "app/Settings.h"
#include "app/UserPreferences.h"

// Every control that could change the runs, the view, the compressor, the quality or the playback
// while frames are written, with one clear button for each of the MaxSlots slots.
std::vector<QWidget*> TFormMain::ExportLockedControls() const {
    std::vector<QWidget*> list{SpeedButtonLoad};
    for (int k = 0; k < model_.MaxSlots; ++k) list.push_back(SpeedButtonClr[k]);
    list.insert(list.end(), {SpeedButtonZin, SpeedButtonZout, SpeedButtonLdPth, SpeedButtonE,
                             SpeedButtonW, SpeedButtonS, SpeedButtonN, ComboBox1, ButtonSetup,
                             ComboBox3, ButtonGo, SpeedButtonx1, SpeedButtonx2, SpeedButtonx4,
                             SpeedButtonx8, SpeedButtonx05, PanelViewRdu});
    return list;
}

void TFormMain::SetExportLocked(bool locked) {
    for (QWidget* w : ExportLockedControls()) w->setEnabled(!locked);
    Player->SetPlaybackLocked(locked);
    // MenuOutput holds the MP4 and overlay exports and the camera composite.
    MenuOutput->setEnabled(!locked);        // no second export from the menu meanwhile
    Units->MenuUnits->setEnabled(!locked);  // the frames keep the units they started with
    Edit->SetLocked(locked);
    if (locked)
        Progress->Started();
    else
        Progress->Ended();
}

void TFormMain::ButtonGoClick() {
    if (model_.LapDtCount == 0) return;
    // The save dialog opens in the last output folder, and a cancel ends here with nothing
    // changed.
    const auto chosen = dialogs_->SaveAvi(this, SaveAviFolder);
    if (!chosen) return;
    // The folder is remembered before the name is checked, so even a refused name moves the next
    // dialog to that folder.
    RememberOutputFolder(*chosen);
    // Every later check and the export itself use the name AviFileName gives, not the one typed.
    const std::string fileName = TExportRun::AviFileName(chosen->toStdString());
    // RefuseAsOutput shows its own message when the name is a file the window has read, so nothing
    // more is said here.
    if (Files->RefuseAsOutput(QString::fromStdString(fileName))) return;
    // The new video takes the place of the earlier one's part files too: one question for them.
    const std::vector<std::string> parts = ExistingPartFiles(fileName);
    // All existing part files are named in one confirmation; declining leaves the window
    // untouched, because nothing has been locked yet.
    if (!parts.empty()) {
        QString names;
        for (const std::string& p : parts)
            names += "\n" + QFileInfo(QString::fromStdString(p)).fileName();
        const QString question =
            tr("同じ名前の分割ファイルが既にあります。%1\n\n置き換えますか？").arg(names);
        if (!dialogs_->Confirm(this, question)) return;
    }
    // Playback stops and the speed chosen in the window is stored in the model before the controls
    // are locked.
    Player->StopPlayback();
    model_.PlaySpeed = SelectedPlaySpeed();
    SetExportLocked(true);
    SetProgressText(QStringLiteral("."));
    // The wait cursor stays until ExportFinished or the catch below restores it; each
    // setOverrideCursor needs exactly one restoreOverrideCursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // If Start throws, the catch below undoes the lock and the cursor that were set just
        // above.
        exportRun_.Start(fileName, TExportRun::QualityForIndex(ComboBox3->currentIndex()));
    } catch (const std::exception& e) {
        // The video could not begin: nothing runs, so the window returns to where it was.
        SetExportLocked(false);
        QApplication::restoreOverrideCursor();
        ShowError(WindowMessage(e.what()));
    }
}

void TFormMain::RememberOutputFolder(const QString& file) {
    SaveAviFolder = QFileInfo(file).absolutePath();
    UserPreferences().setValue(QLatin1String(OutputFolderSetting), SaveAviFolder);
}

// The label shows how far the model's current time, read through Load, has come towards EndTime.
void TFormMain::AviWriterProgress() {
    SetProgressText(QString::fromStdString(ProgressText(model_.CurTime.Load(), model_.EndTime)));
}

void TFormMain::ExportFinished() {
    // One last progress update, so the label shows the final position before the controls are
    // freed.
    AviWriterProgress();
    SetExportLocked(false);
    QApplication::restoreOverrideCursor();
    const auto files = exportRun_.Files();
    QString message;
    // An error message comes first, and the notes on split files and on kept files follow, each
    // after a blank line.
    if (!exportRun_.Error().empty()) message = WindowMessage(exportRun_.Error());
    // Only a video split into two or more files lists its files; a single file needs no note.
    if (files.size() > 1) {
        QString list;
        for (const std::string& f : files) list += "\n" + QString::fromStdString(f);
        if (!message.isEmpty()) message += "\n\n";
        message += tr("ビデオを %1 個のファイルに分けて書き出しました:").arg(files.size()) + list;
    }
    const auto kept = exportRun_.KeptFiles();
    if (!kept.empty()) {
        QString list;
        for (const std::string& f : kept) list += "\n" + QString::fromStdString(f);
        if (!message.isEmpty()) message += "\n\n";
        message +=
            tr("次のファイルはこのビデオの分割ファイルではないため、そのまま残しました:") + list;
    }
    // With an error, the whole message is shown as an error. A finished, uncancelled export while
    // the window stays open goes to the progress display with its first file. Otherwise, any notes
    // are shown as plain information.
    if (!exportRun_.Error().empty())
        ShowError(message);
    else if (!files.empty() && !exportRun_.Cancelled() && !Closing())
        Progress->Done(QString::fromStdString(files.front()), message);
    else if (!message.isEmpty())
        dialogs_->ShowInfo(this, message);
    ExportEnded();
}

void TFormMain::FillCompressorList() {
    // Each entry keeps its compressor's code as its data.
    for (const auto& item : AviWriter.CompressorItems())
        ComboBox1->addItem(QString::fromStdString(item.Text), QString::fromStdString(item.Code));
    ComboBox1->setCurrentIndex(RestoredIndex(model_.SavedCodecIndex, ComboBox1->count()));
    // The list keeps its place and width; its drop-down is as wide as the longest name.
    QAbstractItemView* list = ComboBox1->view();
    // The widest item text in the drop-down's font: for names 120 and 180 pixels wide this ends at
    // 180, and the list is then at least 180 plus the margins, both frame edges and a scroll bar
    // wide.
    int widest = 0;
    for (int i = 0; i < ComboBox1->count(); ++i)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(ComboBox1->itemText(i)));
    constexpr int ItemMargins = 16;  // the item's own padding on both sides
    list->setMinimumWidth(widest + ItemMargins + list->frameWidth() * 2 +
                          list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Without eliding, a long name is never cut short with an ellipsis once the list is wide
    // enough.
    list->setTextElideMode(Qt::ElideNone);
    // The restored choice is handed to the writer at once, so a compressor that cannot be selected
    // is reported at start-up.
    ApplyCompressorChoice();
}

bool TFormMain::ApplyCompressorChoice() {
    const int index = ComboBox1->currentIndex();
    try {
        // The compressor is named by the item's data, not by its shown text.
        AviWriter.SelectCompressor(ComboBox1->itemData(index).toString().toStdString());
        return true;
    } catch (const std::exception& e) {
        // The list keeps showing the choice; exports go uncompressed until another one succeeds.
        ShowError(WindowMessage(e.what()));
        return false;
    }
}

void TFormMain::ComboBox1Change() {
    // Focus moves on to the settings button only after the choice succeeds.
    if (ApplyCompressorChoice()) ButtonSetup->setFocus();
}

void TFormMain::ButtonSetupClick() {
    // Item 0 opens no settings dialog; for the others, the dialog's answer goes to the writer.
    if (ComboBox1->currentIndex() > 0)
        AviWriter.ConfigureCompressor(dialogs_->CompressorDialog(this));
}

void TFormMain::ComboBox3Change() {
    // The quality reaches the writer as soon as the choice changes, then focus moves to the start
    // button.
    AviWriter.SetQuality(TExportRun::QualityForIndex(ComboBox3->currentIndex()));
    ButtonGo->setFocus();
}
