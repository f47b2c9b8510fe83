#pragma once

// One input of the session fuzz targets (one per format): the input is the file. It is read by
// the format's own reader and by the reader that recognises the format, and a session that reads
// is cut into laps at its own start line, at the file's gate or lap numbers, and as a whole; every
// lap becomes a run as the window and the command line make it.
//
// Checked besides the sanitizers: a session that reads has samples with strictly increasing
// times, positions on the globe and speeds and courses in range; the recognising reader gives the
// same session whenever it picks the same format; crossings increase and laps lie between them;
// a lap's samples start at 0 on the gate and never go back in time; the run of a lap has one
// sample (and one motion record) per lap sample, and its duration is its last sample's.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "editions/Edition.h"
#include "rundata/Model.h"
#include "rundata/RunLoader.h"
#include "sessions/Laps.h"
#include "sessions/SessionReaders.h"

namespace sessioninput {

using fuzzsupport::Check;

struct TSummary {
    std::size_t Sessions = 0;  // inputs that read as a session
    std::size_t Samples = 0;
    std::size_t Laps = 0;
    std::size_t Repaired = 0;  // sessions with something dropped or mended
};

using TReader = TSessionRead (*)(std::string_view);

// The GPX reader with one stream reader for the whole file, whatever its size.
inline TSessionRead ReadGpxWhole(std::string_view bytes) { return ReadGpx(bytes, 0); }

// Equal values, NaN (no value) equal to NaN.
inline bool SameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

inline bool SameSamples(const TSession& a, const TSession& b) {
    if (a.Samples.size() != b.Samples.size()) return false;
    for (std::size_t i = 0; i < a.Samples.size(); ++i) {
        const TSessionSample& x = a.Samples[i];
        const TSessionSample& y = b.Samples[i];
        if (x.Time != y.Time || x.Lat != y.Lat || x.Lon != y.Lon || x.Sats != y.Sats ||
            x.Lap != y.Lap || !SameValue(x.Speed, y.Speed) || !SameValue(x.Course, y.Course) ||
            !SameValue(x.Alt, y.Alt))
            return false;
    }
    return true;
}

inline void CheckSession(const TSession& s) {
    Check(!s.Samples.empty(), "a session that reads has samples");
    Check(s.Samples.size() <= MaxSessionSamples, "at most the limit of samples");
    for (std::size_t i = 0; i < s.Samples.size(); ++i) {
        const TSessionSample& x = s.Samples[i];
        Check(std::isfinite(static_cast<double>(x.Time)), "times are numbers");
        if (i > 0) Check(x.Time > s.Samples[i - 1].Time, "times strictly increase");
        Check(std::fabs(x.Lat) <= 90 && std::fabs(x.Lon) <= 180, "positions on the globe");
        Check(x.Speed >= 0 && x.Speed <= 2000, "speeds in range");
        Check(x.Course >= 0 && x.Course < 360, "courses in range");
        Check(std::isnan(x.Alt) || std::fabs(x.Alt) <= 100000, "altitudes in range");
    }
    Check(s.SampleRateHz >= 0 && std::isfinite(s.SampleRateHz), "a sample rate");
}

inline void CheckLapRun(std::vector<TLapDtSample> samples, const TEdition& edition) {
    Check(samples.size() >= 1, "a lap has samples");
    Check(samples.front().ElapsedSec == 0, "a lap starts at 0");
    for (std::size_t i = 1; i < samples.size(); ++i)
        Check(samples[i].ElapsedSec >= samples[i - 1].ElapsedSec, "lap times never go back");
    const std::size_t n = samples.size();
    TLapDtRec run;
    const TLoadResult r = MakeRunFromSamples(std::move(samples), edition, "lap", run);
    Check(r.Status == TLoadStatus::Added, "a lap becomes a run");
    Check(run.Count == static_cast<std::int32_t>(n) && run.Samples.size() == n, "one sample each");
    if (edition.MotionAnalysis) Check(run.Motion.size() == n, "one motion record each");
    Check(run.Duration == run.Samples.back().ElapsedDays, "duration from the last sample");
    TModel model(edition);
    Check(AddRun(model, std::move(run)).Status == TLoadStatus::Added, "the run enters slot 0");
    fuzzsupport::CheckModel(model);
}

inline void CheckSplit(const TSession& s, const TLapSplit& split, TSummary& summary) {
    for (std::size_t k = 1; k < split.Crossings.size(); ++k)
        Check(split.Crossings[k] > split.Crossings[k - 1], "crossings increase");
    Check(split.Laps.size() + split.ClockJumps ==
              (split.Crossings.empty() ? 0 : split.Crossings.size() - 1),
          "a lap between each two crossings, but where the clock jumps");
    Check(split.Laps.empty() == (split.Best < 0), "a best lap when there are laps");
    constexpr std::size_t LapsChecked = 4;
    for (std::size_t k = 0; k < split.Laps.size(); ++k) {
        const TLap& lap = split.Laps[k];
        Check(lap.End > lap.Start && lap.First <= lap.Last && lap.Last <= s.Samples.size(),
              "a lap lies between its crossings");
        if (k < LapsChecked) CheckLapRun(LapSamples(s, lap), EditionHD2);
    }
    summary.Laps += split.Laps.size();
    (void)SessionReport("input", s, split);
}

inline TSummary RunInput(TReader reader, const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TSummary summary;
    const TSessionRead own = reader(bytes);
    const TSessionRead detected = ReadSession(bytes);
    if (detected.Ok && own.Ok && detected.Session.Format == own.Session.Format)
        Check(SameSamples(own.Session, detected.Session), "the recognising reader reads the same");
    if (reader == &ReadGpxWhole) {
        // Read in pieces on threads (by the tree parser where they are plain), the same session
        // as one expat parser gives.
        const TSessionRead parts = ReadGpx(bytes, 1);
        Check(parts.Ok == own.Ok, "parts read where the whole reads");
        if (own.Ok) {
            const TSessionRepairs &p = parts.Session.Repairs, &w = own.Session.Repairs;
            Check(SameSamples(parts.Session, own.Session), "parts give the same samples");
            Check(p.Truncation == w.Truncation, "parts stop where the whole stops");
            Check(p.BadRowsDropped == w.BadRowsDropped &&
                      p.UntimedPointsDropped == w.UntimedPointsDropped &&
                      p.JumpsDropped == w.JumpsDropped &&
                      p.DuplicateTimesSpread == w.DuplicateTimesSpread,
                  "parts drop and mend what the whole drops and mends");
            Check(parts.Message == own.Message, "parts warn as the whole warns");
        } else {
            Check(parts.Message == own.Message, "parts refuse as the whole refuses");
        }
    }
    if (!own.Ok) {
        Check(!own.Message.empty(), "a refusal says why");
        return summary;
    }
    const TSession& s = own.Session;
    CheckSession(s);
    ++summary.Sessions;
    summary.Samples += s.Samples.size();
    const TSessionRepairs& r = s.Repairs;
    if (r.DuplicateTimesSpread + r.BadSentencesDropped + r.VoidFixesDropped +
            r.DuplicateRowsDropped + r.BadRowsDropped + r.UntimedPointsDropped +
            r.OutOfOrderDropped + r.JumpsDropped >
        0)
        ++summary.Repaired;

    // At the session's own start line (where the user might click), and with what the file has.
    const TSessionSample& first = s.Samples.front();
    const TGate gate = GateAcross(first.Lat, first.Lon, first.Course);
    CheckSplit(s, SplitLaps(s, &gate, TGateSource::Slot0), summary);
    CheckSplit(s, SplitLaps(s), summary);
    CheckLapRun(WholeSessionSamples(s), EditionHD);
    return summary;
}

}  // namespace sessioninput
