// Several runs' camera videos side by side: "出力" → "車載映像を並べて比較…", its dialog and its
// export.
#include "app/SideBySideDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/MainWindow.h"
#include "app/MainWindowProgress.h"
#include "app/Messages.h"
#include "app/UserPreferences.h"
#include "camera/AutoSync.h"
#include "camera/CameraGps.h"
#include "export/ExportRun.h"

namespace {

// The sync spin box's range; QDoubleSpinBox clamps any value set outside it, an automatic offset
// included.
constexpr double SyncLimit = 1e6;  // seconds either way
constexpr int SyncDecimals = 3;
// The least number of cameras UpdateHint accepts, and also the least number of loaded runs
// SideBySideClick needs before it opens the dialog.
constexpr int MinCameras = 2;

struct TSizeChoice {
    int Width, Height;
};
// In SizeChoice's item order, so Job reads the chosen size by the combo's index; the combo starts
// at index 0, so 1920 × 1080 is the default.
constexpr TSizeChoice Sizes[] = {{1920, 1080}, {1280, 720}, {960, 540}, {3840, 2160}};
// Read with the main window's save folder as the fallback, and written back only when the dialog
// is accepted.
const QString CameraFolderSetting = QStringLiteral("Composite/CameraFolder");

}  // namespace

// The single place the dialog is shown, so that a test's TSideBySideDialogs can answer it without
// exec.
bool TSideBySideDialogs::RunSideBySideDialog(TSideBySideDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

// ---- the dialog ----

TSideBySideDialog::TSideBySideDialog(const TModel& model,
                                     std::shared_ptr<TSideBySideDialogs> dialogs,
                                     QString cameraFolder, QWidget* parent)
    : QDialog(parent),
      model_(model),
      dialogs_(std::move(dialogs)),
      cameraFolder_(std::move(cameraFolder)) {
    setWindowTitle(tr("車載映像を並べて比較"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    grid->addWidget(new QLabel(tr("走行")), 0, 0);
    grid->addWidget(new QLabel(tr("車載映像")), 0, 1);
    grid->addWidget(new QLabel(tr("同期（秒）")), 0, 4);
    // One row per loaded run; slot indexes both model.LapDtRecs and SlotColors, so every loaded
    // slot needs a colour there.
    for (int slot = 0; slot < model.LapDtCount; ++slot) {
        const int row = slot + 1;
        TRow r;
        r.Name = new QLabel(QString::fromStdString(model.LapDtRecs[slot].Name), this);
        const TRgb c = SlotColors[static_cast<std::size_t>(slot)];
        r.Name->setStyleSheet(QStringLiteral("color: rgb(%1, %2, %3); font-weight: bold;")
                                  .arg(c.R)
                                  .arg(c.G)
                                  .arg(c.B));
        r.Camera = new QLabel(tr("なし"), this);
        r.Choose = new QPushButton(tr("映像…"), this);
        r.Clear = new QPushButton(tr("外す"), this);
        r.Sync = new QDoubleSpinBox(this);
        r.Sync->setRange(-SyncLimit, SyncLimit);
        r.Sync->setDecimals(SyncDecimals);
        // One step is one frame at 30 pictures a second; with three decimals it shows as 0.033.
        r.Sync->setSingleStep(1.0 / 30);
        r.SyncButton = new QPushButton(tr("同期…"), this);
        r.How = new QLabel(this);
        grid->addWidget(r.Name, row, 0);
        grid->addWidget(r.Camera, row, 1);
        grid->addWidget(r.Choose, row, 2);
        grid->addWidget(r.Clear, row, 3);
        grid->addWidget(r.Sync, row, 4);
        grid->addWidget(r.SyncButton, row, 5);
        grid->addWidget(r.How, row, 6);
        // Each lambda captures its own slot by value, so each row's buttons act only on that row.
        connect(r.Choose, &QPushButton::clicked, this, [this, slot] { ChooseCamera(slot); });
        connect(r.Clear, &QPushButton::clicked, this, [this, slot] { ClearCamera(slot); });
        connect(r.SyncButton, &QPushButton::clicked, this, [this, slot] { SyncCamera(slot); });
        Rows.push_back(r);
    }
    auto* choices = new QGridLayout;
    layout->addLayout(choices);
    choices->addWidget(new QLabel(tr("揃え方")), 0, 0);
    AlignChoice = new QComboBox(this);
    AlignChoice->addItem(tr("時間（各ラップのスタートから）"));
    AlignChoice->addItem(tr("場所（基準の走行と同じ地点）"));
    choices->addWidget(AlignChoice, 0, 1);
    choices->addWidget(new QLabel(tr("大きさ")), 1, 0);
    SizeChoice = new QComboBox(this);
    for (const TSizeChoice& s : Sizes)
        SizeChoice->addItem(QStringLiteral("%1 × %2").arg(s.Width).arg(s.Height));
    choices->addWidget(SizeChoice, 1, 1);
    Hint = new QLabel(this);
    Hint->setWordWrap(true);
    layout->addWidget(Hint);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    OkButton = buttons->addButton(tr("出力…"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Puts every row in its empty state and sets the hint and OK button. It must come after Hint
    // and OkButton exist, because ClearCamera calls UpdateHint.
    for (int slot = 0; slot < model.LapDtCount; ++slot) ClearCamera(slot);
}

TSideBySideDialog::~TSideBySideDialog() = default;

void TSideBySideDialog::ChooseCamera(int slot) {
    if (slot < 0 || slot >= static_cast<int>(Rows.size())) return;
    const auto file = dialogs_->OpenCamera(this, cameraFolder_);
    if (!file) return;
    // Remembered so the next camera dialog starts in this folder; the controller reads it through
    // CameraFolder.
    cameraFolder_ = QFileInfo(*file).absolutePath();
    SetCamera(slot, *file);
}

void TSideBySideDialog::SetCamera(int slot, const QString& file) {
    TRow& r = Rows[static_cast<std::size_t>(slot)];
    // A recording in chapters is taken whole, from its first file on.
    std::string error;
    // FindChapters fills r.Chapters. On failure the row is cleared first, since ClearCamera also
    // empties How, and only then is the error shown.
    if (!FindChapters(file.toStdString(), r.Chapters, error)) {
        ClearCamera(slot);
        r.How->setText(WindowMessage(error));
        return;
    }
    r.File = file;
    r.Camera->setText(QFileInfo(file).fileName());
    r.Sync->setEnabled(true);
    r.SyncButton->setEnabled(true);
    r.Clear->setEnabled(true);
    // Where the camera's GPS tells the sync it is taken; else the user sets it.
    const TAutoSync sync =
        FindSync(model_.LapDtRecs[static_cast<std::size_t>(slot)], file.toStdString());
    // Without an automatic offset, the spin box keeps whatever value it held before.
    if (sync.Ok) {
        r.Sync->setValue(sync.Offset);
        r.How->setText(tr("自動（%1）").arg(WindowMessage(sync.How)));
    } else {
        r.How->setText(tr("同期を合わせてください"));
    }
    UpdateHint();
}

void TSideBySideDialog::SyncCamera(int slot) {
    if (slot < 0 || slot >= static_cast<int>(Rows.size())) return;
    TRow& r = Rows[static_cast<std::size_t>(slot)];
    if (r.File.isEmpty()) return;
    // The sync dialog lines up the run in slot 0: this run is put there for it.
    TModel model(model_);
    std::swap(model.LapDtRecs[0], model.LapDtRecs[static_cast<std::size_t>(slot)]);
    TCompositeChoices choices = LoadCompositeChoices();
    // Starts the sync dialog from the row's current offset, not the saved composite offset.
    choices.Sync = r.Sync->value();
    TSyncDialog dialog(model, r.File, choices, model.LapDtRecs[0].StartUtcMs, this);
    QString error;
    if (!dialog.Open(error)) {
        r.How->setText(error);
        return;
    }
    // On cancel the row's offset and How text stay as they were.
    if (!dialogs_->RunSyncDialog(dialog)) return;
    r.Sync->setValue(dialog.Choices().Sync);
    r.How->setText(tr("同期ダイアログで設定"));
}

void TSideBySideDialog::ClearCamera(int slot) {
    if (slot < 0 || slot >= static_cast<int>(Rows.size())) return;
    TRow& r = Rows[static_cast<std::size_t>(slot)];
    r.File.clear();
    r.Chapters.clear();
    r.Camera->setText(tr("なし"));
    r.How->clear();
    r.Sync->setEnabled(false);
    r.SyncButton->setEnabled(false);
    r.Clear->setEnabled(false);
    UpdateHint();
}

void TSideBySideDialog::UpdateHint() {
    // Counts rows that have a camera at all, in any slot.
    const auto cameras =
        std::count_if(Rows.begin(), Rows.end(), [](const TRow& r) { return !r.File.isEmpty(); });
    const bool reference = !Rows.empty() && !Rows[0].File.isEmpty();
    // Example: cameras in rows 0 and 2 give cameras = 2 and reference = true, so this is ok when
    // MaxSidePanes ≥ 2; cameras in rows 1 and 2 fail because slot 0, the reference, has none.
    const bool ok = reference && cameras >= MinCameras && cameras <= MaxSidePanes;
    if (OkButton != nullptr) OkButton->setEnabled(ok);
    Hint->setText(
        ok ? tr("音声とコマ数は基準の走行（%1）の映像から取ります。").arg(Rows[0].Name->text())
           : tr("基準の走行（1番目）を含め、2〜4本の車載映像を選んでください。"));
}

TSideBySideJob TSideBySideDialog::Job() const {
    TSideBySideJob job;
    // used is one past the last row with a camera. Example: files in rows 0 and 2 of four give
    // used = 3, so row 1 goes in with an empty file and each camera keeps its slot's index.
    std::size_t used = 0;
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (!Rows[i].File.isEmpty()) used = i + 1;
    for (std::size_t i = 0; i < used; ++i)
        job.Cameras.push_back(
            {Rows[i].File.toStdString(), Rows[i].Sync->value(), Rows[i].Chapters});
    // Only index 1 means place; any other index means time.
    job.Align = AlignChoice->currentIndex() == 1 ? TSideAlign::Place : TSideAlign::Time;
    const TSizeChoice size =
        Sizes[std::clamp(SizeChoice->currentIndex(), 0, static_cast<int>(std::size(Sizes)) - 1)];
    job.Width = size.Width;
    job.Height = size.Height;
    return job;
}

// ---- the export on its own thread ----

void TSideBySideExport::Start(const TModel& model, const TSideBySideJob& job) {
    // Cleared so that Finished never reads a result left from an earlier export.
    result_ = {};
    // job is captured by value because the work runs on another thread after Start has returned;
    // the work gets the model as a copy.
    StartWork(model, [this, job](const TModel& copy, const auto& progress, const auto* stop) {
        result_ = TSideBySideRun::Run(copy, job, progress, stop);
    });
}

// ---- the window's part ----

TSideBySideController::TSideBySideController(TFormMain& form) : QObject(&form), form_(form) {
    // Parented to the controller, which owns it and deletes it.
    export_ = new TSideBySideExport(this);
    // The default dialogs; SetDialogs replaces them, and the next dialog and save prompt use the
    // new ones.
    dialogs_ = std::make_shared<TSideBySideDialogs>();
    ActionSideBySide = form_.MenuOutput->addAction(tr("車載映像を並べて比較…"));
    ActionSideBySide->setObjectName(QStringLiteral("ActionSideBySide"));
    connect(ActionSideBySide, &QAction::triggered, this, &TSideBySideController::SideBySideClick);
    connect(export_, &TSideBySideExport::Progress, this, [this](double share) {
        // share runs from 0 to 1; for example, 0.25 is passed as 25 of 100.
        const QString text = QString::fromStdString(ProgressText(share * 100, 100));
        form_.SetProgressText(text);
        form_.Progress->Advanced(share);
        form_.StatusBar->showMessage(tr("車載映像を並べています… %1").arg(text));
    });
    connect(export_, &TSideBySideExport::Finished, this, &TSideBySideController::Finished);
}

void TSideBySideController::SetDialogs(std::shared_ptr<TSideBySideDialogs> dialogs) {
    dialogs_ = std::move(dialogs);
}

void TSideBySideController::SideBySideClick() {
    TModel& model = form_.Model();
    // Returns silently when nothing is loaded or when any export, this one or the composite, is
    // already running.
    if (model.LapDtCount == 0 || form_.ExportRunning() || Running() ||
        form_.Composite->CompositeRunning())
        return;
    if (model.LapDtCount < MinCameras) {
        form_.ShowError(tr("並べて比較するには、走行データを2つ以上読み込んでください。"));
        return;
    }
    TSideBySideDialog dialog(
        model, dialogs_,
        UserPreferences().value(CameraFolderSetting, form_.SaveAviFolder).toString(), &form_);
    if (!dialogs_->RunSideBySideDialog(dialog)) return;
    UserPreferences().setValue(CameraFolderSetting, dialog.CameraFolder());
    TSideBySideJob job = dialog.Job();
    std::vector<std::string> chapters;
    // Every chapter file of every camera, all handed together to ChooseMp4Output.
    for (const auto& camera : job.Cameras)
        chapters.insert(chapters.end(), camera.Chapters.begin(), camera.Chapters.end());
    const auto output = ChooseMp4Output(form_, *dialogs_, chapters);
    if (!output) return;
    // Kept for Finished, which passes it to the progress's Done.
    output_ = *output;

    const TCompositeChoices choices = LoadCompositeChoices();
    job.Codec = choices.Codec;
    job.Output = output_.toStdString();
    // The codec comes from the saved composite choices; the quality comes from the main window's
    // quality combo.
    job.Crf =
        CrfForQuality(job.Codec, TExportRun::QualityForIndex(form_.ComboBox3->currentIndex()));
    // The lock and the override cursor set here are undone only in Finished, on every outcome.
    form_.SetExportLocked(true);
    form_.SetProgressText(QStringLiteral("."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    export_->Start(model, job);
}

void TSideBySideController::Finished() {
    form_.SetExportLocked(false);
    QApplication::restoreOverrideCursor();
    const TSideBySideResult& r = export_->Result();
    // A cancelled run only clears the status message; a failure also shows its message.
    if (r.Failure != TCompositeFailure::None || r.Cancelled) {
        form_.StatusBar->clearMessage();
        if (!r.Cancelled) form_.ShowError(WindowMessage(r.Message));
    } else {
        form_.SetProgressText(QStringLiteral("100%"));
        form_.StatusBar->showMessage(tr("車載映像を並べました（%1 コマ）").arg(r.Pictures));
        QStringList notes;
        for (const std::string& warning : r.Warnings) notes << WindowMessage(warning);
        // While the window is closing, the warnings go to an info box instead, and are dropped if
        // there are none.
        if (!form_.Closing())
            form_.Progress->Done(output_, notes.join('\n'));
        else if (!notes.isEmpty())
            form_.Dialogs().ShowInfo(&form_, notes.join('\n'));
    }
    // Called on success, failure and cancel alike.
    form_.ExportEnded();
}
