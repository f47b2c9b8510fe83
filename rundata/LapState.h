#pragma once

#include "rundata/LapData.h"

// The state of a run at time `time` (seconds): the first sample whose time is not earlier than
// `time` decides; an exact time match takes that sample's values, otherwise the values are
// interpolated from the sample before it. After the last sample the last sample's values hold;
// before the first sample the first sample's. A run without samples leaves `state` unchanged.
void CalcLapDtState(const TLapDtRec& run, long double time, TLapDtState& state);
// The same state, found from a guess of the sample index (a caller that walks forward in time
// knows where it was): the result never depends on the guess, only the cost does.
void CalcLapDtStateNear(const TLapDtRec& run, long double time, int guess, TLapDtState& state);

// Index of the first sample whose ElapsedSec is not earlier than `time`, or Count when none is.
// Bisects when the run's times never decrease, else scans from the first sample.
int FirstSampleNotBefore(const TLapDtRec& run, long double time);
int FirstSampleNotBeforeByScan(const TLapDtRec& run, long double time);
// The same index, searched outward from `guess` (galloping) where the times never decrease.
int FirstSampleNotBeforeNear(const TLapDtRec& run, long double time, int guess);

// True when no sample's time is earlier than the one before it.
bool TimesNonDecreasing(const std::vector<TLapDtSample>& samples);

// V0 + f (V1 - V0) with f = (T - T0) / (T1 - T0).
long double InterpLin(long double t, long double t0, long double t1, long double v0,
                      long double v1);
// Latitude and longitude with one common f.
void InterpLin(long double t, long double t0, long double t1, long double lat0, long double lon0,
               long double lat1, long double lon1, long double& lat, long double& lon);
// An angle in degrees along the shorter arc; a result at the 0/360 seam lands in [0, 360).
long double InterpDeg(long double t, long double t0, long double t1, long double h0,
                      long double h1);

// Plain distance of two points, inputs used unchanged (degrees, no cosine scaling).
long double Dist2D(long double x1, long double y1, long double x2, long double y2);
