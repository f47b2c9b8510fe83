#include "rundata/StatesAtTime.h"

#include <cmath>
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

int DeltaReferenceSlot(const TModel& model) {
    if (RunOfSlot(model, 0) == nullptr || !model.Slots[0].Active) return -1;
    if (model.DeltaReference == TDeltaReference::Slot0) return 0;
    int best = 0;
    long double bestSeconds = RunSeconds(*RunOfSlot(model, 0));
    for (int slot = 1; slot < model.MaxSlots && slot < MaxSlotsLimit; ++slot) {
        const TLapDtRec* run = RunOfSlot(model, slot);
        if (run == nullptr || !model.Slots[static_cast<std::size_t>(slot)].Active) continue;
        const long double seconds = RunSeconds(*run);
        if (seconds < bestSeconds || (std::isnan(bestSeconds) && !std::isnan(seconds))) {
            best = slot;
            bestSeconds = seconds;
        }
    }
    return best;
}

long double SlotLapDelta(const TModel& model, int slot, long double time) {
    const int referenceSlot = DeltaReferenceSlot(model);
    if (referenceSlot < 0 || slot == referenceSlot || slot < 0 || slot >= model.MaxSlots ||
        slot >= MaxSlotsLimit || !model.Slots[static_cast<std::size_t>(slot)].Active)
        return std::numeric_limits<long double>::quiet_NaN();
    const TLapDtRec* reference = RunOfSlot(model, referenceSlot);
    const TLapDtRec* run = RunOfSlot(model, slot);
    if (reference == nullptr || run == nullptr)
        return std::numeric_limits<long double>::quiet_NaN();
    return model.LapDeltas.Gap(*reference, *run, slot, time);
}
