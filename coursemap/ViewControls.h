#pragma once

#include "rundata/Model.h"

// The view's zoom and the course map's shifts as operations on the model. Each returns whether it
// changed something the view shows, that is whether the view must be redrawn.

inline constexpr long double ViewScaleMin = 1.0L;
inline constexpr long double ViewScaleMax = 16.0L;
inline constexpr long double ViewScaleStep = 0.25L;

// One step in or out about the view centre. Nothing without a run in slot 0, and nothing at the
// limit itself; a step that would pass a limit stops on it.
bool ZoomIn(TModel& model);
bool ZoomOut(TModel& model);

// A turn of the mouse wheel: a delta above 0 (away from the user) zooms in, otherwise out.
bool WheelZoom(TModel& model, int wheelDelta);

// Whether the cursor (cx, cy) lies in the closed rectangle from (left, top) to (left + width,
// top + height), its edges included.
bool CursorOverView(int cx, int cy, int left, int top, int width, int height);

enum class TMapShift { East, West, South, North };

// Half a metre at the view centre's latitude, in degrees of longitude and of latitude.
long double ShiftStepLon(long double viewLat);
long double ShiftStepLat();

// Moves every course-map point half a metre; the view stays. Nothing without a course map.
bool ShiftCourseMap(TModel& model, TMapShift direction);
