/*
 * Turns a session file into runs in the model's slots. ReadSessionLaps reads the file through the
 * given reader and cuts it into laps. ChooseLaps turns a TLapChoice into indices into Split.Laps,
 * and MakeLapRun builds one run per index from what the per-index helpers give; each helper treats
 * an index outside Split.Laps, -1 included, as the whole session. LoadSessionRuns calls these in
 * that order and adds the runs one by one. The command-line parsers split their text with
 * NextField.
 */
#include "sessions/SessionRuns.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <new>

#include "sessions/SessionText.h"

namespace {

// Takes the text before the first comma off `rest`; with no comma the whole of `rest` is the field
// and `rest` becomes empty. For "3,5": "3" with rest "5", then "5" with rest empty.
std::string_view NextField(std::string_view& rest) {
    const std::size_t comma = rest.find(',');
    const std::string_view field = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    return field;
}

}  // namespace

bool ParseLapChoice(std::string_view text, TLapChoice& choice, std::string& error) {
    choice = {};
    if (text == "best") return true;
    if (text == "all") {
        choice.Kind = TLapChoice::TKind::All;
        return true;
    }
    choice.Kind = TLapChoice::TKind::Numbers;
    std::string_view rest = text;
    // The second test sends an empty text through once, so its empty field is refused instead of
    // giving an empty list.
    while (!rest.empty() || choice.Numbers.empty()) {
        const std::string_view field = NextField(rest);
        long long n = 0;
        // ParseInt trims, so comparing the trimmed field refuses spaces such as "3, 5"; the bound
        // keeps the cast to int exact.
        if (!sessiontext::ParseInt(field, n) || n < 0 || n > 1'000'000 ||
            sessiontext::Trim(field) != field) {
            error = "--laps must be best, all or lap numbers separated by commas";
            return false;
        }
        choice.Numbers.push_back(static_cast<int>(n));
    }
    return true;
}

bool ParseGateArgument(std::string_view text, TGate& gate, std::string& error) {
    double v[4] = {0, 0, 0, DefaultGateWidth};
    int count = 0;
    bool numbers = true;  // every field given is a number ("nan" is none: no field is dropped)
    std::string_view rest = text;
    // Reads up to four fields; an empty text still gets one pass, so its empty field fails. For
    // "51.5,-0.1,90" count ends at 3 and the width keeps DefaultGateWidth.
    while (count < 4 && !(rest.empty() && count > 0)) {
        const std::string_view field = NextField(rest);
        if (!sessiontext::ParseDouble(field, v[count])) {
            numbers = false;
            break;
        }
        ++count;
    }
    // A `rest` left over means more than four fields were given.
    if (!numbers || !rest.empty() || count < 3 || std::fabs(v[0]) > 90 || std::fabs(v[1]) > 180 ||
        v[2] < 0 || v[2] > 360 || !(v[3] > 0 && v[3] <= 1000)) {
        error =
            "--gate must be LAT,LON,BEARING[,WIDTH]: latitude -90 to 90, longitude -180 to "
            "180, bearing 0 to 360 (the direction of travel), width in metres up to 1000";
        return false;
    }
    // fmod turns a bearing of 360 into 0.
    gate = GateAcross(v[0], v[1], std::fmod(v[2], 360.0), v[3]);
    return true;
}

// Memory running out anywhere on the way is a refusal that names the file.
bool ReadSessionLaps(const std::string& path, const TGate* userGate, const TLapDtRec* slot0,
                     TSessionLaps& out, std::string& error, TSessionFileReader reader) try {
    TSessionRead read = reader(path);
    if (!read.Ok) {
        error = read.Message;
        return false;
    }
    out.Path = path;
    out.Stem = RunNameFromPath(path);
    out.Session = std::move(read.Session);
    // The user's gate comes first, then slot 0's start line when StartLineOfRun finds one, then
    // SplitLaps with no gate given; the source tag records which was used.
    TGate startLine;
    if (userGate)
        out.Split = SplitLaps(out.Session, userGate, TGateSource::User);
    else if (slot0 && StartLineOfRun(*slot0, startLine))
        out.Split = SplitLaps(out.Session, &startLine, TGateSource::Slot0);
    else
        out.Split = SplitLaps(out.Session);
    out.Report =
        SessionReport(std::filesystem::path(path).filename().string(), out.Session, out.Split);
    if (out.Session.Chapters.size() > 1) {
        out.Report += "; chapters";
        for (const std::string& chapter : out.Session.Chapters) out.Report += " " + chapter;
    }
    return true;
} catch (const std::bad_alloc&) {
    // Clears what was already moved into `out`, so no half-filled result goes with the failure.
    out = TSessionLaps{};
    error = path + ": " + NoMemoryMessage;
    return false;
}

bool ChooseLaps(const TSessionLaps& laps, const TLapChoice& choice, std::vector<int>& chosen,
                std::string& error) {
    chosen.clear();
    const std::vector<TLap>& all = laps.Split.Laps;
    // A session without laps gives the whole session as {-1}, whatever the choice.
    if (all.empty()) {
        chosen.push_back(-1);
        return true;
    }
    switch (choice.Kind) {
        case TLapChoice::TKind::Best:
            chosen.push_back(laps.Split.Best);
            return true;
        case TLapChoice::TKind::All:
            for (std::size_t i = 0; i < all.size(); ++i) chosen.push_back(static_cast<int>(i));
            return true;
        case TLapChoice::TKind::Numbers:
            // Numbers are matched to lap numbers, not positions. A number given twice adds that
            // lap twice, and `chosen` keeps the laps found before a number that fails.
            for (const int n : choice.Numbers) {
                int found = -1;
                for (std::size_t i = 0; i < all.size() && found < 0; ++i)
                    if (all[i].Number == n) found = static_cast<int>(i);
                if (found < 0) {
                    error = laps.Path + ": no lap " + std::to_string(n) + " (laps " +
                            std::to_string(all.front().Number) + " to " +
                            std::to_string(all.back().Number) + ")";
                    return false;
                }
                chosen.push_back(found);
            }
            return true;
    }
    return true;
}

std::vector<TLapDtSample> ChosenLapSamples(const TSessionLaps& laps, int index) {
    if (index < 0 || index >= static_cast<int>(laps.Split.Laps.size()))
        return WholeSessionSamples(laps.Session);
    return LapSamples(laps.Session, laps.Split.Laps[static_cast<std::size_t>(index)]);
}

// For stem "track" and lap 3 this gives "track L3"; LapFileName gives "track-L3.dtb".
std::string LapRunName(const TSessionLaps& laps, int index) {
    if (index < 0 || index >= static_cast<int>(laps.Split.Laps.size())) return laps.Stem;
    return laps.Stem + " L" +
           std::to_string(laps.Split.Laps[static_cast<std::size_t>(index)].Number);
}

std::string LapFileName(const TSessionLaps& laps, int index) {
    if (index < 0 || index >= static_cast<int>(laps.Split.Laps.size())) return laps.Stem + ".dtb";
    return laps.Stem + "-L" +
           std::to_string(laps.Split.Laps[static_cast<std::size_t>(index)].Number) + ".dtb";
}

std::optional<std::int64_t> LapStartUtcMs(const TSessionLaps& laps, int index) {
    // 1980-01-06, where GPS time begins: no logger's dated fix is earlier.
    constexpr long double GpsEpochUtc = 315'964'800.0L;
    // Far beyond any recording; keeps the conversion to milliseconds defined.
    constexpr long double LatestUtc = 1.0e11L;
    long double start = 0;
    if (index >= 0 && index < static_cast<int>(laps.Split.Laps.size()))
        start = laps.Split.Laps[static_cast<std::size_t>(index)].Start;
    else if (!laps.Session.Samples.empty())
        start = laps.Session.Samples.front().Time;
    else
        return std::nullopt;
    // A clock that holds the time of day alone, say 45000 s, is below the GPS epoch and gives
    // none; NaN fails every comparison, so it gives none too.
    if (!(start >= GpsEpochUtc && start <= LatestUtc)) return std::nullopt;  // also NaN
    // 1'700'000'000.2504 s rounds to 1'700'000'000'250 ms.
    return static_cast<std::int64_t>(std::llround(start * 1000.0L));
}

std::optional<double> LapCameraStart(const TSessionLaps& laps, int index) {
    const std::vector<TSessionSample>& samples = laps.Session.Samples;
    if (laps.Session.Recording.empty() || samples.empty()) return std::nullopt;
    long double start = samples.front().Time;
    if (index >= 0 && index < static_cast<int>(laps.Split.Laps.size()))
        start = laps.Split.Laps[static_cast<std::size_t>(index)].Start;
    // Between the two samples around the start, camera time runs with UTC.
    const auto after =
        std::lower_bound(samples.begin(), samples.end(), start,
                         [](const TSessionSample& s, long double t) { return s.Time < t; });
    // A start past the last sample takes the last camera time. A start at or before the first
    // sample takes the first, and an exact match takes that sample's; nothing is extrapolated.
    if (after == samples.end()) return samples.back().CameraTime;
    if (after == samples.begin() || after->Time == start) return after->CameraTime;
    const TSessionSample& a = *(after - 1);
    // Samples at 100 s and 101 s with camera times 5.0 and 6.0 and a start of 100.25 s give a
    // share of 0.25 and a camera time of 5.25. Here a.Time < start < after->Time, so the divisor
    // is positive.
    const long double share = (start - a.Time) / (after->Time - a.Time);
    const double at =
        a.CameraTime + static_cast<double>(share) * (after->CameraTime - a.CameraTime);
    return std::isfinite(at) ? std::optional<double>(at) : std::nullopt;
}

TLoadResult MakeLapRun(const TSessionLaps& laps, int index, const TEdition& edition,
                       TLapDtRec& run) {
    TLoadResult made =
        MakeRunFromSamples(ChosenLapSamples(laps, index), edition, LapRunName(laps, index), run);
    // These are set only on a run that was made, and the recording goes with it only when a camera
    // start was found.
    if (made.Status == TLoadStatus::Added) {
        run.StartUtcMs = LapStartUtcMs(laps, index);
        run.CameraStart = LapCameraStart(laps, index);
        if (run.CameraStart) run.CameraRecording = laps.Session.Recording;
        run.WholeSession = index < 0 || index >= static_cast<int>(laps.Split.Laps.size());
    }
    return made;
}

void TakeFileSectorLines(TModel& model, const TSession& session) {
    // The first file that brings sector lines sets them; later files leave them alone.
    if (model.SectorLines.empty()) model.SectorLines = session.FileSplits;
}

TSessionLoad LoadSessionRuns(TModel& model, const std::string& path, const TLapChoice& choice,
                             const TGate* userGate, TSessionFileReader reader) try {
    TSessionLoad load;
    TSessionLaps laps;
    const TLapDtRec* slot0 = model.LapDtCount > 0 ? &model.LapDtRecs[0] : nullptr;
    // On a read failure the status stays at its default, Unreadable, with the reader's message.
    if (!ReadSessionLaps(path, userGate, slot0, laps, load.Message, reader)) return load;
    load.Report = laps.Report;
    std::vector<int> chosen;
    if (!ChooseLaps(laps, choice, chosen, load.Message)) {
        load.Status = TSessionLoadStatus::NoSuchLap;
        return load;
    }
    for (const int index : chosen) {
        // Slots are checked before each lap. Runs already added stay, and Added says how many, so
        // 3 laps chosen with 1 free slot gives "3 laps chosen, 1 fitted".
        if (model.LapDtCount >= model.MaxSlots) {
            load.Status = TSessionLoadStatus::SlotsFull;
            load.Message = path + ": " + std::to_string(chosen.size()) + " laps chosen, " +
                           std::to_string(load.Added) + " fitted: at most " +
                           std::to_string(model.MaxSlots) + " runs can be shown at once";
            return load;
        }
        TLapDtRec run;
        TLoadResult made = MakeLapRun(laps, index, model.Edition, run);
        // A failure in either making or adding ends the loop as Unreadable, keeping the laps added
        // before it.
        if (made.Status == TLoadStatus::Added) made = AddRun(model, std::move(run));
        if (made.Status != TLoadStatus::Added) {
            load.Status = TSessionLoadStatus::Unreadable;
            load.Message =
                path + ": " +
                (made.Message.empty() ? "the lap could not be made a run" : made.Message);
            return load;
        }
        ++load.Added;
        TakeFileSectorLines(model, laps.Session);
    }
    load.Status = TSessionLoadStatus::Added;
    return load;
} catch (const std::bad_alloc&) {
    TSessionLoad load;
    load.Message = path + ": " + NoMemoryMessage;
    return load;
}
