#include "rundata/StatesAtTime.h"

#include <limits>

#include "rundata/LapState.h"
#include "rundata/Slots.h"

void BringStatesToTime(TModel& model, long double time) {
    const TLapDtRec* first = RunOfSlot(model, 0);
    if (first == nullptr) return;
    CalcLapDtState(*first, time, model.SlotStates[0]);
    model.ViewLat = model.SlotStates[0].Lat;
    model.ViewLon = model.SlotStates[0].Lon;
    for (int slot = 1; slot < model.MaxSlots; ++slot) {
        if (!model.Slots[static_cast<std::size_t>(slot)].Active) continue;
        if (const TLapDtRec* run = RunOfSlot(model, slot))
            CalcLapDtState(*run, time, model.SlotStates[static_cast<std::size_t>(slot)]);
    }
}

long double SlotLapDelta(const TModel& model, int slot, long double time) {
    const TLapDtRec* reference = RunOfSlot(model, 0);
    if (slot <= 0 || slot >= model.MaxSlots || slot >= MaxSlotsLimit || reference == nullptr ||
        !model.Slots[0].Active || !model.Slots[static_cast<std::size_t>(slot)].Active)
        return std::numeric_limits<long double>::quiet_NaN();
    const TLapDtRec* run = RunOfSlot(model, slot);
    if (run == nullptr) return std::numeric_limits<long double>::quiet_NaN();
    return model.LapDeltas.Gap(*reference, *run, slot, time);
}
