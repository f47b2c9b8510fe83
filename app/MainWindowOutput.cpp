/*
 * Adds the MP4 and transparent-overlay items to the output menu and starts either export through
 * the form's export run. Both go through ExportMedia, which checks the output name, fits the saved
 * codec to the chosen container, and locks the window as the AVI export does. A FrameMade
 * connection drives the progress label for media exports.
 */
#include "app/MainWindowOutput.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "app/MainWindow.h"
#include "app/MainWindowFiles.h"
#include "app/Messages.h"

namespace {
constexpr int ProgressInterval = 20;  // frames between progress updates, as the AVI writer's
}  // namespace

TOutputController::TOutputController(TFormMain& form) : QObject(&form), form_(form) {
    ActionExportMp4 = form_.MenuOutput->addAction(tr("MP4 で出力…"));
    ActionExportMp4->setObjectName(QStringLiteral("ActionExportMp4"));
    ActionExportOverlay = form_.MenuOutput->addAction(tr("透過オーバーレイを出力…"));
    ActionExportOverlay->setObjectName(QStringLiteral("ActionExportOverlay"));
    connect(ActionExportMp4, &QAction::triggered, this, &TOutputController::ExportMp4Click);
    connect(ActionExportOverlay, &QAction::triggered, this, &TOutputController::ExportOverlayClick);
    // The media writer reports no progress of its own: the label follows the frames made.
    connect(&form_.ExportRun(), &TExportRun::FrameMade, this, [this](int frame) {
        // Only media exports update the label here, and only every ProgressInterval frames: frame
        // 40 does, frame 41 does not.
        if (form_.ExportRun().MediaExport() && frame % ProgressInterval == 0)
            form_.AviWriterProgress();
    });
}

void TOutputController::ExportMp4Click() { ExportMedia(false); }

void TOutputController::ExportOverlayClick() { ExportMedia(true); }

void TOutputController::ExportMedia(bool overlay) {
    TModel& model = form_.Model();
    // Refuses with no runs loaded or while another export runs.
    if (model.LapDtCount == 0 || form_.ExportRunning()) return;
    const auto chosen = form_.Dialogs().SaveMedia(&form_, form_.SaveAviFolder, overlay);
    if (!chosen) return;
    form_.RememberOutputFolder(*chosen);
    // The name is settled by MediaFileName before the input check and the container lookup, so
    // both see the name that will be written.
    const QString file = MediaFileName(*chosen, overlay);
    if (form_.Files->RefuseAsOutput(file)) return;
    const TMediaContainer container = *MediaContainerFor(file.toStdString());
    TMediaChoice choice = LoadMediaChoice(overlay);
    // A codec saved for another container is replaced by that container's default before the
    // options dialog shows it.
    if (!CodecFits(choice.Codec, container)) choice.Codec = DefaultCodecFor(container);
    if (!form_.Dialogs().MediaOptions(&form_, choice, container)) return;
    // Checked again after the dialog, so the choice that is saved and used always fits the
    // container.
    if (!CodecFits(choice.Codec, container)) choice.Codec = DefaultCodecFor(container);
    SaveMediaChoice(choice);

    // From here on, the order of steps is the same as in ButtonGoClick.
    model.PlaySpeed = form_.SelectedPlaySpeed();
    form_.SetExportLocked(true);
    form_.SetProgressText(QStringLiteral("."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The quality index passes through the same QualityForIndex mapping as the AVI export's
        // quality list.
        form_.ExportRun().StartMedia(
            file.toStdString(),
            {choice.Codec, 0, 0, choice.Rate, TExportRun::QualityForIndex(choice.QualityIndex)});
    } catch (const std::exception& e) {
        // A failed start undoes the lock and the cursor, then shows why.
        form_.SetExportLocked(false);
        QApplication::restoreOverrideCursor();
        form_.ShowError(WindowMessage(e.what()));
    }
}
