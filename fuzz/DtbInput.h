#pragma once

// One input of the run-file fuzz target, run through the reader and the states at its times.
//
// Input: the leading whole 128-byte records are the run file; the remaining bytes (0 to 127)
// steer the rest. Their first byte holds the number of copies of the run to load (1 to 3), the
// slot to remove and whether the whole input is the file instead (to reach the size refusal);
// each following 11 bytes name one time: a selector and a 10-byte extended value.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "editions/Edition.h"
#include "rundata/DtbFormat.h"
#include "rundata/LapState.h"
#include "rundata/RunLoader.h"
#include "rundata/Slots.h"
#include "rundata/StatesAtTime.h"

namespace dtbinput {

using fuzzsupport::Check;
using fuzzsupport::CheckModel;
using fuzzsupport::SameValue;

// What an input reached, so that a replay of the corpus can tell it still covers the paths.
struct TSummary {
    int Loaded = 0;          // editions in which the file became a run
    int Refused = 0;         // editions in which it was refused or failed
    bool TurnFlag = false;   // a run drawn with the arrow marker
    bool Unordered = false;  // a run whose times go backwards or hold NaN
    bool NaNTime = false;    // a time visited that is not a number
};

inline constexpr std::size_t TimeChunk = 1 + ExtendedSize;
inline constexpr std::uint8_t WholeInputIsFile = 0xFF;
inline constexpr int MaxCopies = 3;
inline constexpr long double FractionDenominator = 65535;

inline std::uint32_t Index(const std::uint8_t* bytes) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

// The times to visit: raw values, exact sample times, midpoints and fractions of the end time.
inline std::vector<long double> TimesFromTail(const std::uint8_t* tail, std::size_t size,
                                              const TLapDtRec& run, long double endTime) {
    const auto& s = run.Samples;
    const std::size_t n = s.size();
    std::vector<long double> times;
    for (std::size_t at = 1; at + TimeChunk <= size; at += TimeChunk) {
        const std::uint8_t* value = tail + at + 1;
        const std::size_t i = Index(value) % n;
        switch (tail[at] % 4) {
            case 0:
                times.push_back(DecodeExtended(value));
                break;
            case 1:
                times.push_back(s[i].ElapsedSec);
                break;
            case 2:
                times.push_back(i + 1 < n ? (s[i].ElapsedSec + s[i + 1].ElapsedSec) / 2
                                          : s[i].ElapsedSec + 1);
                break;
            default:
                times.push_back(endTime * static_cast<long double>(Index(value) & 0xFFFF) /
                                FractionDenominator);
        }
    }
    if (times.empty()) times = {0, s[n / 2].ElapsedSec, endTime, endTime + 1};
    return times;
}

inline void CheckStatesAt(TModel& model, long double time) {
    BringStatesToTime(model, time);
    for (int k = 0; k < model.LapDtCount; ++k) {
        const TLapDtRec& run = model.LapDtRecs[k];
        TLapDtState direct;
        CalcLapDtState(run, time, direct);
        const TLapDtState& kept = model.SlotStates[k];
        Check(SameValue(direct.Lat, kept.Lat) && SameValue(direct.Lon, kept.Lon) &&
                  SameValue(direct.Speed, kept.Speed) && SameValue(direct.Heading, kept.Heading),
              "the slot's state is the run's state at the time");
        Check(FirstSampleNotBefore(run, time) == FirstSampleNotBeforeByScan(run, time),
              "bisection and scan find the same sample");
    }
    if (model.LapDtCount > 0) {
        Check(SameValue(model.ViewLat, model.SlotStates[0].Lat) &&
                  SameValue(model.ViewLon, model.SlotStates[0].Lon),
              "the view follows slot 0");
    }
}

inline void RunEdition(const TEdition& edition, const std::string& path, std::string_view file,
                       const std::uint8_t* tail, std::size_t tailSize, TSummary& summary) {
    TModel model(edition);
    const int copies = std::min(tailSize > 0 ? 1 + tail[0] % MaxCopies : 1, model.MaxSlots);
    const bool expectRun = !file.empty() && file.size() % DtbRecordSize == 0;

    const TLoadResult first = LoadDtb(model, path);
    Check((first.Status == TLoadStatus::Added) == expectRun, "a whole-record file is a run");
    CheckModel(model);
    if (first.Status != TLoadStatus::Added) {
        Check(model.LapDtCount == 0, "a refused file adds nothing");
        ++summary.Refused;
        return;
    }
    ++summary.Loaded;
    const TLapDtRec& run = model.LapDtRecs[0];
    for (std::size_t i = 0; i < run.Samples.size(); ++i) {
        const auto* record = reinterpret_cast<const std::uint8_t*>(file.data()) + i * DtbRecordSize;
        Check(SameValue(run.Samples[i].ElapsedSec, DecodeExtended(record + DtbOffset::ElapsedSec)),
              "sample times are the file's");
    }
    Check(run.TimesNonDecreasing == TimesNonDecreasing(run.Samples), "time order flag");
    summary.TurnFlag = summary.TurnFlag || run.TurnFlag != 0;
    summary.Unordered = summary.Unordered || !run.TimesNonDecreasing;

    const std::vector<long double> times = TimesFromTail(tail, tailSize, run, model.EndTime);
    // Later copies are loaded while CurTime stands where the first time left it.
    model.CurTime.Store(times.front());
    for (int c = 1; c < copies; ++c) {
        Check(LoadDtb(model, path).Status == TLoadStatus::Added, "the same file loads again");
        CheckModel(model);
    }
    for (const long double t : times) {
        CheckStatesAt(model, t);
        summary.NaNTime = summary.NaNTime || std::isnan(t);
    }

    const int removeAt = tailSize > 0 ? (tail[0] >> 2) % (MaxSlotsLimit + 2) - 1 : 0;
    RemoveSlot(model, removeAt);
    CheckModel(model);
    CheckStatesAt(model, times.back());
    while (model.LapDtCount > 0) {
        RemoveSlot(model, 0);
        CheckModel(model);
    }
}

// Runs one input in every edition; a broken invariant throws fuzzsupport::TBrokenInvariant.
inline TSummary RunInput(const std::uint8_t* data, std::size_t size,
                         const fuzzsupport::TScratch& scratch) {
    const std::size_t whole = size / DtbRecordSize * DtbRecordSize;
    const std::uint8_t* tail = data + whole;
    const std::size_t tailSize = size - whole;
    const bool wholeInput = tailSize > 0 && tail[0] == WholeInputIsFile;
    const std::string_view file(reinterpret_cast<const char*>(data), wholeInput ? size : whole);
    const std::string path = scratch.Write("run.dtb", file);
    TSummary summary;
    for (const TEdition* edition : AllEditions)
        RunEdition(*edition, path, file, tail, tailSize, summary);
    return summary;
}

}  // namespace dtbinput
