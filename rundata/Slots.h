#pragma once

#include "rundata/Model.h"

// Removes the run of slot `pos`: the later runs move down one slot whole (with their motion
// results), CurTime returns to 0, the bounds and every remaining slot's state are rebuilt in slot
// order, and the view is centred on slot 0's position at time 0. With no run left the shared
// values return to their start values. An empty slot only tidies; a `pos` that is no slot at all
// changes nothing.
void RemoveSlot(TModel& model, int pos);

// Puts `run` back into slot `pos` (or the first free slot when `pos` is beyond the loaded runs):
// the runs from there move up one slot and everything is rebuilt as RemoveSlot does. False, and
// nothing changed, when every slot is in use or the run has no samples.
bool InsertRun(TModel& model, int pos, TLapDtRec run);

// The run shown in `slot`, or nullptr when `slot` is no slot or shows no loaded run.
const TLapDtRec* RunOfSlot(const TModel& model, int slot);

// The run's length in seconds: its last sample's time minus its first's; NaN without samples.
long double RunSeconds(const TLapDtRec& run);
