/*
 * Moves the runs' states to one moment and chooses the run that gaps are measured against.
 * BringStatesToTime writes model.SlotStates and the view centre. DeltaReferenceIndex and
 * DeltaReferenceSlot share one search, ReferenceAmong, which is given either a vector or the
 * model's active slots. SlotLapDelta asks DeltaReferenceSlot for the reference and passes both
 * runs to model.LapDeltas.
 */
#include "rundata/StatesAtTime.h"

#include <algorithm>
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
        // Inactive slots keep whatever state they last had, and so does an active slot whose
        // RunOfSlot gives nullptr.
        if (!model.Slots[static_cast<std::size_t>(slot)].Active) continue;
        if (const TLapDtRec* run = RunOfSlot(model, slot))
            CalcLapDtState(*run, time, model.SlotStates[static_cast<std::size_t>(slot)]);
    }
}

namespace {

// DeltaReferenceIndex over `count` runs, `runAt(i)` the i-th (nullptr for none): no list is made
// for the frames' many calls.
template <class RunAt>
int ReferenceAmong(std::size_t count, RunAt runAt, TDeltaReference reference) {
    // With no run at index 0 there is no reference under either rule; under Slot0 the answer is
    // otherwise always 0.
    if (count == 0 || runAt(0) == nullptr) return -1;
    if (reference == TDeltaReference::Slot0) return 0;
    int best = -1;
    long double bestSeconds = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const TLapDtRec* run = runAt(i);
        if (run == nullptr || run->WholeSession) continue;
        const long double seconds = RunSeconds(*run);
        // The NaN clause lets a real time replace a NaN best. With times NaN then 62.5, the first
        // is taken because best < 0, and the second wins only through that clause, since 62.5 <
        // NaN is false. On equal times the earlier index stays.
        if (best < 0 || seconds < bestSeconds ||
            (std::isnan(bestSeconds) && !std::isnan(seconds))) {
            best = static_cast<int>(i);
            bestSeconds = seconds;
        }
    }
    // When every run is missing or a whole session, index 0 is the reference; the check above
    // guarantees it is present.
    return best < 0 ? 0 : best;
}

}  // namespace

int DeltaReferenceIndex(const std::vector<const TLapDtRec*>& runs, TDeltaReference reference) {
    return ReferenceAmong(
        runs.size(), [&runs](std::size_t i) { return runs[i]; }, reference);
}

int DeltaReferenceSlot(const TModel& model) {
    const std::size_t slots =
        static_cast<std::size_t>(std::clamp(model.MaxSlots, 0, MaxSlotsLimit));
    return ReferenceAmong(
        slots,
        [&model](std::size_t slot) -> const TLapDtRec* {
            return model.Slots[slot].Active ? RunOfSlot(model, static_cast<int>(slot)) : nullptr;
        },
        model.DeltaReference);
}

long double SlotLapDelta(const TModel& model, int slot, long double time) {
    const int referenceSlot = DeltaReferenceSlot(model);
    // The bounds are checked before Slots is indexed. The reference slot gets NaN rather than a
    // zero gap to itself.
    if (referenceSlot < 0 || slot == referenceSlot || slot < 0 || slot >= model.MaxSlots ||
        slot >= MaxSlotsLimit || !model.Slots[static_cast<std::size_t>(slot)].Active)
        return std::numeric_limits<long double>::quiet_NaN();
    const TLapDtRec* reference = RunOfSlot(model, referenceSlot);
    const TLapDtRec* run = RunOfSlot(model, slot);
    if (reference == nullptr || run == nullptr)
        return std::numeric_limits<long double>::quiet_NaN();
    return model.LapDeltas.Gap(*reference, *run, slot, time);
}
