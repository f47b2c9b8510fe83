/*
 * Wires the lap-analysis menu entries of the main window to the model: adding and clearing sector
 * lines, choosing the gaps' reference, turning minisectors on and off, and opening the plot and
 * sector-table windows. Each handler changes a model field (SectorLines, DeltaReference) or the
 * controller's own minisectors_ count, then calls Refresh, which rebuilds model.Minisectors and
 * refreshes whichever of the two windows already exist. Adding a sector line takes two steps:
 * AddSectorLineClick only sets picking_, and the main window's next click on the view reaches
 * PickSectorLine, which turns that pixel into a gate on the first run's lap. The plot and table
 * windows are made on first use and kept as children of the form.
 */
#include "app/AnalysisController.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QStatusBar>

#include "analysis/Minisectors.h"
#include "analysis/Sectors.h"
#include "app/AnalysisCommand.h"
#include "app/AnalysisWindows.h"
#include "app/MainWindow.h"
#include "app/MainWindowSessions.h"
#include "coursemap/Viewport.h"
#include "sessions/Laps.h"

TAnalysisController::TAnalysisController(TFormMain& form) : QObject(&form), form_(form) {
    // Beside the start/finish line in the "ファイル" menu.
    QList<QAction*> fileActions = form.MenuFile->actions();
    // indexOf gives -1 when the start/finish action is not in the menu; then, as when it is the
    // last entry, `before` is null and insertAction appends the two new entries at the end.
    const qsizetype gateAt = fileActions.indexOf(form.Sessions->ActionSetGate);
    QAction* before =
        gateAt >= 0 && gateAt + 1 < fileActions.size() ? fileActions[gateAt + 1] : nullptr;
    ActionAddSectorLine = new QAction(tr("セクターラインを追加"), this);
    ActionAddSectorLine->setObjectName(QStringLiteral("ActionAddSectorLine"));
    ActionClearSectors = new QAction(tr("セクターをすべて消去"), this);
    ActionClearSectors->setObjectName(QStringLiteral("ActionClearSectors"));
    form.MenuFile->insertAction(before, ActionAddSectorLine);
    form.MenuFile->insertAction(before, ActionClearSectors);
    connect(ActionAddSectorLine, &QAction::triggered, this,
            &TAnalysisController::AddSectorLineClick);
    connect(ActionClearSectors, &QAction::triggered, this, &TAnalysisController::ClearSectorsClick);

    form.MenuView->addSeparator();
    QMenu* reference = form.MenuView->addMenu(tr("区間差の基準"));
    reference->setObjectName(QStringLiteral("MenuDeltaReference"));
    // The group makes the two reference entries exclusive, so checking one unchecks the other; the
    // first run starts checked so one entry is always shown as chosen.
    auto* group = new QActionGroup(this);
    ActionReferenceSlot0 = reference->addAction(tr("走行1"));
    ActionReferenceBest = reference->addAction(tr("最速ラップ"));
    ActionReferenceSlot0->setObjectName(QStringLiteral("ActionReferenceSlot0"));
    ActionReferenceBest->setObjectName(QStringLiteral("ActionReferenceBest"));
    for (QAction* a : {ActionReferenceSlot0, ActionReferenceBest}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    ActionReferenceSlot0->setChecked(true);
    // The lambdas adapt the argument-less triggered signal to ReferenceClick's bool.
    connect(ActionReferenceSlot0, &QAction::triggered, this, [this] { ReferenceClick(false); });
    connect(ActionReferenceBest, &QAction::triggered, this, [this] { ReferenceClick(true); });

    ActionPlots = form.MenuView->addAction(tr("区間差グラフ"));
    ActionPlots->setObjectName(QStringLiteral("ActionPlots"));
    connect(ActionPlots, &QAction::triggered, this, &TAnalysisController::PlotsClick);
    ActionMinisectors = form.MenuView->addAction(tr("ミニセクター"));
    ActionMinisectors->setObjectName(QStringLiteral("ActionMinisectors"));
    ActionMinisectors->setCheckable(true);
    // Connected to toggled, not triggered, so a setChecked from code also reaches
    // MinisectorsClick; TakeCommandLine blocks the signal for that reason.
    connect(ActionMinisectors, &QAction::toggled, this, &TAnalysisController::MinisectorsClick);
    ActionSectorTable = form.MenuView->addAction(tr("区間タイム表"));
    ActionSectorTable->setObjectName(QStringLiteral("ActionSectorTable"));
    connect(ActionSectorTable, &QAction::triggered, this, &TAnalysisController::SectorTableClick);
}

void TAnalysisController::TakeCommandLine(const TCommandLine& cl) {
    // The options go into the model first; the menu checks below then only mirror what the command
    // line chose.
    ApplyAnalysisOptions(form_.Model(), cl);
    (cl.DeltaRef == TDeltaReference::Best ? ActionReferenceBest : ActionReferenceSlot0)
        ->setChecked(true);
    if (cl.Minisectors > 0) {
        minisectors_ = cl.Minisectors;
        // Without the blocker, toggled would reach MinisectorsClick, which would replace the
        // command line's count with DefaultMinisectors.
        const QSignalBlocker blocker(ActionMinisectors);
        ActionMinisectors->setChecked(true);
    }
    Refresh();
}

void TAnalysisController::RunsChanged() {
    TModel& model = form_.Model();
    if (model.LapDtCount == 0) model.SectorLines.clear();  // they belonged to the laps just removed
    Refresh();
}

void TAnalysisController::Refresh() {
    TModel& model = form_.Model();
    // Whether minisectors were on the view before they are rebuilt: the view repaints when they
    // appear, change or disappear, and not when both the old and new lists are empty.
    const bool drawn = !model.Minisectors.empty();
    model.Minisectors =
        minisectors_ > 0 ? MakeMinisectors(model, minisectors_) : std::vector<TMinisectorPiece>{};
    if (plots_) plots_->Refresh();
    if (table_) table_->Refresh();
    if (drawn || !model.Minisectors.empty()) form_.PaintBoxViewPaint();
}

void TAnalysisController::AddSectorLineClick() {
    // No sector line can be picked while an export is running.
    if (form_.ExportRunning()) return;
    // Gates are cut along LapDtRecs[0], so the first slot must hold a run before a click can
    // become a line.
    if (!form_.Model().Slots[0].Active) {
        form_.StatusBar->showMessage(
            tr("走行データを読み込んでから、走行1の軌跡をクリックしてください。"));
        return;
    }
    if (static_cast<int>(form_.Model().SectorLines.size()) >= MaxSectorLines) {
        form_.StatusBar->showMessage(tr("セクターラインは %1 本までです").arg(MaxSectorLines));
        return;
    }
    picking_ = true;
    form_.StatusBar->showMessage(tr("セクターラインの位置で走行1の軌跡をクリックしてください"));
}

bool TAnalysisController::PickSectorLine(Qt::MouseButton button, int x, int y) {
    // False hands the click back to the main window for its usual handling when no sector line is
    // awaited.
    if (!picking_) return false;
    // Picking is one-shot: it is cleared before any check, so a right click or a click that finds
    // no sample cancels it, and the click is still reported as taken.
    picking_ = false;
    TModel& model = form_.Model();
    form_.StatusBar->clearMessage();
    if (button != Qt::LeftButton || !model.Slots[0].Active) return true;
    const TLatLon at =
        PixelToLatLon(model, x, y, form_.PaintBoxView->width(), form_.PaintBoxView->height());
    TGate gate;
    // When no sample gives a gate, nothing is added, but the click was still meant for picking and
    // is consumed.
    if (!GateAtNearestSample(model.LapDtRecs[0], static_cast<double>(at.Lat),
                             static_cast<double>(at.Lon), gate))
        return true;
    model.SectorLines.push_back(gate);
    // Re-sorted after each append, so the lines stay in the order the first run crosses them
    // whatever order they were clicked in.
    model.SectorLines = InLapOrder(model.LapDtRecs[0], model.SectorLines);
    form_.StatusBar->showMessage(tr("セクターライン %1 本").arg(model.SectorLines.size()));
    Refresh();
    return true;
}

void TAnalysisController::ClearSectorsClick() {
    // Clearing also cancels a pick still awaited from AddSectorLineClick.
    picking_ = false;
    form_.Model().SectorLines.clear();
    Refresh();
}

void TAnalysisController::ReferenceClick(bool best) {
    form_.Model().DeltaReference = best ? TDeltaReference::Best : TDeltaReference::Slot0;
    Refresh();
    // Refresh repaints the view only when minisectors are drawn, so the gaps need this explicit
    // repaint.
    form_.PaintBoxViewPaint();  // the gaps after the lap lines
}

void TAnalysisController::PlotsClick() {
    // Made once and parented to the form; a click in the plot seeks the main window to the time it
    // hands back.
    if (!plots_)
        plots_ = new TLapPlotWindow(
            form_.Model(), [this](long double t) { form_.SeekTo(t); }, &form_);
    plots_->Refresh();
    plots_->show();
    plots_->raise();
}

void TAnalysisController::MinisectorsClick(bool shown) {
    // Turning them on uses DefaultMinisectors pieces; 0 makes Refresh empty model.Minisectors.
    minisectors_ = shown ? DefaultMinisectors : 0;
    Refresh();
}

void TAnalysisController::SectorTableClick() {
    if (!table_) table_ = new TSectorTableWindow(form_.Model(), &form_);
    table_->Refresh();
    // Beside the main window, on its right.
    const QRect frame = form_.frameGeometry();
    // QRect::right() is the last pixel column of the frame, so +1 puts the table's left edge just
    // past the main window.
    table_->move(frame.right() + 1, frame.top());
    table_->show();
    table_->raise();
}
