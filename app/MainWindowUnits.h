#pragma once

#include <QObject>

#include "rundata/Units.h"

class QAction;
class QMenu;
class TFormMain;

// "表示" → "単位": speeds in km/h (with the scale bar in metres) or in mph (feet and miles), kept
// in the user's preferences. The view, the exports made from the window, the lap list and the plots
// follow the choice.
class TUnitsController : public QObject {
    Q_OBJECT
  public:
    explicit TUnitsController(TFormMain& form);

    QMenu* MenuUnits = nullptr;
    QAction* ActionKmh = nullptr;  // "km/h"
    QAction* ActionMph = nullptr;  // "mph"
    // The menu's choice: shown at once and kept for the next start.
    void UnitsClick(TUnits units);
    // The command line's units, for this run only.
    void Use(TUnits units);

  private:
    TFormMain& form_;
};
