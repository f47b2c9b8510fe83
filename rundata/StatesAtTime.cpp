#include "rundata/StatesAtTime.h"

#include "rundata/LapState.h"

namespace {
const TLapDtRec* RunOfSlot(const TModel& model, int slot) {
    const TViewSlot& s = model.Slots[static_cast<std::size_t>(slot)];
    if (s.LapIndex < 0 || static_cast<std::size_t>(s.LapIndex) >= model.LapDtRecs.size())
        return nullptr;
    return &model.LapDtRecs[static_cast<std::size_t>(s.LapIndex)];
}
}  // namespace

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
