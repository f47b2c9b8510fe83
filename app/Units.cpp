/*
 * Maps speed units to and from their names, keeps the chosen units under one preference key, and
 * builds the plot titles. A missing or unknown saved name falls back to km/h.
 */
#include "app/Units.h"

#include <QCoreApplication>

#include "app/UserPreferences.h"

namespace {
const char* const UnitsSetting = "View/Units";
}  // namespace

std::optional<TUnits> UnitsByName(const std::string& name) {
    // Matches through SpeedUnitKey, so the accepted names are exactly what SaveUnits writes.
    for (const TUnits units : {TUnits::Kmh, TUnits::Mph})
        if (name == SpeedUnitKey(units)) return units;
    return std::nullopt;
}

TUnits SavedUnits() {
    const std::string saved = UserPreferences().value(UnitsSetting).toString().toStdString();
    // An empty or unknown stored value gives Kmh.
    return UnitsByName(saved).value_or(TUnits::Kmh);
}

void SaveUnits(TUnits units) {
    UserPreferences().setValue(UnitsSetting, QString::fromLatin1(SpeedUnitKey(units)));
}

TLapPlotTexts LapPlotTexts(TUnits units) {
    TLapPlotTexts texts;
    texts.GapTitle = QCoreApplication::translate("TLapPlotWindow", "区間差 (s, +は遅れ)");
    texts.SpeedTitle = QCoreApplication::translate("TLapPlotWindow", "速度 (%1)")
                           .arg(QString::fromLatin1(SpeedUnitText(units)));
    return texts;
}
