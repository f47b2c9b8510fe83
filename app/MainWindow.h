#pragma once

#include <QFrame>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "app/Dialogs.h"
#include "app/Playback.h"
#include "export/AviWriter.h"
#include "export/ExportRun.h"
#include "rundata/Model.h"
#include "sessions/Session.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QPushButton;
class QScrollArea;
class QSlider;
class QTimer;
class QToolButton;
class TAnalysisController;
class TCompositeDialogs;
class TCompositeExport;

// The map view: paints through the form and reports clicks to it.
class TPaintBox : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
  signals:
    void Painted(QPainter& painter);
    void MouseDown(Qt::MouseButton button, int x, int y);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// A panel that acts as a button (the deceleration display switch).
class TClickPanel : public QFrame {
    Q_OBJECT
  public:
    using QFrame::QFrame;
  signals:
    void Clicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// Where the window looks for things; tests point it at their own folders.
struct TLapChoice;

struct TFormPlaces {
    QString ExeDir;        // folder of the settings file; empty: the program's folder
    QString DocumentsDir;  // empty: the user's documents folder
};

// The main window. Its handlers read their controls, call one operation on the model and show the
// result; everything they decide lives in the subsystem folders.
class TFormMain : public QWidget {
    Q_OBJECT
  public:
    TFormMain(const TEdition& edition, std::shared_ptr<TDialogs> dialogs = nullptr,
              TFormPlaces places = {});
    ~TFormMain() override;

    TModel& Model() { return model_; }
    const TModel& Model() const { return model_; }

    // Around the client area: the menu bar above it, the status bar below it.
    QMenuBar* MenuBar = nullptr;
    QMenu* MenuFile = nullptr;    // "ファイル"
    QMenu* MenuView = nullptr;    // "表示"
    QMenu* MenuOutput = nullptr;  // "出力"
    QStatusBar* StatusBar = nullptr;
    QAction* ActionExportMp4 = nullptr;      // 出力 > "MP4 で出力…"
    QAction* ActionExportOverlay = nullptr;  // 出力 > "透過オーバーレイを出力…"
    // The client area: the original controls at their places, its size the edition's.
    QWidget* Client = nullptr;

    // Controls, by the names the handlers use.
    QFrame* Panel1 = nullptr;
    QToolButton* SpeedButtonLoad = nullptr;
    std::array<QToolButton*, MaxSlotsLimit> SpeedButtonClr{};  // SpeedButtonClr1 ... by slot
    std::array<QLabel*, MaxSlotsLimit> Label{};                // Label1 ... by slot
    QToolButton* SpeedButtonZin = nullptr;
    QToolButton* SpeedButtonZout = nullptr;
    TClickPanel* PanelViewRdu = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image1 = nullptr;
    QToolButton* SpeedButtonLdPth = nullptr;
    QToolButton* SpeedButtonE = nullptr;
    QToolButton* SpeedButtonW = nullptr;
    QToolButton* SpeedButtonS = nullptr;
    QToolButton* SpeedButtonN = nullptr;
    QToolButton* SpeedButtonx05 = nullptr;
    QToolButton* SpeedButtonx1 = nullptr;
    QToolButton* SpeedButtonx2 = nullptr;
    QToolButton* SpeedButtonx4 = nullptr;
    QToolButton* SpeedButtonx8 = nullptr;
    QButtonGroup* SpeedGroup = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QLabel* LabelProgress = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* ButtonSetup = nullptr;
    QPushButton* ButtonGo = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QFrame* Panel2 = nullptr;
    TPaintBox* PaintBoxView = nullptr;

    QString OpenDtbFolder;  // initial folders of the three dialogs
    QString OpenPthFolder;
    QString SaveAviFolder;
    QString SettingsPath() const;

    // Handlers.
    void SpeedButtonLoadClick();
    void RemoveSlotClick(int slot);  // SpeedButtonClr1Click ... with the slot's number
    void PaintBoxViewPaint();
    void PanelViewRduClick();
    void PaintBoxViewMouseDown(Qt::MouseButton button, int x, int y);
    void SpeedButtonLdPthClick();
    // Loads a course map as the button does after its dialog.
    void LoadCourseMapFile(const QString& path);
    void SpeedButtonZinClick();
    void SpeedButtonZoutClick();
    // The mouse wheel anywhere over this window: zooms when the cursor (screen coordinates) is
    // over the view. The event is consumed either way.
    void ViewWheelZoom(QPoint globalCursor, int wheelDelta);
    void SpeedButtonEClick();
    void SpeedButtonWClick();
    void SpeedButtonSClick();
    void SpeedButtonNClick();
    void SpeedButtonx1Click();  // all five speed buttons
    void ButtonGoClick();
    void AviWriterProgress();
    void ComboBox1Change();
    void ButtonSetupClick();
    void ComboBox3Change();
    // The 出力 menu's exports: a save dialog, the codec, quality and frame-rate dialog, then the
    // export run as the AVI button starts it (MainWindowOutput.cpp).
    void ExportMp4Click();
    void ExportOverlayClick();
    // The controls an export disables at its start and enables at its end, in that order.
    std::vector<QWidget*> ExportLockedControls() const;
    bool ExportRunning() const { return exportRun_.Running(); }
    TExportRun& ExportRun() { return exportRun_; }
    TAviWriter AviWriter;
    // The factor the speed buttons select.
    long double SelectedPlaySpeed() const;

    // Loads a run as the load button does after its dialog; false when the file was not taken.
    bool LoadRun(const QString& path);
    // Shows a run just added to `slot`: its label's colour where the edition sets it, the slots.
    void ShowRunAdded(int slot);

    // Sessions of other loggers (MainWindowSessions.cpp), from the "ファイル" menu.
    QAction* ActionLoadSession = nullptr;  // "他のロガーの記録を読み込む…"
    QAction* ActionSetGate = nullptr;      // the start/finish line by a click on slot 0's trace
    void LoadSessionClick();
    void SetGateClick();
    // A session file as the menu item loads it after its dialog: the lap list, then the chosen
    // laps into the free slots. False when nothing was added.
    bool LoadSessionFile(const QString& path);
    // A session file of the command line: the laps of `choice` without asking. The report line is
    // returned in `report`.
    bool LoadSessionLaps(const QString& path, const TLapChoice& choice, const TGate* gate,
                         QString& report);
    // The start/finish line the user set, if any.
    const std::optional<TGate>& UserGate() const { return userGate_; }
    // Shows the model's slots in the labels and delete buttons.
    void ShowSlots();
    void ShowError(const QString& message);
    void SetProgressText(const QString& text);

    // Playback in the window and the gaps to slot 0 (MainWindowPlayback.cpp): the status bar's play
    // button, time slider and time, and their actions in the "表示" menu.
    QToolButton* ButtonPlay = nullptr;
    QSlider* SliderTime = nullptr;
    QLabel* LabelTime = nullptr;
    QAction* ActionPlay = nullptr;         // Space
    QAction* ActionStepBack = nullptr;     // Left
    QAction* ActionStepForward = nullptr;  // Right
    QAction* ActionToStart = nullptr;      // Home
    QAction* ActionToEnd = nullptr;        // End
    QAction* ActionLapDelta = nullptr;     // "区間差を表示", kept in the user's settings
    void PlayPauseClick();
    void StepFrameClick(int direction);
    void ToStartClick();
    void ToEndClick();
    void SliderTimeChange(int position);
    void LapDeltaClick(bool shown);
    // One frame of the playback at the clock's time; the playback timer calls it.
    void PlaybackTick();
    // Another speed button while playing: the time goes on from here at the new factor.
    void PlaybackFactorChanged();
    bool Playing() const { return playback_.Playing(); }
    void StopPlayback();
    const TPlayback& Playback() const { return playback_; }
    // The clock the playback follows (tests give their own).
    void SetPlaybackClock(std::shared_ptr<TPlaybackClock> clock);
    // Onto the camera video: "出力" → "車載映像に重ねる…" (MainWindowComposite.cpp).
    QAction* ActionComposite = nullptr;
    void CompositeClick();
    bool CompositeRunning() const;
    TCompositeExport& CompositeExport() { return *composite_; }
    void SetCompositeDialogs(std::shared_ptr<TCompositeDialogs> dialogs);
    // Moves the time there as the time slider does (the analysis plots seek with it).
    void SeekTo(long double time);
    // Sectors, minisectors, the gaps' reference, the plots and the sector table
    // (AnalysisController.cpp).
    TAnalysisController& Analysis() { return *analysis_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateControls();
    void FormCreate();
    void FormClose();
    void PaintView(QPainter& painter);
    void FillCompressorList();
    void CreateSessionMenu();
    // The click on the view that sets the start/finish line, when one is awaited: true when it
    // was taken for that.
    bool PickGate(Qt::MouseButton button, int x, int y);
    // The writer's compressor from ComboBox1's selection; false (shown) when none is found.
    bool ApplyCompressorChoice();
    void SetExportLocked(bool locked);
    void CreateOutputMenu();
    void ExportMedia(bool overlay);
    void CreateCompositeMenu();
    void CompositeFinished();
    void ExportFinished();
    void CreatePlayback();
    void SetPlaybackLocked(bool locked);
    // The slider and the time in the status bar, from CurTime and EndTime.
    void ShowPlaybackTime();
    // CurTime moved to `time` as a click leaves it: every state at the time, view centred.
    void ShowMoment(long double time);

    TModel model_;
    std::shared_ptr<TDialogs> dialogs_;
    TFormPlaces places_;
    TExportRun exportRun_{model_, AviWriter};
    bool closeAfterExport_ = false;
    std::optional<TGate> userGate_;
    bool pickingGate_ = false;
    TPlayback playback_;
    std::shared_ptr<TPlaybackClock> playbackClock_;
    QTimer* playbackTimer_ = nullptr;
    std::shared_ptr<TCompositeDialogs> compositeDialogs_;
    TCompositeExport* composite_ = nullptr;    // owned as a child object
    TAnalysisController* analysis_ = nullptr;  // owned as a child object
};
