/*
 * Keeps the model's runs and slots aligned after a run is removed or inserted. The run vector is
 * edited, LapDtCount is set, then RebuildSlots gives each run k slot k through AssignSlotRun and
 * recomputes its state at time 0. RunOfSlot and RunSeconds only read.
 */
#include "rundata/Slots.h"

#include <algorithm>
#include <limits>

#include "rundata/LapState.h"
#include "rundata/Motion.h"

namespace {
// Time back to 0, the bounds and every slot's state rebuilt in slot order, the view on slot 0.
void RebuildSlots(TModel& model) {
    model.CurTime.Store(0);
    // The bounds restart here so that AssignSlotRun widens them from the remaining runs alone,
    // dropping a removed run's speeds.
    model.SpeedMin = SpeedMinStart;
    model.SpeedMax = 0;
    model.EndTime = 0;
    for (int k = 0; k < model.LapDtCount; ++k) {
        AssignSlotRun(model, k, k);
        CalcLapDtState(model.LapDtRecs[k], 0, model.SlotStates[k]);
        if (k == 0) {
            model.ViewLat = model.SlotStates[0].Lat;
            model.ViewLon = model.SlotStates[0].Lon;
        }
    }
    if (model.LapDtCount == 0) {
        model.ViewLat = 0;
        model.ViewLon = 0;
    }
}
}  // namespace

void RemoveSlot(TModel& model, int pos) {
    if (pos < 0 || pos >= model.MaxSlots) return;
    const int n = std::min(model.LapDtCount, static_cast<int>(model.LapDtRecs.size()));
    if (pos < n) {
        model.LapDtRecs.erase(model.LapDtRecs.begin() + pos);  // later runs move down, whole
        // Slot n - 1 loses its run. RebuildSlots marks the slots below it active again.
        model.Slots[n - 1].Active = false;
        model.LapDtCount = n - 1;
        RebuildSlots(model);
    } else if (model.LapDtCount == 0) {
        RebuildSlots(model);
    }
}

bool InsertRun(TModel& model, int pos, TLapDtRec run) {
    const int n = model.LapDtCount;
    if (n < 0 || n >= model.MaxSlots || n != static_cast<int>(model.LapDtRecs.size()) ||
        run.Samples.empty())
        return false;
    // For example, n = 3 and pos = 7 give 3, so the run is appended.
    pos = std::clamp(pos, 0, n);
    model.LapDtRecs.insert(model.LapDtRecs.begin() + pos, std::move(run));  // later runs move up
    model.LapDtCount = n + 1;
    RebuildSlots(model);
    return true;
}

const TLapDtRec* RunOfSlot(const TModel& model, int slot) {
    if (slot < 0 || slot >= MaxSlotsLimit) return nullptr;
    const int run = model.Slots[static_cast<std::size_t>(slot)].LapIndex;
    // RemoveSlot does not reset LapIndex, so the index is checked against the loaded runs.
    if (run < 0 || static_cast<std::size_t>(run) >= model.LapDtRecs.size()) return nullptr;
    return &model.LapDtRecs[static_cast<std::size_t>(run)];
}

long double RunSeconds(const TLapDtRec& run) {
    if (run.Samples.empty()) return std::numeric_limits<long double>::quiet_NaN();
    return run.Samples.back().ElapsedSec - run.Samples.front().ElapsedSec;
}
