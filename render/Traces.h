#pragma once

#include <QColor>

#include "render/Canvas.h"
#include "rundata/Model.h"

// The drawings tied to the map. Each projects its points with the canvas's own width and height,
// so the same routines draw the view and the export frames.

inline constexpr int CourseMapPenWidth = 5;
inline constexpr int TracePenWidth = 1;
inline constexpr int MarkerPenWidth = 1;
inline constexpr int MinGoodSatCount = 4;  // fewer satellites: the incoming segment is silver
inline constexpr long double StartLineHalfMetres = 15;

QColor ToQColor(TRgb rgb);
QColor CourseMapColor();  // light grey (222, 222, 222)
QColor SilverColor();     // (192, 192, 192)

// Every polyline of the course map, with the skip rule at the view's edges.
void DrawCourseMap(TCanvas& canvas, const TModel& model);

// The whole trace of the run in `slot`: silver where few satellites were seen, dotted where the
// speed falls while the deceleration display is on; slot 0 starts with a black line across the
// first sample's heading.
void DrawTrace(TCanvas& canvas, const TModel& model, int slot, QColor colour);

// The minisectors (TModel::Minisectors): each piece of the course in its fastest run's colour,
// MinisectorPenWidth wide, over the traces.
inline constexpr int MinisectorPenWidth = 4;
void DrawMinisectors(TCanvas& canvas, const TModel& model);

// A 5 x 5 disc at the position with a wedge trailing behind it.
void DrawMarker(TCanvas& canvas, const TModel& model, QColor colour, long double lat,
                long double lon, long double heading);

// The same disc with an arrow pointing ahead (runs that turn, motion-analysis edition).
void DrawArrowMarker(TCanvas& canvas, const TModel& model, QColor colour, long double lat,
                     long double lon, long double heading);

// Offset of the marker point P(theta, length) from the position for a heading, all in degrees:
// (trunc(length sin(a + theta)), trunc(length cos(a + theta))) with a = 360 - heading.
QPoint MarkerOffset(long double heading, long double thetaDeg, long double length);
