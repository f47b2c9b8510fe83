/*
 * Times laps through sector lines and builds the table of sector times, per-sector bests and the
 * theoretical best. GateCrossingsOf finds a run's crossings of a line; SectorLineCrossings keeps
 * them in lap order, SectorTimes turns them into durations between the first sample, the lines and
 * the last sample, and MakeSectorTable collects those per run together with the bests.
 * EqualDistanceLines and InLapOrder make or order the lines themselves, and AnalysedRuns takes the
 * runs from the model's slots.
 */
#include "analysis/Sectors.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "rundata/LapDelta.h"
#include "rundata/Slots.h"

namespace {

constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();

// Every sample is given as its time, latitude and longitude, so crossings come out in the run's
// elapsed seconds.
std::vector<long double> Crossings(const TLapDtRec& run, const TGate& line) {
    const std::vector<TLapDtSample>& s = run.Samples;
    return GateCrossingsOf(line, s.size(), [&s](std::size_t i) {
        return TGatePathPoint{s[i].ElapsedSec, static_cast<double>(s[i].Lat),
                              static_cast<double>(s[i].Lon)};
    });
}

// Compass bearing (north 0, east 90) of a step in metres east and north.
double BearingOf(double east, double north) {
    // atan2(east, north), with the arguments in that order, measures clockwise from north;
    // negative angles are moved into [0, 360). Example: east 1, north -1 gives 135.
    const double degrees = std::atan2(east, north) * 180.0 / static_cast<double>(Pi);
    return degrees < 0 ? degrees + 360 : degrees;
}

}  // namespace

std::vector<long double> SectorLineCrossings(const TLapDtRec& run,
                                             const std::vector<TGate>& lines) {
    std::vector<long double> times(lines.size(), NaN);
    if (run.Samples.empty()) return times;
    // Each line must be crossed strictly after the crossing found for the line before, starting
    // from the first sample's time; a missed line stays NaN and leaves `after` unchanged, so the
    // next line is searched after the last crossing found.
    long double after = run.Samples.front().ElapsedSec;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        for (const long double t : Crossings(run, lines[k]))
            if (t > after) {
                times[k] = t;
                after = t;
                break;
            }
    }
    return times;
}

std::vector<long double> SectorTimes(const TLapDtRec& run, const std::vector<TGate>& lines) {
    std::vector<long double> times(lines.size() + 1, NaN);
    if (run.Samples.empty()) return times;
    std::vector<long double> bounds;
    bounds.reserve(lines.size() + 2);
    bounds.push_back(run.Samples.front().ElapsedSec);
    for (const long double t : SectorLineCrossings(run, lines)) bounds.push_back(t);
    bounds.push_back(run.Samples.back().ElapsedSec);
    // Example: lines crossed at 30 and 70 on a run from 0 to 100 give bounds {0, 30, 70, 100} and
    // times {30, 40, 30}; one NaN crossing spoils the sectors on both sides of it.
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k)
        times[k] = bounds[k + 1] - bounds[k];  // NaN where either bound is missing
    return times;
}

std::vector<TGate> EqualDistanceLines(const TLapDtRec& run, int sectors, double width) {
    std::vector<TGate> lines;
    // Outside 2..MaxSectors no lines are made, so a caller gets at most MaxSectors - 1.
    if (sectors < 2 || sectors > MaxSectors) return lines;
    TLapDeltaTrace trace;
    trace.Follow(run);
    std::vector<std::size_t> usable;
    for (std::size_t i = 0; i < trace.Size(); ++i)
        if (trace.UsableAt(i)) usable.push_back(i);
    if (usable.size() < 2) return lines;
    const double length = trace.Track(usable.back());
    if (!(length > 0) || !std::isfinite(length)) return lines;
    std::size_t u = 0;
    for (int k = 1; k < sectors; ++k) {
        // The targets grow with k, so u only ever moves forward; it stops one short of the last
        // usable sample so that u + 1 stays valid.
        const double at = length * k / sectors;
        while (u + 2 < usable.size() && trace.Track(usable[u + 1]) < at) ++u;
        // The step from usable sample u to the next, which holds the distance `at` (steps of no
        // length are passed by: they have no direction).
        std::size_t v = u + 1;
        while (v + 1 < usable.size() && trace.Track(usable[v]) <= trace.Track(usable[u])) ++v;
        const TLapDtSample& a = run.Samples[usable[u]];
        const TLapDtSample& b = run.Samples[usable[v]];
        const double ta = trace.Track(usable[u]), tb = trace.Track(usable[v]);
        // The position of `at` within the step, clamped to [0, 1] and 0 on a step of no length.
        const double f = tb > ta ? std::clamp((at - ta) / (tb - ta), 0.0, 1.0) : 0.0;
        double ax = 0, ay = 0, bx = 0, by = 0;
        trace.Project(a.Lat, a.Lon, ax, ay);
        trace.Project(b.Lat, b.Lon, bx, by);
        // When both ends project to the same point there is no direction and the line is skipped,
        // leaving fewer than sectors - 1 lines; MakeMinisectors checks that count.
        if (ax == bx && ay == by) continue;
        const double lat =
            static_cast<double>(a.Lat + static_cast<long double>(f) * (b.Lat - a.Lat));
        const double lon =
            static_cast<double>(a.Lon + static_cast<long double>(f) * (b.Lon - a.Lon));
        // The gate is placed across the direction of travel over that step, at the interpolated
        // position.
        lines.push_back(GateAcross(lat, lon, BearingOf(bx - ax, by - ay), width));
    }
    return lines;
}

std::vector<TGate> InLapOrder(const TLapDtRec& run, std::vector<TGate> lines) {
    // Each line is keyed by the run's first crossing of it; an uncrossed line gets +infinity and
    // sorts last, and stable_sort keeps such lines, and ties, in the given order.
    std::vector<std::pair<long double, TGate>> keyed;
    keyed.reserve(lines.size());
    for (const TGate& line : lines) {
        const std::vector<long double> c = Crossings(run, line);
        keyed.emplace_back(c.empty() ? std::numeric_limits<long double>::infinity() : c.front(),
                           line);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 0; k < lines.size(); ++k) lines[k] = keyed[k].second;
    return lines;
}

TAnalysedRuns AnalysedRuns(const TModel& model) {
    TAnalysedRuns runs;
    // Walks at most model.MaxSlots and MaxSlotsLimit slots, keeping nullptr for an empty or
    // inactive slot so that entry k stays slot k; trailing nulls are trimmed.
    for (int slot = 0; slot < model.MaxSlots && slot < MaxSlotsLimit; ++slot) {
        const TLapDtRec* run = RunOfSlot(model, slot);
        runs.push_back(
            run != nullptr && model.Slots[static_cast<std::size_t>(slot)].Active ? run : nullptr);
    }
    while (!runs.empty() && runs.back() == nullptr) runs.pop_back();
    return runs;
}

long double ToTheMillisecond(long double seconds) {
    const double v = static_cast<double>(seconds);
    // Non-finite and huge values come back unchanged, the same ones ReportNumber prints as "-".
    if (!std::isfinite(v) || std::fabs(v) > 1e12) return seconds;
    // Through the very digits the report writes, so that no half-way case rounds otherwise.
    std::array<char, 64> buf{};
    const auto [end, ec] =
        std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, 3);
    double rounded = v;
    // If formatting fails, the value is kept as it was.
    if (ec == std::errc()) std::from_chars(buf.data(), end, rounded);
    return rounded;
}

TSectorTable MakeSectorTable(const TAnalysedRuns& runs, const std::vector<TGate>& lines) {
    TSectorTable table;
    // n sectors for n - 1 lines; each best starts as NaN with slot -1.
    table.SectorCount = static_cast<int>(lines.size()) + 1;
    const std::size_t n = lines.size() + 1;
    table.Best.assign(n, NaN);
    table.BestSlot.assign(n, -1);
    for (std::size_t index = 0; index < runs.size(); ++index) {
        const TLapDtRec* run = runs[index];
        if (run == nullptr) continue;
        TSectorRow row;
        row.Slot = static_cast<int>(index);
        row.Run = run;
        row.LapTime = RunSeconds(*run);
        row.Times = SectorTimes(*run, lines);
        // A whole-session run never sets a best. While Best is NaN the comparison is false, so the
        // second clause takes the first real time; a NaN time never wins, and on ties the earlier
        // slot keeps the best.
        if (!run->WholeSession)
            for (std::size_t k = 0; k < n; ++k)
                if (row.Times[k] < table.Best[k] ||
                    (std::isnan(table.Best[k]) && !std::isnan(row.Times[k]))) {
                    table.Best[k] = row.Times[k];
                    table.BestSlot[k] = row.Slot;
                }
        table.Rows.push_back(std::move(row));
    }
    table.TheoreticalBest = 0;
    // A NaN best makes the whole sum NaN. Example: bests 30.0004 and 40.0004 round to 30.000 and
    // 40.000 and add up to 70.000, as the printed sectors do.
    for (const long double best : table.Best) table.TheoreticalBest += ToTheMillisecond(best);
    for (TSectorRow& row : table.Rows) {
        row.Losses.resize(n);
        bool complete = !row.Run->WholeSession;
        for (std::size_t k = 0; k < n; ++k) {
            // Losses are taken against the unrounded bests; only LossToTheoretical uses the
            // rounded sum.
            row.Losses[k] = row.Times[k] - table.Best[k];
            if (std::isnan(row.Times[k])) complete = false;
        }
        // A row counts as complete only when it is not a whole session and has every sector time.
        row.LossToTheoretical = complete ? row.LapTime - table.TheoreticalBest : NaN;
    }
    return table;
}

TSectorTable MakeSectorTable(const TModel& model, const std::vector<TGate>& lines) {
    return MakeSectorTable(AnalysedRuns(model), lines);
}

TSectorTable MakeSectorTable(const TModel& model) {
    return MakeSectorTable(model, model.SectorLines);
}
