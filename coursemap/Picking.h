#pragma once

#include "rundata/Model.h"

// A click at pixel (x, y) of the W x H view: moves CurTime to the moment at which slot 0's run
// passed nearest the clicked place, brings slot 0's state to that time, centres the view on it and
// then brings every other active slot's state to the same time.
//
// The nearest sample is found in plain degrees (no cosine scaling), the earlier of equal distances
// winning. At the run's first or last sample that sample's time is taken; otherwise the click is
// projected onto the nearer of the sample's two segments (the earlier one on a tie) and the time
// is interpolated by the foot point's distances from the segment's ends, so it always lies within
// the segment's time span. A segment of zero length gives its start time.
//
// Returns false, changing nothing, when slot 0 holds no run; true otherwise (the view is then to
// be redrawn). A run without samples, or one whose positions are all unusable, leaves the time
// and the states as they were.
bool PickMoment(TModel& model, int x, int y, int width, int height);

// The time on the segment from sample k to k + 1 of `run` (0 <= k < Count - 1) at the foot point
// of the place (lat, lon), by the rule above.
long double SegmentTime(const TLapDtRec& run, int k, long double lat, long double lon);
