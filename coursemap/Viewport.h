#pragma once

#include "rundata/Model.h"

// The view projection: equirectangular about the view centre, whose latitude is the standard
// parallel, at ViewScale pixels per metre. Every drawing routine projects with its target's own
// width and height, so the view and the export frames come from the same routines.

struct TViewRect {
    long double LonMin = 0, LonMax = 0, LatMin = 0, LatMax = 0;
    long double LonSpan = 0, LatSpan = 0;  // degrees covered across and from bottom to top
};

struct TPixel {
    int X = 0, Y = 0;
    friend constexpr bool operator==(TPixel, TPixel) = default;
};

struct TLatLon {
    long double Lat = 0, Lon = 0;
};

// The latitude/longitude rectangle a W x H bitmap covers with the model's view values.
TViewRect ViewRect(const TModel& model, int width, int height);

// Pixel of a point, truncated toward zero (not clamped to the bitmap).
TPixel LatLonToPixel(const TViewRect& rect, long double lat, long double lon, int width,
                     int height);
TPixel LatLonToPixel(const TModel& model, long double lat, long double lon, int width, int height);

// The point under pixel (x, y) of a W x H area.
TLatLon PixelToLatLon(const TModel& model, long double x, long double y, int width, int height);

// A point on an edge of the rectangle is inside; NaN coordinates are outside.
// Inline: every course-map and trace point of every frame takes this test.
inline bool InsideView(const TViewRect& rect, long double lat, long double lon) {
    return lon >= rect.LonMin && lon <= rect.LonMax && lat >= rect.LatMin && lat <= rect.LatMax;
}
