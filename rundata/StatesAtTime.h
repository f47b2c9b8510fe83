#pragma once

#include <vector>

#include "rundata/Model.h"

// Brings the slots' states to `time`: slot 0's run first, the view centred on its new position
// (the view follows slot 0's marker), then every further active slot in slot order. Used by a click
// on the view and by every export frame. Does nothing without a run in slot 0.
void BringStatesToTime(TModel& model, long double time);

// The run the gaps are measured to among `runs` (in slot order, nullptr where a slot shows none):
// the first, or with TDeltaReference::Best the shortest complete lap (the first of equal ones; a
// session taken whole is no lap), the first when none is; -1 without a first run.
int DeltaReferenceIndex(const std::vector<const TLapDtRec*>& runs, TDeltaReference reference);

// The slot whose run the gaps are measured to: DeltaReferenceIndex of the active slots' runs.
int DeltaReferenceSlot(const TModel& model);

// The gap of slot `slot`'s run to the reference run at `time` (LapDelta.h); NaN for the reference
// slot, an inactive slot or no gap.
long double SlotLapDelta(const TModel& model, int slot, long double time);
