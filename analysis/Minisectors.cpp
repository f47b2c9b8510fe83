/*
 * Cuts slot 0's lap into equal-distance stretches and gives each stretch to the run holding that
 * sector's best time, producing latitude/longitude polylines that can be drawn per run.
 * MakeMinisectors gets the cut lines from EqualDistanceLines, times every analysed run through
 * them with MakeSectorTable, and cuts slot 0's trace at the same fractions of its length with
 * Stretch.
 */
#include "analysis/Minisectors.h"

#include <algorithm>

#include "analysis/Sectors.h"
#include "rundata/LapDelta.h"
#include "rundata/Slots.h"

namespace {

// Slot 0's trace between two distances along it: its samples in between and the points at the ends.
std::vector<TPathPoint> Stretch(const TLapDtRec& run, const TLapDeltaTrace& trace,
                                const std::vector<std::size_t>& usable, double from, double to) {
    // Points are the interpolated start, every sample strictly inside, and the interpolated end;
    // empty when no step reaches the stretch.
    std::vector<TPathPoint> points;
    // Interpolates linearly by trace distance between usable samples u and u + 1; the factor is
    // clamped to [0, 1] and is 0 on a step of no length.
    auto pointAt = [&](std::size_t u, double at) {
        const TLapDtSample& a = run.Samples[usable[u]];
        const TLapDtSample& b = run.Samples[usable[u + 1]];
        const double ta = trace.Track(usable[u]), tb = trace.Track(usable[u + 1]);
        const long double f = tb > ta ? std::clamp((at - ta) / (tb - ta), 0.0, 1.0) : 0.0;
        return TPathPoint{a.Lat + f * (b.Lat - a.Lat), a.Lon + f * (b.Lon - a.Lon)};
    };
    for (std::size_t u = 0; u + 1 < usable.size(); ++u) {
        const double ta = trace.Track(usable[u]), tb = trace.Track(usable[u + 1]);
        // Steps wholly before `from` or after `to` are passed; the first step that reaches the
        // stretch opens it with the point at `from`.
        if (tb < from || ta > to) continue;
        if (points.empty()) points.push_back(pointAt(u, from));
        // The step that reaches `to` closes the stretch with the point at `to`; any earlier step
        // only adds its far sample.
        if (tb >= to) {
            points.push_back(pointAt(u, to));
            break;
        }
        const TLapDtSample& b = run.Samples[usable[u + 1]];
        points.push_back({b.Lat, b.Lon});
    }
    return points;
}

}  // namespace

std::vector<TMinisectorPiece> MakeMinisectors(const TModel& model, int pieces) {
    std::vector<TMinisectorPiece> out;
    const TLapDtRec* reference = RunOfSlot(model, 0);
    // Slot 0 must hold a run and be active; otherwise no pieces are made.
    if (reference == nullptr || !model.Slots[0].Active) return out;
    const std::vector<TGate> lines = EqualDistanceLines(*reference, pieces);
    // EqualDistanceLines can return fewer lines (pieces outside 2..MaxSectors, or a step it
    // skips), and then sector k would no longer match stretch k, so nothing is produced.
    if (static_cast<int>(lines.size()) != pieces - 1) return out;
    const TSectorTable table = MakeSectorTable(model, lines);
    TLapDeltaTrace trace;
    trace.Follow(*reference);
    std::vector<std::size_t> usable;
    for (std::size_t i = 0; i < trace.Size(); ++i)
        if (trace.UsableAt(i)) usable.push_back(i);
    if (usable.size() < 2) return out;
    // Uses the same trace and the same last usable distance as EqualDistanceLines, so stretch k
    // lies between the same fractions of the lap. Example: length 3000 and 25 pieces put piece 3
    // from 360 to 480 m.
    const double length = trace.Track(usable.back());
    for (int k = 0; k < pieces; ++k) {
        const int slot = table.BestSlot[static_cast<std::size_t>(k)];
        // A sector with no best (BestSlot -1) leaves a hole in the drawing, as does a stretch with
        // fewer than two points.
        if (slot < 0) continue;
        TMinisectorPiece piece;
        piece.Slot = slot;
        piece.Points =
            Stretch(*reference, trace, usable, length * k / pieces, length * (k + 1) / pieces);
        if (piece.Points.size() >= 2) out.push_back(std::move(piece));
    }
    return out;
}
