/*
 * Keeps a bounded stack of removed runs and puts the newest back on Ctrl+Z. RunRemoving has to be
 * called before a run leaves its slot. Refresh keeps the undo item's enabled state in step with
 * the stack, the export lock and the free slots, and each change to any of them calls it.
 */
#include "app/MainWindowEdit.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/MainWindow.h"
#include "rundata/Slots.h"

namespace {
// As many removals as there are slots can be taken back; older ones are let go.
constexpr std::size_t UndoDepth = MaxSlotsLimit;
}  // namespace

TEditController::TEditController(TFormMain& form) : QObject(&form), form_(form) {
    MenuEdit = new QMenu(tr("編集(&E)"), &form_);
    MenuEdit->setObjectName(QStringLiteral("MenuEdit"));
    // Inserting before the View menu's action places "編集" just ahead of "表示" in the menu bar.
    form_.MenuBar->insertMenu(form_.MenuView->menuAction(), MenuEdit);
    ActionUndo = MenuEdit->addAction(tr("走行の削除を元に戻す(&U)"));
    ActionUndo->setObjectName(QStringLiteral("ActionUndo"));
    ActionUndo->setShortcut(QKeySequence::Undo);
    form_.addAction(ActionUndo);  // the key works wherever the focus is in the window
    connect(ActionUndo, &QAction::triggered, this, &TEditController::UndoClick);
    Refresh();
}

void TEditController::RunRemoving(int slot, const TLapDtRec& run) {
    // Once UndoDepth entries are kept, the oldest is dropped first, so the stack never holds more
    // than MaxSlotsLimit runs.
    if (removed_.size() >= UndoDepth) removed_.erase(removed_.begin());
    removed_.push_back({slot, run});
    Refresh();
}

bool TEditController::UndoClick() {
    TModel& model = form_.Model();
    if (removed_.empty() || locked_ || model.LapDtCount >= model.MaxSlots) return false;
    TRemoved last = std::move(removed_.back());
    removed_.pop_back();
    // A run goes back no further than the end of the runs now loaded: one removed from slot 5
    // while only 3 runs remain comes back at slot 3.
    const int slot = std::min(last.Slot, static_cast<int>(model.LapDtCount));
    if (!InsertRun(model, slot, std::move(last.Run))) return false;
    form_.ShowRunAdded(slot);
    form_.PaintBoxViewPaint();
    return true;
}

void TEditController::Refresh() {
    const TModel& model = form_.Model();
    ActionUndo->setEnabled(!removed_.empty() && !locked_ && model.LapDtCount < model.MaxSlots);
}

void TEditController::SetLocked(bool locked) {
    locked_ = locked;
    Refresh();
}
