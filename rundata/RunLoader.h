#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editions/Edition.h"
#include "rundata/LapData.h"
#include "rundata/Model.h"

// Reading a .dtb file into a new run in the next free slot.

enum class TLoadStatus {
    Added,    // the run is in slot LapDtCount - 1
    Refused,  // not a run file (or no free slot): silently ignored, nothing changed
    Failed,   // the file could not be read: Message says why, nothing changed
};

struct TLoadResult {
    TLoadStatus Status = TLoadStatus::Refused;
    std::string Message;  // Failed only: names the file and the reason
};

// Far beyond any recorded lap (more than four days at 10 samples a second); a larger file is
// refused with a message rather than exhausting memory.
inline constexpr std::int64_t MaxDtbSamples = 4'000'000;

// Reads the run at `path` on its own: samples, speed range, duration, headings derived where the
// edition asks for it, the motion analysis where the edition has it, TimesNonDecreasing and Name.
// `run` is only written on success.
TLoadResult ReadDtbRun(const std::string& path, const TEdition& edition, TLapDtRec& run);

// Builds a run from samples exactly as ReadDtbRun builds it from a file holding them: speed range,
// duration from the last sample, headings derived where the edition asks for it, the motion
// analysis where the edition has it, TimesNonDecreasing, and `name` as its label. Refused when
// there is no sample.
TLoadResult MakeRunFromSamples(std::vector<TLapDtSample> samples, const TEdition& edition,
                               std::string name, TLapDtRec& run);

// Appends a run to the model in slot LapDtCount as LoadDtb does after reading: bounds widened,
// the slot's state computed at CurTime, and for the first run the view centred on it. Refused
// (nothing changed) when no slot is free or the run has no sample.
TLoadResult AddRun(TModel& model, TLapDtRec run);

// Reads the file and appends its run to the model in slot LapDtCount: bounds widened, the slot's
// state computed at CurTime, and for the first run the view centred on it. A refused or failed
// file leaves the model exactly as it was. Needs LapDtCount < MaxSlots (refused otherwise).
TLoadResult LoadDtb(TModel& model, const std::string& path);

// How many ranges a run of `n` samples is read in, in parallel: one per processor, each of at
// least a few thousand samples.
std::size_t ReaderRangeCount(std::size_t n);

// The run's label caption: the file name without folder and last extension.
std::string RunNameFromPath(const std::string& path);
