#include "coursemap/Picking.h"

#include "coursemap/Viewport.h"
#include "rundata/LapState.h"
#include "rundata/Slots.h"
#include "rundata/StatesAtTime.h"

namespace {

// Distances from the click start against this bound, so a sample farther away (or at a NaN
// position) is never taken as nearest.
constexpr long double NoSampleDistance = 99999;

}  // namespace

long double SegmentTime(const TLapDtRec& run, int k, long double lat, long double lon) {
    const TLapDtSample& a = run.Samples[static_cast<std::size_t>(k)];
    const TLapDtSample& b = run.Samples[static_cast<std::size_t>(k) + 1];
    const long double dLon = b.Lon - a.Lon, dLat = b.Lat - a.Lat;
    const long double length2 = dLon * dLon + dLat * dLat;
    long double f = 0;
    if (length2 > 0) {
        // The foot point on the whole line, not limited to the segment.
        const long double u = ((lon - a.Lon) * dLon + (lat - a.Lat) * dLat) / length2;
        const long double pLat = u * b.Lat + (1 - u) * a.Lat;
        const long double pLon = u * b.Lon + (1 - u) * a.Lon;
        const long double dA = Dist2D(a.Lat, a.Lon, pLat, pLon);
        const long double dB = Dist2D(b.Lat, b.Lon, pLat, pLon);
        f = dA / (dA + dB);
    }
    // Unsigned distances keep f within 0..1; overflowing or NaN positions must not carry the
    // time out of the segment.
    if (!(f > 0 && f <= 1)) return a.ElapsedSec;
    // At the end itself its own time, untouched by rounding.
    if (f == 1) return b.ElapsedSec;
    return a.ElapsedSec + f * (b.ElapsedSec - a.ElapsedSec);
}

bool PickMoment(TModel& model, int x, int y, int width, int height) {
    const TLapDtRec* first = RunOfSlot(model, 0);
    if (!model.Slots[0].Active || first == nullptr) return false;
    const TLapDtRec& run = *first;
    const TLatLon click = PixelToLatLon(model, x, y, width, height);

    const int n = static_cast<int>(run.Samples.size());
    int best = -1;
    long double nearest = NoSampleDistance;
    for (int j = 0; j < n; ++j) {
        const TLapDtSample& s = run.Samples[static_cast<std::size_t>(j)];
        const long double d = Dist2D(s.Lat, s.Lon, click.Lat, click.Lon);
        if (d < nearest) {  // strict: the earlier of equal distances stays
            nearest = d;
            best = j;
        }
    }
    if (best < 0) return true;

    long double time = 0;
    if (best == 0 || best == n - 1) {
        time = run.Samples[static_cast<std::size_t>(best)].ElapsedSec;
    } else {
        const TLapDtSample& prev = run.Samples[static_cast<std::size_t>(best) - 1];
        const TLapDtSample& next = run.Samples[static_cast<std::size_t>(best) + 1];
        const long double dPrev = Dist2D(click.Lat, click.Lon, prev.Lat, prev.Lon);
        const long double dNext = Dist2D(click.Lat, click.Lon, next.Lat, next.Lon);
        const int k = dNext < dPrev ? best : best - 1;  // a tie takes the segment before
        time = SegmentTime(run, k, click.Lat, click.Lon);
    }

    model.CurTime.Store(time);
    BringStatesToTime(model, time);
    return true;
}
