#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "rundata/Units.h"

class QWidget;

// One line of the lap list: a lap of a session file as the user picks it.
struct TLapListRow {
    QString Lap;       // "L7", or "全体" for a session without a lap
    QString LapTime;   // "1:32.456"
    QString MaxSpeed;  // "143.2", in the list's units
    bool Fastest = false;
};

// The lap list of a session file: lap number, lap time and maximum speed (its heading naming
// `units`), the fastest marked and selected. Returns the rows the user picked, in list order, or
// nothing when cancelled.
std::optional<std::vector<int>> ShowLapList(QWidget* parent, const QString& fileName,
                                            const QString& report,
                                            const std::vector<TLapListRow>& rows,
                                            TUnits units = TUnits::Kmh);
