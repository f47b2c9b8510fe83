#pragma once

#include <QFrame>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "app/Dialogs.h"
#include "export/AviWriter.h"
#include "export/ExportRun.h"
#include "rundata/Model.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class TCompositeController;
class TSideBySideController;
class TEditController;
class TProgressController;
class TFilesController;
class TLanguageController;
class TUnitsController;
class TOutputController;
class TPlaybackController;
class TSessionsController;
class TAnalysisController;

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

struct TFormPlaces {
    TFormPlaces(QString exeDir = {}, QString documentsDir = {}, QString configDir = {})
        : ExeDir(std::move(exeDir)),
          DocumentsDir(std::move(documentsDir)),
          ConfigDir(std::move(configDir)) {}
    QString ExeDir;        // folder of the settings file; empty: the program's folder
    QString DocumentsDir;  // empty: the user's documents folder
    QString ConfigDir;     // of the settings file when ExeDir takes no files; empty: the user's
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
    QMenu* MenuFile = nullptr;         // "ファイル"
    QMenu* MenuView = nullptr;         // "表示"
    QMenu* MenuOutput = nullptr;       // "出力"
    QMenu* MenuHelp = nullptr;         // "ヘルプ"
    QAction* ActionLoadRun = nullptr;  // "走行データを読み込む…", Ctrl+O: as the load button
    QAction* ActionQuit = nullptr;  // "終了", Ctrl+Q
    QAction* ActionKeys = nullptr;  // "キー操作", F1: a short help with the keys
    QStatusBar* StatusBar = nullptr;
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
    QString SaveAviFolder;  // the last output folder (kept in the user's preferences)
    // The folder of a file chosen to be written: the next save dialog starts there.
    void RememberOutputFolder(const QString& file);
    // Where the settings file is kept: beside the program, or in the user's configuration folder.
    QString SettingsPath() const;

    // Handlers.
    void SpeedButtonLoadClick();
    void RemoveSlotClick(int slot);  // SpeedButtonClr1Click ... with the slot's number
    void PaintBoxViewPaint();
    void PanelViewRduClick();
    void PaintBoxViewMouseDown(Qt::MouseButton button, int x, int y);
    void SpeedButtonLdPthClick();
    // Loads a course map as the button does after its dialog; false when it was not taken.
    bool LoadCourseMapFile(const QString& path);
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
    // The controls an export disables at its start and enables at its end, in that order.
    std::vector<QWidget*> ExportLockedControls() const;
    bool ExportRunning() const { return exportRun_.Running(); }
    TExportRun& ExportRun() { return exportRun_; }
    TAviWriter AviWriter;
    // The factor the speed buttons select.
    long double SelectedPlaySpeed() const;

    void KeysClick();
    // Loads a run as the load button does after its dialog; false when the file was not taken.
    bool LoadRun(const QString& path);
    // Shows a run just added to `slot`: its label's colour where the edition sets it, the slots.
    void ShowRunAdded(int slot);

    // Shows the model's slots in the labels and delete buttons.
    void ShowSlots();
    void ShowError(const QString& message);
    void SetProgressText(const QString& text);
    // The editing controls, the playback and the 出力 menu, while an export runs.
    void SetExportLocked(bool locked);
    // An export has ended: the window closes now when a close waited for it.
    void ExportEnded();
    // A close waits for the export to end.
    bool Closing() const { return closeAfterExport_; }
    TDialogs& Dialogs() { return *dialogs_; }

    // Each feature of the menu and status bars is a controller that owns its items and dialogs.
    TSessionsController* Sessions = nullptr;    // "ファイル": other loggers' sessions, the gate
    TPlaybackController* Player = nullptr;      // status bar and "表示": playback, the gaps
    TOutputController* Output = nullptr;        // "出力": MP4 and the transparent overlay
    TCompositeController* Composite = nullptr;  // "出力": onto the camera video
    TSideBySideController* SideBySide = nullptr;  // "出力": camera videos side by side
    TLanguageController* Language = nullptr;      // "表示" → "言語 / Language"
    TUnitsController* Units = nullptr;            // "表示" → "単位": km/h or mph
    TFilesController* Files = nullptr;            // dropped files, "ファイル" → recent files
    TEditController* Edit = nullptr;              // "編集": a removed run back (Ctrl+Z)
    TProgressController* Progress = nullptr;      // status bar: an export's progress and stop
    // Stops the export that runs, as closing the window does, and stays open.
    void StopExport();
    // Moves the time there as the time slider does (the analysis plots seek with it).
    void SeekTo(long double time);
    // Sectors, minisectors, the gaps' reference, the plots and the sector table
    // (AnalysisController.cpp).
    TAnalysisController& Analysis() { return *analysis_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateControls();
    void FormCreate();
    void FormClose();
    void PaintView(QPainter& painter);
    void FillCompressorList();
    // The writer's compressor from ComboBox1's selection; false (shown) when none is found.
    bool ApplyCompressorChoice();
    void ExportFinished();

    TModel model_;
    std::shared_ptr<TDialogs> dialogs_;
    TFormPlaces places_;
    TExportRun exportRun_{model_, AviWriter};
    bool closeAfterExport_ = false;
    bool viewCentred_ = false;  // the view is scrolled to the frame's centre at the first show
    TAnalysisController* analysis_ = nullptr;  // owned as a child object
};
