#pragma once

#include <QObject>
#include <vector>

#include "rundata/LapData.h"

class QAction;
class QMenu;
class TFormMain;

// "編集": a removed run comes back into its slot (Ctrl+Z) with its lap and everything it carries;
// its colour is its slot's.
class TEditController : public QObject {
    Q_OBJECT
  public:
    explicit TEditController(TFormMain& form);

    QMenu* MenuEdit = nullptr;      // "編集"
    QAction* ActionUndo = nullptr;  // "元に戻す", Ctrl+Z
    // Keeps the run that is about to leave `slot`.
    void RunRemoving(int slot, const TLapDtRec& run);
    // Puts the last removed run back where it was; false when there is none or no free slot.
    bool UndoClick();
    // The item follows the runs and the free slots; nothing comes back while an export runs.
    void Refresh();
    void SetLocked(bool locked);

  private:
    struct TRemoved {
        int Slot = 0;
        TLapDtRec Run;
    };
    TFormMain& form_;
    std::vector<TRemoved> removed_;  // the latest last
    bool locked_ = false;
};
