// The 出力 menu: an MP4, or a transparent overlay (.mov or .webm), beside the AVI button.
#include <QAction>
#include <QApplication>
#include <QMenu>

#include "app/MainWindow.h"

namespace {
constexpr int ProgressInterval = 20;  // frames between progress updates, as the AVI writer's
}  // namespace

void TFormMain::CreateOutputMenu() {
    ActionExportMp4 = MenuOutput->addAction(QStringLiteral("MP4 で出力…"));
    ActionExportMp4->setObjectName(QStringLiteral("ActionExportMp4"));
    ActionExportOverlay = MenuOutput->addAction(QStringLiteral("透過オーバーレイを出力…"));
    ActionExportOverlay->setObjectName(QStringLiteral("ActionExportOverlay"));
    connect(ActionExportMp4, &QAction::triggered, this, &TFormMain::ExportMp4Click);
    connect(ActionExportOverlay, &QAction::triggered, this, &TFormMain::ExportOverlayClick);
    // The media writer reports no progress of its own: the label follows the frames made.
    connect(&exportRun_, &TExportRun::FrameMade, this, [this](int frame) {
        if (exportRun_.MediaExport() && frame % ProgressInterval == 0) AviWriterProgress();
    });
}

void TFormMain::ExportMp4Click() { ExportMedia(false); }

void TFormMain::ExportOverlayClick() { ExportMedia(true); }

void TFormMain::ExportMedia(bool overlay) {
    if (model_.LapDtCount == 0 || exportRun_.Running()) return;
    const auto chosen = dialogs_->SaveMedia(this, SaveAviFolder, overlay);
    if (!chosen) return;
    const QString file = MediaFileName(*chosen, overlay);
    const TMediaContainer container = *MediaContainerFor(file.toStdString());
    TMediaChoice choice = LoadMediaChoice(overlay);
    if (!CodecFits(choice.Codec, container)) choice.Codec = DefaultCodecFor(container);
    if (!dialogs_->MediaOptions(this, choice, container)) return;
    if (!CodecFits(choice.Codec, container)) choice.Codec = DefaultCodecFor(container);
    SaveMediaChoice(choice);

    model_.PlaySpeed = SelectedPlaySpeed();
    SetExportLocked(true);
    SetProgressText(QStringLiteral("."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        exportRun_.StartMedia(
            file.toStdString(),
            {choice.Codec, 0, 0, choice.Rate, TExportRun::QualityForIndex(choice.QualityIndex)});
    } catch (const std::exception& e) {
        SetExportLocked(false);
        QApplication::restoreOverrideCursor();
        ShowError(QString::fromStdString(e.what()));
    }
}
