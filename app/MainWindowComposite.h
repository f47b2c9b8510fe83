#pragma once

#include <QDialog>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BackgroundRun.h"
#include "composite/Blend.h"
#include "composite/CameraReader.h"
#include "composite/CompositeRun.h"
#include "rundata/Model.h"

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class TFormMain;

// The choices of a composite that the window remembers in the user's settings.
struct TCompositeChoices {
    double Sync = 0;
    TPipLayout Layout;
    TSpanMode Span = TSpanMode::Runs;
    TVideoCodec Codec = TVideoCodec::H264;
    double CameraZoneHours = 0;  // the camera clock's offset from UTC
};

// The sync dialog: the camera picture with the overlay laid over it as the output will show it, a
// slider and frame-step keys (Left/Right one picture, Page Up/Down one second) to move through the
// camera video, the sync as a number that can be typed, the button that makes the shown picture
// the runs' time 0, and the layout, span and codec of the output. When the runs' UTC start and the
// camera's creation time are both known, the sync they imply (with the camera clock's zone) is the
// starting value; where the camera's GPS finds the sync (runs cut from that camera's GPS, or runs
// with GPS times onto a clip with GPS), that is the starting value, and "自動で合わせる" goes back
// to it.
class TSyncDialog : public QDialog {
    Q_OBJECT
  public:
    TSyncDialog(const TModel& model, QString cameraFile, const TCompositeChoices& choices,
                std::optional<std::int64_t> runStartUtcMs, QWidget* parent = nullptr);
    ~TSyncDialog() override;

    // Opens the camera file and shows its first picture; false with a message.
    bool Open(QString& error);

    QSlider* Position = nullptr;  // camera time in milliseconds
    QLabel* Picture = nullptr;    // the camera picture with the overlay
    QLabel* PositionText = nullptr;
    QDoubleSpinBox* Offset = nullptr;      // the sync in seconds
    QPushButton* AlignButton = nullptr;    // "この瞬間をスタートに合わせる"
    QPushButton* AutoButton = nullptr;     // "自動で合わせる": the sync found from the GPS
    QLabel* SyncHow = nullptr;             // how the automatic sync was found
    QDoubleSpinBox* CameraZone = nullptr;  // shown only when both clocks are known
    QComboBox* Corner = nullptr;
    QSpinBox* Share = nullptr;
    QSpinBox* Opacity = nullptr;
    QComboBox* SpanChoice = nullptr;
    QComboBox* CodecChoice = nullptr;

    TCompositeChoices Choices() const;
    // The camera time of the picture shown.
    double ShownTime() const { return shownTime_; }
    const TCameraInfo& Camera() const { return reader_.Info(); }
    const QImage& Preview() const { return preview_; }

    void StepPictures(int steps);  // +1 the next picture, -1 the one before
    void AlignClick();
    void AutoClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowAt(double cameraTime);
    void Recompose();
    void ClockSync();
    TPipLayout LayoutChoice() const;

    const TModel& model_;
    QFormLayout* form_ = nullptr;
    QString cameraFile_;
    std::optional<std::int64_t> runStartUtcMs_;
    TCameraReader reader_;
    ff::FramePtr shown_;
    double shownTime_ = 0;
    QImage preview_;
    std::unique_ptr<TOverlayFrames> overlay_;
    TPipLayout overlayLayout_;
    std::optional<double> autoSync_;  // from the camera's GPS and the runs' GPS times
};

// A composite on a thread of its own, reporting to the main thread.
class TCompositeExport : public TBackgroundRun {
    Q_OBJECT
  public:
    using TBackgroundRun::TBackgroundRun;

    // Starts on a copy of the model; returns at once.
    void Start(const TModel& model, const TCompositeJob& job);
    const TCompositeResult& Result() const { return result_; }

  private:
    TCompositeResult result_;
};

// The composite's dialogs behind one seam, so that tests can answer them.
class TCompositeDialogs {
  public:
    virtual ~TCompositeDialogs() = default;
    virtual std::optional<QString> OpenCamera(QWidget* parent, const QString& folder);
    virtual std::optional<QString> SaveMp4(QWidget* parent, const QString& folder);
    // Shows the sync dialog; true when the user goes on.
    virtual bool RunSyncDialog(TSyncDialog& dialog);
};

// The MP4 file a camera export writes, from the save dialog started in the window's last output
// folder (".mp4" added where the name has another extension or none), that folder remembered as
// the last one; nothing when the user cancels, or (said in a message) when the file is one the
// window read or one of the cameras' `chapters`.
std::optional<QString> ChooseMp4Output(TFormMain& form, TCompositeDialogs& dialogs,
                                       const std::vector<std::string>& chapters);

// Onto the camera video: "出力" → "車載映像に重ねる…", its dialogs and its export.
class TCompositeController : public QObject {
    Q_OBJECT
  public:
    explicit TCompositeController(TFormMain& form);

    QAction* ActionComposite = nullptr;
    void CompositeClick();
    bool CompositeRunning() const;
    TCompositeExport& CompositeExport() { return *composite_; }
    void SetCompositeDialogs(std::shared_ptr<TCompositeDialogs> dialogs);

  private:
    void CompositeFinished();
    TFormMain& form_;
    std::shared_ptr<TCompositeDialogs> compositeDialogs_;
    TCompositeExport* composite_ = nullptr;  // owned as a child object
    QString output_;                         // the file of the composite running
};

// The choices as the user's settings hold them (the edition's settings file is not touched).
TCompositeChoices LoadCompositeChoices();
void SaveCompositeChoices(const TCompositeChoices& choices);
