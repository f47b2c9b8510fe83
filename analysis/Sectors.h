#pragma once

#include <vector>

#include "rundata/Gate.h"
#include "rundata/Model.h"

// Sector times: a lap cut at sector lines (gates across the track, crossed as the start/finish
// line is), every crossing's time interpolated between the samples around it. A run that misses a
// line has no time for the two sectors beside it (NaN), never a wrong one.

// The time at which `run` crosses each line, in order: each the first crossing after the one
// before (after the run's start for the first line); NaN for a line the run does not cross.
std::vector<long double> SectorLineCrossings(const TLapDtRec& run, const std::vector<TGate>& lines);

// The sector times of `run`: from its first sample to the first line, between the lines, from the
// last line to its last sample (lines.size() + 1 sectors); NaN where a bound is missing.
std::vector<long double> SectorTimes(const TLapDtRec& run, const std::vector<TGate>& lines);

// `sectors` - 1 lines cutting `run`'s lap into sectors of equal distance, each across the track's
// direction where it lies; none for fewer than 2 sectors or a run without usable positions.
std::vector<TGate> EqualDistanceLines(const TLapDtRec& run, int sectors,
                                      double width = DefaultGateWidth);

// The lines in the order `run` crosses them (lines it does not cross at the end, as given).
std::vector<TGate> InLapOrder(const TLapDtRec& run, std::vector<TGate> lines);

// The runs an analysis compares, in order: entry k is the run of slot k in the window (nullptr
// for a slot that shows none), or the k-th run of the command line, which takes any number.
using TAnalysedRuns = std::vector<const TLapDtRec*>;

// The runs of the model's active slots.
TAnalysedRuns AnalysedRuns(const TModel& model);

// A time as the report and the table print it: rounded to the millisecond (exactly as
// ReportNumber writes it with 3 places); NaN stays NaN.
long double ToTheMillisecond(long double seconds);

// One run's row of the sector table.
struct TSectorRow {
    int Slot = 0;                       // the run's index among the runs compared
    const TLapDtRec* Run = nullptr;     // that run
    long double LapTime = 0;            // NaN without samples
    std::vector<long double> Times;     // per sector, NaN where missed
    std::vector<long double> Losses;    // per sector: time minus the best, NaN where missed
    long double LossToTheoretical = 0;  // lap time minus the theoretical best, NaN if unknown
};

// Every run's sectors, the best of each sector and the theoretical best. Only complete laps
// count: a session taken whole (TLapDtRec::WholeSession) has its row, but none of its times is
// a best and it has no loss; nor has a lap that missed a sector.
struct TSectorTable {
    int SectorCount = 1;
    std::vector<TSectorRow> Rows;   // by slot, active slots only
    std::vector<long double> Best;  // per sector, NaN where no lap has a time
    std::vector<int> BestSlot;      // per sector: the slot of the best time, -1 where none
    // The sum of the best sectors as printed: each rounded to the millisecond first, so that the
    // printed sectors add up to it exactly. NaN unless every sector has a best.
    long double TheoreticalBest = 0;
};

// The table of `runs` cut at `lines`.
TSectorTable MakeSectorTable(const TAnalysedRuns& runs, const std::vector<TGate>& lines);
// The table of the active slots' runs cut at `lines`.
TSectorTable MakeSectorTable(const TModel& model, const std::vector<TGate>& lines);
// The same at the model's own sector lines.
TSectorTable MakeSectorTable(const TModel& model);
