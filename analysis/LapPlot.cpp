/*
 * Builds the gap and speed series that the lap plots draw, all placed on one distance axis: metres
 * along the reference run's lap, as a TLapDeltaTrace following that run measures them.
 * MakeLapPlotData fills one gap and one speed series per run. ReferenceMetresAt and
 * ReferenceTimeAt then convert between the reference's time and that distance by interpolating
 * inside the reference's speed series, which therefore has to be built first. DecimateSeries
 * reduces any series to a least, greatest, first and last value per pixel column for drawing.
 */
#include "analysis/LapPlot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/Sectors.h"
#include "rundata/LapDelta.h"
#include "rundata/StatesAtTime.h"

namespace {

// Marks a sample with no place on the distance axis; such points are dropped before anything is
// stored.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Looks the reference up by Slot, not by position, because null runs get no series, so Speed[k]
// need not belong to slot k; yields nullptr when no series has ReferenceSlot, e.g. when it is -1.
const TPlotSeries* ReferenceSeries(const TLapPlotData& data) {
    for (const TPlotSeries& s : data.Speed)
        if (s.Slot == data.ReferenceSlot) return &s;
    return nullptr;
}

}  // namespace

TLapPlotData MakeLapPlotData(const TAnalysedRuns& runs, const std::vector<TGate>& sectorLines,
                             TDeltaReference referenceKind, TUnits units) {
    TLapPlotData data;
    // A negative slot means no reference could be chosen: the data comes back empty, and both
    // lookups below then give NaN.
    data.ReferenceSlot = DeltaReferenceIndex(runs, referenceKind);
    if (data.ReferenceSlot < 0) return data;
    const TLapDtRec* reference = runs[static_cast<std::size_t>(data.ReferenceSlot)];
    TLapDeltaTrace trace;
    trace.Follow(*reference);
    // Counts down from the last sample to the last usable one (the i-- > 0 form avoids unsigned
    // wrap at zero), so LapMetres is the reference's full distance; it stays 0 when no sample is
    // usable.
    for (std::size_t i = trace.Size(); i-- > 0;)
        if (trace.UsableAt(i)) {
            data.LapMetres = trace.Track(i);
            break;
        }
    for (std::size_t index = 0; index < runs.size(); ++index) {
        const TLapDtRec* run = runs[index];
        if (run == nullptr) continue;
        const int slot = static_cast<int>(index);
        TPlotSeries gap, speed;
        gap.Slot = speed.Slot = slot;
        gap.Name = speed.Name = run->Name;
        // One matcher serves all of this run's samples in their order; after each Gap call,
        // LastPlace gives the reference place that gap was measured at, and that place becomes the
        // point's x.
        TLapDeltaMatch match;
        for (std::size_t i = 0; i < run->Samples.size(); ++i) {
            const TLapDtSample& s = run->Samples[i];
            // The reference's own points keep y = 0, its gap to itself, and take its own distance
            // at that sample as x.
            double x = NaN, y = 0;
            if (slot == data.ReferenceSlot) {
                if (trace.UsableAt(i)) x = trace.Track(i);
            } else {
                // A gap that is not finite leaves x as NaN, so the sample is left out of both
                // series.
                y = static_cast<double>(match.Gap(trace, *reference, *run, s.ElapsedSec));
                if (std::isfinite(y)) x = trace.TrackAt(match.LastPlace());
            }
            if (!std::isfinite(x)) continue;
            // Gap and speed get the same x and T for every kept sample, so a run's two series
            // always have equal lengths and line up point by point.
            gap.X.push_back(x);
            gap.Y.push_back(y);
            gap.T.push_back(s.ElapsedSec);
            speed.X.push_back(x);
            speed.Y.push_back(static_cast<double>(SpeedIn(units, s.Speed)));
            speed.T.push_back(s.ElapsedSec);
        }
        // Appended only for non-null runs, in run order, so with empty slots the position in Gap
        // and Speed differs from Slot.
        data.Gap.push_back(std::move(gap));
        data.Speed.push_back(std::move(speed));
    }
    // Runs after the loop because ReferenceMetresAt reads the reference's finished speed series; a
    // line the reference never crosses yields NaN and gets no marker, so SectorMetres can be
    // shorter than sectorLines.
    for (const long double t : SectorLineCrossings(*reference, sectorLines))
        if (std::isfinite(t)) data.SectorMetres.push_back(ReferenceMetresAt(data, t));
    return data;
}

TLapPlotData MakeLapPlotData(const TModel& model) {
    return MakeLapPlotData(AnalysedRuns(model), model.SectorLines, model.DeltaReference,
                           model.Units);
}

double ReferenceMetresAt(const TLapPlotData& data, long double time) {
    const TPlotSeries* s = ReferenceSeries(data);
    if (s == nullptr || s->T.empty() || std::isnan(time)) return NaN;
    // upper_bound finds the first sample strictly after `time`; times before the first or after
    // the last clamp to the end distances. Example: T = {10, 12}, X = {0, 40}, time 11 gives b =
    // 1, a = 0, f = 0.5 and 20 metres.
    const auto it = std::upper_bound(s->T.begin(), s->T.end(), time);
    if (it == s->T.begin()) return s->X.front();
    if (it == s->T.end()) return s->X.back();
    const std::size_t b = static_cast<std::size_t>(it - s->T.begin()), a = b - 1;
    const long double span = s->T[b] - s->T[a];
    // Two samples at the same time (span 0) give sample a's distance instead of dividing by zero.
    const double f = span > 0 ? static_cast<double>((time - s->T[a]) / span) : 0.0;
    return s->X[a] + f * (s->X[b] - s->X[a]);
}

long double ReferenceTimeAt(const TLapPlotData& data, double metres) {
    const TPlotSeries* s = ReferenceSeries(data);
    if (s == nullptr || s->X.empty() || std::isnan(metres))
        return std::numeric_limits<long double>::quiet_NaN();
    // The reference's own distance only grows along its samples.
    const auto it = std::upper_bound(s->X.begin(), s->X.end(), metres);
    if (it == s->X.begin()) return s->T.front();
    if (it == s->X.end()) return s->T.back();
    const std::size_t b = static_cast<std::size_t>(it - s->X.begin()), a = b - 1;
    const double span = s->X[b] - s->X[a];
    // Same interpolation with the roles of T and X swapped; a span of 0 returns sample a's time.
    const long double f = span > 0 ? (metres - s->X[a]) / span : 0.0;
    return s->T[a] + f * (s->T[b] - s->T[a]);
}

void DecimateSeries(const TPlotSeries& series, double x0, double x1, int columns,
                    std::vector<TPlotColumn>& out) {
    // Always leaves exactly max(columns, 0) empty columns first, so a zero column count or an
    // empty range still yields a cleared result.
    out.assign(static_cast<std::size_t>(std::max(columns, 0)), TPlotColumn{});
    if (columns <= 0 || !(x1 > x0)) return;
    // A point's column is floor((x - x0) * columns / (x1 - x0)). Example: x0 = 0, x1 = 1000,
    // columns = 500 puts x = 3.9 in column 1, while x = 1000 falls outside.
    const double perMetre = columns / (x1 - x0);
    const std::size_t n = std::min(series.X.size(), series.Y.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double c = (series.X[i] - x0) * perMetre;
        const double y = series.Y[i];
        if (!(c >= 0 && c < columns) || !std::isfinite(y)) continue;  // NaN too
        // The cast truncates, which floors here because c has been checked to be non-negative.
        TPlotColumn& col = out[static_cast<std::size_t>(c)];
        // The first point of a column sets all four values; later points widen Min and Max and
        // move Last, while First keeps the earliest point in series order.
        if (!col.Any) {
            col = {true, y, y, y, y};
            continue;
        }
        col.Min = std::min(col.Min, y);
        col.Max = std::max(col.Max, y);
        col.Last = y;
    }
}
