#pragma once

#include <string>
#include <vector>

#include "analysis/Sectors.h"
#include "rundata/Model.h"

// The gap and the speed of every run against the distance along the reference lap (the run the
// gaps are measured to), as the plots draw them, and their reduction to one pixel column each.

struct TPlotSeries {
    int Slot = 0;                // the run's index among the runs compared
    std::string Name;            // the run's name, as the legend shows it
    std::vector<double> X;       // metres along the reference lap
    std::vector<double> Y;       // seconds (+ behind), or the speed in the model's unit
    std::vector<long double> T;  // the run's time at each point
};

struct TLapPlotData {
    int ReferenceSlot = -1;
    double LapMetres = 0;              // the reference lap's length
    std::vector<TPlotSeries> Gap;      // one per run, in their order
    std::vector<TPlotSeries> Speed;    // likewise
    std::vector<double> SectorMetres;  // where the reference crosses each sector line
};

// The plot data of the model's runs: at each sample of each run, its gap to the reference (as the
// live gap after the lap lines measures it) at the place of the reference it is matched to.
TLapPlotData MakeLapPlotData(const TModel& model);
// The same of any number of runs (TAnalysedRuns), the reference chosen among them as
// DeltaReferenceIndex does, the speeds in `units`.
TLapPlotData MakeLapPlotData(const TAnalysedRuns& runs, const std::vector<TGate>& sectorLines,
                             TDeltaReference reference, TUnits units);

// The reference's distance along its lap at one of its times (where the cursor stands), NaN
// without a reference; and the time at which it was at a distance (where a click seeks to).
double ReferenceMetresAt(const TLapPlotData& data, long double time);
long double ReferenceTimeAt(const TLapPlotData& data, double metres);

// The points of one pixel column: their least and greatest value, the first and last in the
// series' order (to join the columns), or none.
struct TPlotColumn {
    bool Any = false;
    double Min = 0, Max = 0, First = 0, Last = 0;
};

// The series' points with x in [x0, x1) reduced to `columns` equal columns.
void DecimateSeries(const TPlotSeries& series, double x0, double x1, int columns,
                    std::vector<TPlotColumn>& out);
