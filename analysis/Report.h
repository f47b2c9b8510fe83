#pragma once

#include <string>

#include "analysis/Sectors.h"
#include "rundata/Model.h"

// The sector report: one row per run (name, lap time, each sector time, top and lowest speed,
// loss to the theoretical best), then the best of each sector and the theoretical best. Numbers
// are written with a dot whatever the locale, times in seconds to the millisecond, speeds in the
// model's unit to 0.1 (named in the speeds' fields: "top_speed_kmh" or "top_speed_mph"); a time
// that is missing is "-" (null in JSON).
enum class TReportFormat { Csv, Json, Text };

// The format a file name asks for by its extension (.csv, .json, .txt); false for another.
bool ReportFormatFor(const std::string& path, TReportFormat& format);

// The report of `table`, speeds in `units`.
std::string SectorReport(TUnits units, const TSectorTable& table, TReportFormat format);
// The same in the model's unit.
std::string SectorReport(const TModel& model, const TSectorTable& table, TReportFormat format);

// A number with `decimals` places and a dot, or "-" when it is not finite.
std::string ReportNumber(long double value, int decimals);
