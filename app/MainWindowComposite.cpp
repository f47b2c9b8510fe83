// Onto the camera video: "出力" → "車載映像に重ねる…", the sync dialog and the composite export.
#include "app/MainWindowComposite.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QStringList>
#include <QVBoxLayout>
#include <cmath>

#include "app/MainWindow.h"
#include "app/MainWindowFiles.h"
#include "app/MainWindowProgress.h"
#include "app/Messages.h"
#include "app/UserPreferences.h"
#include "camera/AutoSync.h"
#include "camera/CameraGps.h"
#include "export/ExportRun.h"
#include "export/MediaWriter.h"

namespace {

// The preview label's fixed size in pixels; Recompose scales each composed picture to fit it,
// keeping the picture's aspect ratio.
constexpr int PreviewWidth = 640;
constexpr int PreviewHeight = 360;
// The position slider counts whole milliseconds, so camera seconds are scaled by this: 12.345 s is
// slider value 12345.
constexpr int MillisecondsPerSecond = 1000;
// Bounds both the Offset spin box and a stored Sync value; a stored value at or beyond it, or not
// finite, is ignored and the default kept.
constexpr double SyncLimit = 1e6;  // seconds either way
// The camera clock's zone runs from -14 to +14 hours in quarter-hour steps (0.25 h is 15 minutes).
constexpr double ZoneLimitHours = 14;
constexpr double ZoneStepHours = 0.25;

// The order matters: the first four captions match CornerOrder index by index, and the fifth, at
// FullIndex, is the full-frame choice. The texts are only marked here and translated by tr() when
// the combo box is filled.
const char* const CornerCaptions[] = {
    QT_TRANSLATE_NOOP("TSyncDialog", "右下"), QT_TRANSLATE_NOOP("TSyncDialog", "左下"),
    QT_TRANSLATE_NOOP("TSyncDialog", "右上"), QT_TRANSLATE_NOOP("TSyncDialog", "左上"),
    QT_TRANSLATE_NOOP("TSyncDialog", "全面（背景透過）")};
constexpr TCorner CornerOrder[] = {TCorner::BottomRight, TCorner::BottomLeft, TCorner::TopRight,
                                   TCorner::TopLeft};
// The Corner combo index of the full-frame choice, which is also the number of corner entries in
// CornerOrder.
constexpr int FullIndex = 4;

// Three decimals, as the sync is edited to the millisecond: 1.5 gives "1.500".
QString SecondsText(double s) { return QString::number(s, 'f', 3); }

}  // namespace

// ---- user settings ----

TCompositeChoices LoadCompositeChoices() {
    // Each value read from the "Composite" group replaces the default only when it parses and is
    // in range. Otherwise the field keeps what TCompositeChoices starts with.
    QSettings s = UserPreferences();
    TCompositeChoices c;
    s.beginGroup(QStringLiteral("Composite"));
    bool ok = false;
    const double sync = s.value(QStringLiteral("Sync"), 0).toDouble(&ok);
    if (ok && std::isfinite(sync) && std::abs(sync) < SyncLimit) c.Sync = sync;
    std::string error;
    // A missing "Pip" key parses the text "br,40,60"; a stored text that fails to parse leaves
    // Layout at its default.
    if (const auto layout = ParsePipLayout(
            s.value(QStringLiteral("Pip"), QStringLiteral("br,40,60")).toString().toStdString(),
            error))
        c.Layout = *layout;
    // Any text but "video" gives Runs, so a missing or unknown value falls back to the runs' span.
    c.Span = s.value(QStringLiteral("Span")).toString() == QLatin1String("video") ? TSpanMode::Video
                                                                                  : TSpanMode::Runs;
    c.Codec = s.value(QStringLiteral("Codec")).toString() == QLatin1String("hevc")
                  ? TVideoCodec::Hevc
                  : TVideoCodec::H264;
    // Unlike Sync, the bound here is inclusive: exactly 14 hours is taken. NaN fails the
    // comparison and is dropped.
    const double zone = s.value(QStringLiteral("CameraZoneHours"), 0).toDouble(&ok);
    if (ok && std::abs(zone) <= ZoneLimitHours) c.CameraZoneHours = zone;
    return c;
}

// Writes the same keys and text forms that LoadCompositeChoices reads, so a save followed by a
// load gives the same choices back.
void SaveCompositeChoices(const TCompositeChoices& c) {
    QSettings s = UserPreferences();
    s.beginGroup(QStringLiteral("Composite"));
    s.setValue(QStringLiteral("Sync"), c.Sync);
    s.setValue(QStringLiteral("Pip"), QString::fromStdString(PipLayoutText(c.Layout)));
    s.setValue(QStringLiteral("Span"), c.Span == TSpanMode::Video ? "video" : "runs");
    s.setValue(QStringLiteral("Codec"), c.Codec == TVideoCodec::Hevc ? "hevc" : "h264");
    s.setValue(QStringLiteral("CameraZoneHours"), c.CameraZoneHours);
}

// ---- dialogs ----

std::optional<QString> TCompositeDialogs::OpenCamera(QWidget* parent, const QString& folder) {
    // Starts in the nearest folder that still exists; an empty name, as from Cancel, becomes
    // nullopt.
    const QString f = QFileDialog::getOpenFileName(
        parent, QCoreApplication::translate("TCompositeDialogs", "車載映像を開く"),
        NearestExistingFolder(folder),
        QStringLiteral(
            "動画ファイル (*.mp4 *.MP4 *.mov *.MOV *.mkv *.MKV *.m4v);;すべてのファイル (*)"));
    if (f.isEmpty()) return std::nullopt;
    return f;
}

std::optional<QString> TCompositeDialogs::SaveMp4(QWidget* parent, const QString& folder) {
    const QString f = QFileDialog::getSaveFileName(
        parent, QCoreApplication::translate("TCompositeDialogs", "重ねた映像の保存"),
        NearestExistingFolder(folder),
        QCoreApplication::translate("TCompositeDialogs", "MP4ファイル (*.mp4)"));
    if (f.isEmpty()) return std::nullopt;
    return f;
}

// Runs the dialog modally; only OK counts as true. Routing this through TCompositeDialogs lets
// SetCompositeDialogs replace how the dialog is run.
bool TCompositeDialogs::RunSyncDialog(TSyncDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

// Forces an .mp4 suffix on the chosen name: "clip.mov" becomes "clip.mp4" and "a.b.mov" becomes
// "a.b.mp4". The folder is remembered before the Files check, so a name that is refused still
// moves the next dialog's start folder.
std::optional<QString> ChooseMp4Output(TFormMain& form, TCompositeDialogs& dialogs,
                                       const std::vector<std::string>& chapters) {
    const auto chosen = dialogs.SaveMp4(&form, form.SaveAviFolder);
    if (!chosen) return std::nullopt;
    const QFileInfo out(*chosen);
    QString output = *chosen;
    if (out.suffix().compare(QLatin1String("mp4"), Qt::CaseInsensitive) != 0)
        output = out.dir().filePath(out.completeBaseName() + QStringLiteral(".mp4"));
    form.RememberOutputFolder(output);
    if (form.Files->RefuseAsOutput(output, chapters)) return std::nullopt;
    return output;
}

// ---- the sync dialog ----

TSyncDialog::TSyncDialog(const TModel& model, QString cameraFile, const TCompositeChoices& choices,
                         std::optional<std::int64_t> runStartUtcMs, QWidget* parent)
    : QDialog(parent),
      model_(model),
      cameraFile_(std::move(cameraFile)),
      runStartUtcMs_(runStartUtcMs) {
    setObjectName(QStringLiteral("SyncDialog"));
    setWindowTitle(tr("車載映像との同期"));
    auto* column = new QVBoxLayout(this);
    Picture = new QLabel(this);
    Picture->setObjectName(QStringLiteral("Picture"));
    Picture->setFixedSize(PreviewWidth, PreviewHeight);
    Picture->setAlignment(Qt::AlignCenter);
    column->addWidget(Picture);
    Position = new QSlider(Qt::Horizontal, this);
    Position->setObjectName(QStringLiteral("Position"));
    // Page steps (a click in the groove) move the slider by one second.
    Position->setTracking(false);  // a picture is decoded when the handle is let go
    Position->setPageStep(MillisecondsPerSecond);
    column->addWidget(Position);
    PositionText = new QLabel(this);
    column->addWidget(PositionText);

    auto* syncRow = new QHBoxLayout;
    Offset = new QDoubleSpinBox(this);
    Offset->setObjectName(QStringLiteral("Offset"));
    Offset->setRange(-SyncLimit, SyncLimit);
    Offset->setDecimals(3);
    Offset->setSingleStep(0.001);
    Offset->setSuffix(tr(" 秒"));
    // Starts from the last saved sync; Open may replace it with a clock-based or automatic sync.
    Offset->setValue(choices.Sync);
    Offset->setToolTip(tr("走行の 0 秒に当たる車載映像の時刻"));
    AlignButton = new QPushButton(tr("この瞬間をスタートに合わせる"), this);
    AlignButton->setObjectName(QStringLiteral("AlignButton"));
    // Not auto-default, so Enter goes to the dialog's OK button and not to whichever of these
    // buttons last had focus.
    AlignButton->setAutoDefault(false);
    syncRow->addWidget(new QLabel(tr("同期:"), this));
    syncRow->addWidget(Offset);
    syncRow->addWidget(AlignButton);
    AutoButton = new QPushButton(tr("自動で合わせる"), this);
    AutoButton->setObjectName(QStringLiteral("AutoButton"));
    AutoButton->setAutoDefault(false);
    // Stays disabled unless Open finds an automatic sync to go back to.
    AutoButton->setEnabled(false);
    syncRow->addWidget(AutoButton);
    column->addLayout(syncRow);
    SyncHow = new QLabel(this);
    SyncHow->setObjectName(QStringLiteral("SyncHow"));
    SyncHow->setWordWrap(true);
    column->addWidget(SyncHow);

    // form_ is kept so that Open can hide the camera-clock row when the clocks cannot be compared.
    auto* form = form_ = new QFormLayout;
    CameraZone = new QDoubleSpinBox(this);
    CameraZone->setObjectName(QStringLiteral("CameraZone"));
    CameraZone->setRange(-ZoneLimitHours, ZoneLimitHours);
    CameraZone->setSingleStep(ZoneStepHours);
    CameraZone->setDecimals(2);
    CameraZone->setSuffix(tr(" 時間"));
    CameraZone->setValue(choices.CameraZoneHours);
    CameraZone->setToolTip(
        tr("カメラの時計の UTC からの時差（現地時刻を UTC として記録するカメラが多い）"));
    form->addRow(tr("カメラの時計:"), CameraZone);
    Corner = new QComboBox(this);
    Corner->setObjectName(QStringLiteral("Corner"));
    for (const char* c : CornerCaptions) Corner->addItem(tr(c));
    // Defaults to full frame. A corner is picked only when the saved layout is not full and its
    // corner appears in CornerOrder.
    int cornerIndex = FullIndex;
    for (int i = 0; i < FullIndex; ++i)
        if (!choices.Layout.Full && CornerOrder[i] == choices.Layout.Corner) cornerIndex = i;
    Corner->setCurrentIndex(cornerIndex);
    form->addRow(tr("位置:"), Corner);
    Share = new QSpinBox(this);
    Share->setObjectName(QStringLiteral("Share"));
    // Percent from MinPipShare up to 100; a saved share of 0.4 shows as 40.
    Share->setRange(static_cast<int>(MinPipShare * 100), 100);
    Share->setSuffix(QStringLiteral(" %"));
    Share->setValue(static_cast<int>(std::lround(choices.Layout.Share * 100)));
    form->addRow(tr("幅:"), Share);
    Opacity = new QSpinBox(this);
    Opacity->setObjectName(QStringLiteral("Opacity"));
    Opacity->setRange(0, 100);
    Opacity->setSuffix(QStringLiteral(" %"));
    Opacity->setValue(static_cast<int>(std::lround(choices.Layout.Opacity * 100)));
    form->addRow(tr("背景の不透明度:"), Opacity);
    SpanChoice = new QComboBox(this);
    SpanChoice->setObjectName(QStringLiteral("SpanChoice"));
    // Index 0 is Runs and index 1 is Video; Choices() reads the indexes back the same way.
    SpanChoice->addItems({tr("走行の前後 3 秒"), tr("映像全体")});
    SpanChoice->setCurrentIndex(choices.Span == TSpanMode::Video ? 1 : 0);
    form->addRow(tr("範囲:"), SpanChoice);
    CodecChoice = new QComboBox(this);
    CodecChoice->setObjectName(QStringLiteral("CodecChoice"));
    CodecChoice->addItems({QStringLiteral("H.264"), QStringLiteral("HEVC (H.265)")});
    CodecChoice->setCurrentIndex(choices.Codec == TVideoCodec::Hevc ? 1 : 0);
    form->addRow(tr("圧縮:"), CodecChoice);
    column->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Milliseconds back to seconds: slider value 2500 shows the picture at 2.5 s.
    connect(Position, &QSlider::valueChanged, this,
            [this](int ms) { ShowAt(static_cast<double>(ms) / MillisecondsPerSecond); });
    // The run time shown over a picture depends on the offset, so every change recomposes.
    // ClockSync and AlignClick also reach the preview through this connection.
    connect(Offset, &QDoubleSpinBox::valueChanged, this, [this] { Recompose(); });
    connect(AlignButton, &QPushButton::clicked, this, &TSyncDialog::AlignClick);
    connect(AutoButton, &QPushButton::clicked, this, &TSyncDialog::AutoClick);
    // A zone change recomputes the offset from the clocks and overwrites any offset typed in or
    // found automatically.
    connect(CameraZone, &QDoubleSpinBox::valueChanged, this, [this] { ClockSync(); });
    // Width and opacity have no effect in the full-frame layout, so they are disabled there.
    const auto relayout = [this] {
        Share->setEnabled(Corner->currentIndex() != FullIndex);
        Opacity->setEnabled(Corner->currentIndex() != FullIndex);
        Recompose();
    };
    connect(Corner, &QComboBox::currentIndexChanged, this, relayout);
    connect(Share, &QSpinBox::valueChanged, this, relayout);
    connect(Opacity, &QSpinBox::valueChanged, this, relayout);
    // The arrow and page keys are caught on both the slider and the dialog; see eventFilter.
    Position->installEventFilter(this);
    installEventFilter(this);
}

TSyncDialog::~TSyncDialog() = default;

// Must succeed before the dialog is shown, as it opens the reader every other method uses. On
// failure `error` holds a message for the window.
bool TSyncDialog::Open(QString& error) {
    std::string message;
    std::vector<std::string> chapters;
    if (!FindChapters(cameraFile_.toStdString(), chapters, message) ||
        !reader_.Open(chapters, message)) {
        error = WindowMessage(message);
        return false;
    }
    const TCameraInfo& info = reader_.Info();
    const bool clocks = runStartUtcMs_.has_value() && info.CreationTimeMs.has_value();
    // The zone row makes sense only when both the run's UTC start and the camera's creation time
    // are known.
    form_->setRowVisible(CameraZone, clocks);
    if (clocks) ClockSync();
    // The clock-based sync runs first, and a successful automatic sync from slot 0's run then
    // overrides it.
    if (model_.LapDtCount > 0) {
        const TAutoSync sync = FindSync(model_.LapDtRecs[0], cameraFile_.toStdString());
        if (sync.Ok) {
            autoSync_ = sync.Offset;
            Offset->setValue(sync.Offset);
            SyncHow->setText(WindowMessage(SyncLine(sync.Offset, sync.How)) +
                             (sync.Warning.empty()
                                  ? QString()
                                  : QStringLiteral("\n") + WindowMessage(sync.Warning)));
        } else {
            SyncHow->setText(tr("自動の同期なし: %1").arg(WindowMessage(sync.Error)));
        }
        AutoButton->setEnabled(sync.Ok);
    }
    // Seconds to milliseconds, capped at INT32_MAX so the int slider cannot overflow: 90.5 s gives
    // a range of 0 to 90500, and a negative duration gives 0.
    Position->setRange(0, static_cast<int>(std::min<double>(
                              std::max(0.0, info.Duration) * MillisecondsPerSecond, INT32_MAX)));
    // Opens at the picture where the run starts, kept inside the video: an offset of -3 starts at
    // 0, and one past the end starts at the duration.
    const double start = std::clamp(Offset->value(), 0.0, std::max(0.0, info.Duration));
    auto first = reader_.PictureAt(start, message);
    if (!first) {
        error = tr("%1: the camera video holds no pictures").arg(cameraFile_);
        return false;
    }
    shown_ = std::move(first->Picture);
    shownTime_ = first->Time;
    // Without the blocker, moving the slider would fire valueChanged and decode the same picture
    // again through ShowAt.
    const QSignalBlocker block(Position);
    Position->setValue(static_cast<int>(std::lround(shownTime_ * MillisecondsPerSecond)));
    Recompose();
    return true;
}

// Corner is set only for a corner layout. The clamp maps a missing selection (-1) to the first
// corner. Share and opacity change from percent to a fraction, even for full frame.
TPipLayout TSyncDialog::LayoutChoice() const {
    TPipLayout l;
    l.Full = Corner->currentIndex() == FullIndex;
    if (!l.Full) l.Corner = CornerOrder[std::clamp(Corner->currentIndex(), 0, FullIndex - 1)];
    l.Share = Share->value() / 100.0;
    l.Opacity = Opacity->value() / 100.0;
    return l;
}

// Collects the same fields that LoadCompositeChoices and SaveCompositeChoices handle, as the
// controls show them now.
TCompositeChoices TSyncDialog::Choices() const {
    TCompositeChoices c;
    c.Sync = Offset->value();
    c.Layout = LayoutChoice();
    c.Span = SpanChoice->currentIndex() == 1 ? TSpanMode::Video : TSpanMode::Runs;
    c.Codec = CodecChoice->currentIndex() == 1 ? TVideoCodec::Hevc : TVideoCodec::H264;
    c.CameraZoneHours = CameraZone->value();
    return c;
}

// Does nothing unless both clocks are known. Hours become whole minutes: 9 gives 540, -3.5 gives
// -210 and 5.75 gives 345.
void TSyncDialog::ClockSync() {
    const TCameraInfo& info = reader_.Info();
    if (!runStartUtcMs_ || !info.CreationTimeMs) return;
    const int zoneMinutes = static_cast<int>(std::lround(CameraZone->value() * 60));
    Offset->setValue(SyncFromClocks(*runStartUtcMs_, *info.CreationTimeMs, zoneMinutes));
}

// When no picture is decoded, the previous picture and time stay on show and the reader's error is
// dropped.
void TSyncDialog::ShowAt(double cameraTime) {
    std::string error;
    auto item = reader_.PictureAt(cameraTime, error);
    if (!item) return;
    shown_ = std::move(item->Picture);
    shownTime_ = item->Time;
    Recompose();
}

// Steps one picture at a time: forward takes the picture after the shown one, and back asks for
// the picture 0.1 ms earlier, never below 0. It stops early at either end, when the reader gives
// nothing or the same time again.
void TSyncDialog::StepPictures(int steps) {
    std::string error;
    for (; steps != 0; steps += steps > 0 ? -1 : 1) {
        auto item = steps > 0 ? reader_.PictureAfter(shownTime_, error)
                              : reader_.PictureAt(std::max(0.0, shownTime_ - 1e-4), error);
        if (!item || item->Time == shownTime_) break;
        shown_ = std::move(item->Picture);
        shownTime_ = item->Time;
    }
    const QSignalBlocker block(Position);
    Position->setValue(static_cast<int>(std::lround(shownTime_ * MillisecondsPerSecond)));
    Recompose();
}

// Makes the shown camera time the run's 0 s: with a picture at 12.345 s shown, the offset becomes
// 12.345.
void TSyncDialog::AlignClick() { Offset->setValue(shownTime_); }

// Goes back to the offset Open found automatically, after the user has changed it.
void TSyncDialog::AutoClick() {
    if (autoSync_) Offset->setValue(*autoSync_);
}

// Nothing is drawn until Open has decoded a first picture.
void TSyncDialog::Recompose() {
    if (!shown_) return;
    const TCameraInfo& info = reader_.Info();
    const TPipLayout layout = LayoutChoice();
    // The overlay frames are rebuilt only when the layout changes; offset and position changes
    // reuse them.
    if (!overlay_ || !(overlayLayout_ == layout)) {
        overlay_ = std::make_unique<TOverlayFrames>(model_, layout);
        overlayLayout_ = layout;
    }
    // Blends into a writable clone, so shown_ stays clean for the next recomposition with other
    // settings.
    ff::FramePtr picture(av_frame_clone(shown_.get()));
    if (!picture || av_frame_make_writable(picture.get()) < 0) return;
    // The run time at the shown picture, from the offset and the model's end time; the overlay is
    // drawn at that moment.
    const long double runTime = RunTimeAt(shownTime_, Offset->value(), model_.EndTime);
    TOverlayBlender blender(
        PipBox(layout, picture->width, picture->height, overlay_->Width(), overlay_->Height()),
        info);
    blender.SetOverlay(overlay_->At(runTime));
    blender.Blend(*picture);
    preview_ = PictureImage(*picture, info.ColorSpace);
    Picture->setPixmap(QPixmap::fromImage(
        preview_.scaled(Picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    PositionText->setText(tr("映像 %1 秒 / %2 秒　走行 %3 秒")
                              .arg(SecondsText(shownTime_), SecondsText(info.Duration),
                                   SecondsText(static_cast<double>(runTime))));
}

// Left and Right step one picture, and PageUp and PageDown jump one second, clamped at 0. Each key
// is consumed so the slider's own key handling does not move it as well.
bool TSyncDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == Position || watched == this)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            StepPictures(key == Qt::Key_Right ? 1 : -1);
            return true;
        }
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // ShowAt changes shownTime_ only when a picture is found, and the slider then follows
            // whatever time is shown, without a further decode.
            ShowAt(std::max(0.0, shownTime_ + (key == Qt::Key_PageDown ? 1.0 : -1.0)));
            const QSignalBlocker block(Position);
            Position->setValue(static_cast<int>(std::lround(shownTime_ * MillisecondsPerSecond)));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the export on its own thread ----

void TCompositeExport::Start(const TModel& model, const TCompositeJob& job) {
    // Clears the last result before the work starts. The job is captured by value and the work
    // runs on a copy of the model, writing result_ when it is done.
    result_ = {};
    StartWork(model, [this, job](const TModel& copy, const auto& progress, const auto* stop) {
        result_ = TCompositeRun::Run(copy, job, progress, stop);
    });
}

// ---- the window's part ----

TCompositeController::TCompositeController(TFormMain& form) : QObject(&form), form_(form) {
    // The export object is a child of this controller; the default dialogs can be replaced with
    // SetCompositeDialogs.
    composite_ = new TCompositeExport(this);
    compositeDialogs_ = std::make_shared<TCompositeDialogs>();
    ActionComposite = form_.MenuOutput->addAction(tr("車載映像に重ねる…"));
    ActionComposite->setObjectName(QStringLiteral("ActionComposite"));
    connect(ActionComposite, &QAction::triggered, this, &TCompositeController::CompositeClick);
    // The share runs from 0 to 1 and is shown as a percent of 100 in the progress label, the
    // progress bar and the status bar.
    connect(composite_, &TCompositeExport::Progress, this, [this](double share) {
        const QString text = QString::fromStdString(ProgressText(share * 100, 100));
        form_.SetProgressText(text);
        form_.Progress->Advanced(share);
        form_.StatusBar->showMessage(tr("車載映像に重ねています… %1").arg(text));
    });
    connect(composite_, &TCompositeExport::Finished, this,
            &TCompositeController::CompositeFinished);
}

void TCompositeController::SetCompositeDialogs(std::shared_ptr<TCompositeDialogs> dialogs) {
    compositeDialogs_ = std::move(dialogs);
}

bool TCompositeController::CompositeRunning() const {
    return composite_ != nullptr && composite_->Running();
}

// Needs a loaded run and no export of either kind running. The camera folder is kept in the user's
// preferences; until one is chosen it defaults to the last output folder.
void TCompositeController::CompositeClick() {
    TModel& model = form_.Model();
    if (model.LapDtCount == 0 || form_.ExportRunning() || CompositeRunning()) return;
    QSettings settings = UserPreferences();
    const QString cameraFolder =
        settings.value(QStringLiteral("Composite/CameraFolder"), form_.SaveAviFolder).toString();
    const auto camera = compositeDialogs_->OpenCamera(&form_, cameraFolder);
    if (!camera) return;
    settings.setValue(QStringLiteral("Composite/CameraFolder"), QFileInfo(*camera).absolutePath());

    // Slot 0's run sets the runs' time 0; a session lap knows its UTC moment, a .dtb run does not
    // (the sync then starts from the last one).
    TSyncDialog dialog(model, *camera, LoadCompositeChoices(), model.LapDtRecs[0].StartUtcMs,
                       &form_);
    QString error;
    // A camera video that cannot be opened ends the command with a message, before the dialog is
    // shown.
    if (!dialog.Open(error)) {
        form_.ShowError(error);
        return;
    }
    // Cancel leaves the saved choices as they were.
    if (!compositeDialogs_->RunSyncDialog(dialog)) return;
    const TCompositeChoices choices = dialog.Choices();
    // Saved as soon as the dialog is accepted, so they persist even if the output dialog is then
    // cancelled.
    SaveCompositeChoices(choices);

    const auto output = ChooseMp4Output(form_, *compositeDialogs_, dialog.Camera().Chapters);
    if (!output) return;
    output_ = *output;

    TCompositeJob job;
    job.CameraFile = camera->toStdString();
    job.Chapters = dialog.Camera().Chapters;
    job.Sync = choices.Sync;
    job.Layout = choices.Layout;
    job.Span = choices.Span;
    job.Codec = choices.Codec;
    job.Output = output_.toStdString();
    // The quality comes from ComboBox3's index and is converted to a CRF for the chosen codec.
    job.Crf =
        CrfForQuality(choices.Codec, TExportRun::QualityForIndex(form_.ComboBox3->currentIndex()));
    // Each step here is undone by CompositeFinished: the controls are unlocked, the action is
    // enabled again and the cursor is restored.
    form_.SetExportLocked(true);
    ActionComposite->setEnabled(false);
    form_.SetProgressText(QStringLiteral("."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    composite_->Start(model, job);
}

// Runs on the window's side when the worker finishes. A cancel clears the status without a
// message; any other failure shows the result's message.
void TCompositeController::CompositeFinished() {
    form_.SetExportLocked(false);
    ActionComposite->setEnabled(true);
    QApplication::restoreOverrideCursor();
    const TCompositeResult& r = composite_->Result();
    if (r.Failure != TCompositeFailure::None || r.Cancelled) {
        form_.StatusBar->clearMessage();
        if (!r.Cancelled) form_.ShowError(WindowMessage(r.Message));
    } else {
        form_.SetProgressText(QStringLiteral("100%"));
        form_.StatusBar->showMessage(tr("車載映像に重ねました（%1 コマ）").arg(r.Pictures));
        // What was made differs from what was asked: said once, after the file is complete.
        QStringList notes;
        // Notes go to Progress->Done when the window stays open. During a close, notes are shown
        // in an info box only if there are any.
        if (r.EndsBeforeRuns)
            notes << tr("車載映像が %1 秒で終わるため、合成もそこで終わりました（走行は %2 "
                        "秒まで続きます）。")
                         .arg(SecondsText(r.CameraEnd), SecondsText(r.RunsEnd));
        for (const std::string& warning : r.Warnings) notes << WindowMessage(warning);
        if (!form_.Closing())
            form_.Progress->Done(output_, notes.join('\n'));
        else if (!notes.isEmpty())
            form_.Dialogs().ShowInfo(&form_, notes.join('\n'));
    }
    // Comes last in every case, so a close waiting for the export goes ahead only after the
    // results are shown.
    form_.ExportEnded();
}
