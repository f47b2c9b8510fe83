#pragma once

#include <optional>
#include <string>

#include "render/LapPlots.h"
#include "rundata/Units.h"

// The units by their command-line name ("kmh" or "mph"); nothing for another.
std::optional<TUnits> UnitsByName(const std::string& name);

// The choice of "表示" → "単位", kept in the user's preferences (km/h until one is made).
TUnits SavedUnits();
void SaveUnits(TUnits units);

// The plots' titles in the installed language, the speed's in `units`. Without an installed
// translation (the command line) they are the program's own Japanese.
TLapPlotTexts LapPlotTexts(TUnits units);
