#pragma once

#include <QObject>
#include <vector>

#include "app/CommandLine.h"

class QAction;
class QActionGroup;
class TFormMain;
class TLapPlotWindow;
class TSectorTableWindow;

// Where the time goes, in the window: the sector lines ("ファイル" → "セクターラインを追加",
// "セクターをすべて消去"), and in "表示" the gaps' reference, the minisectors, the plots and the
// sector table. Owned by the main window, which tells it when the runs change and offers it clicks
// on the view.
class TAnalysisController : public QObject {
    Q_OBJECT
  public:
    explicit TAnalysisController(TFormMain& form);

    QAction* ActionAddSectorLine = nullptr;   // "セクターラインを追加"
    QAction* ActionClearSectors = nullptr;    // "セクターをすべて消去"
    QAction* ActionReferenceSlot0 = nullptr;  // "区間差の基準" → "走行1"
    QAction* ActionReferenceBest = nullptr;   // "区間差の基準" → "最速ラップ"
    QAction* ActionPlots = nullptr;           // "区間差グラフ"
    QAction* ActionMinisectors = nullptr;     // "ミニセクター"
    QAction* ActionSectorTable = nullptr;     // "区間タイム表"

    // The sector lines, reference and minisectors of the command line, once its runs are loaded.
    void TakeCommandLine(const TCommandLine& cl);
    // Runs were loaded or removed: the minisectors, the plots and the table follow.
    void RunsChanged();
    // A click on the view while a sector line is awaited: true when it was taken for that.
    bool PickSectorLine(Qt::MouseButton button, int x, int y);

    TLapPlotWindow* PlotWindow() const { return plots_; }
    TSectorTableWindow* TableWindow() const { return table_; }

  private:
    void AddSectorLineClick();
    void ClearSectorsClick();
    void ReferenceClick(bool best);
    void PlotsClick();
    void MinisectorsClick(bool shown);
    void SectorTableClick();
    // The sector lines or the reference changed.
    void Refresh();

    TFormMain& form_;
    bool picking_ = false;
    int minisectors_ = 0;  // pieces while shown, 0 when off
    TLapPlotWindow* plots_ = nullptr;
    TSectorTableWindow* table_ = nullptr;
};
