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

// One run's row of the sector table.
struct TSectorRow {
    int Slot = 0;
    long double LapTime = 0;            // NaN without samples
    std::vector<long double> Times;     // per sector, NaN where missed
    std::vector<long double> Losses;    // per sector: time minus the best, NaN where missed
    long double LossToTheoretical = 0;  // lap time minus the theoretical best, NaN if unknown
};

// Every loaded run's sectors, the best of each sector and the theoretical best (their sum).
struct TSectorTable {
    int SectorCount = 1;
    std::vector<TSectorRow> Rows;     // by slot, active slots only
    std::vector<long double> Best;    // per sector, NaN where no run has a time
    std::vector<int> BestSlot;        // per sector: the slot of the best time, -1 where none
    long double TheoreticalBest = 0;  // NaN unless every sector has a best
};

// The table of the active slots' runs cut at `lines`.
TSectorTable MakeSectorTable(const TModel& model, const std::vector<TGate>& lines);
// The same at the model's own sector lines.
TSectorTable MakeSectorTable(const TModel& model);
