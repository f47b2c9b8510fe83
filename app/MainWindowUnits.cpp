/*
 * Builds the 単位 submenu with km/h and mph as exclusive checkable actions, and puts the saved units
 * into the model at construction. UnitsClick saves the choice and applies it. Use only applies it,
 * which is why the command line calls Use. Use marks the menu in every case, but refreshes the
 * plot window and the view only when the units actually change.
 */
#include "app/MainWindowUnits.h"

#include <QActionGroup>
#include <QMenu>

#include "app/AnalysisController.h"
#include "app/AnalysisWindows.h"
#include "app/MainWindow.h"
#include "app/Units.h"

TUnitsController::TUnitsController(TFormMain& form) : QObject(&form), form_(form) {
    MenuUnits = form_.MenuView->addMenu(tr("単位"));
    MenuUnits->setObjectName(QStringLiteral("MenuUnits"));
    // A QActionGroup is exclusive by default, so checking one action unchecks the other.
    auto* group = new QActionGroup(this);
    ActionKmh = MenuUnits->addAction(QString::fromLatin1(SpeedUnitText(TUnits::Kmh)));
    ActionKmh->setObjectName(QStringLiteral("ActionKmh"));
    ActionMph = MenuUnits->addAction(QString::fromLatin1(SpeedUnitText(TUnits::Mph)));
    ActionMph->setObjectName(QStringLiteral("ActionMph"));
    for (QAction* a : {ActionKmh, ActionMph}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    connect(ActionKmh, &QAction::triggered, this, [this] { UnitsClick(TUnits::Kmh); });
    connect(ActionMph, &QAction::triggered, this, [this] { UnitsClick(TUnits::Mph); });
    // Set straight into the model without a repaint.
    const TUnits saved = SavedUnits();
    form_.Model().Units = saved;
    (saved == TUnits::Mph ? ActionMph : ActionKmh)->setChecked(true);
}

void TUnitsController::UnitsClick(TUnits units) {
    SaveUnits(units);
    Use(units);
}

void TUnitsController::Use(TUnits units) {
    (units == TUnits::Mph ? ActionMph : ActionKmh)->setChecked(true);
    if (form_.Model().Units == units) return;
    form_.Model().Units = units;
    if (TLapPlotWindow* plots = form_.Analysis().PlotWindow()) plots->Refresh();
    form_.PaintBoxViewPaint();
}
