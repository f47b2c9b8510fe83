/*
 * Derives the latitude/longitude rectangle a bitmap covers from the model's centre and scale, and
 * converts between points and pixels with it. Both directions build that rectangle through
 * ViewRect, so a point and its pixel agree.
 */
#include "coursemap/Viewport.h"

#include <cmath>

#include "rundata/Numbers.h"

TViewRect ViewRect(const TModel& model, int width, int height) {
    const long double w = width, h = height;
    // Metres covered, since ViewScale is pixels per metre: 1280 pixels at scale 2 span 640 metres.
    const long double wm = w / model.ViewScale;
    const long double hm = h / model.ViewScale;
    TViewRect r;
    r.LonSpan = wm / (Pi * EarthRadius * std::cos(model.ViewLat * Pi / 180)) * 180;
    r.LatSpan = hm / (Pi * EarthRadius) * 180;
    r.LonMin = model.ViewLon - r.LonSpan / 2;
    r.LonMax = model.ViewLon + r.LonSpan / 2;
    r.LatMin = model.ViewLat - r.LatSpan / 2;
    r.LatMax = model.ViewLat + r.LatSpan / 2;
    return r;
}

TProjection::TProjection(const TViewRect& rect, int width, int height)
    : rect_(rect),
      width_(width),
      height_(height),
      xFactor_(width / rect.LonSpan),
      yFactor_(height / rect.LatSpan) {}

TProjection::TProjection(const TModel& model, int width, int height)
    : TProjection(ViewRect(model, width, height), width, height) {}

// The true quotient, which Axis falls back to near whole numbers or outside its range.
int TProjection::Exact(long double offset, long double span, int size) {
    return TruncToInt((offset / span) * size);
}

TPixel LatLonToPixel(const TViewRect& r, long double lat, long double lon, int width, int height) {
    return TProjection(r, width, height).Pixel(lat, lon);
}

TPixel LatLonToPixel(const TModel& model, long double lat, long double lon, int width, int height) {
    return LatLonToPixel(ViewRect(model, width, height), lat, lon, width, height);
}

TLatLon PixelToLatLon(const TModel& model, long double x, long double y, int width, int height) {
    const TViewRect r = ViewRect(model, width, height);
    const long double w = width, h = height;
    // Pixel rows grow downward, so y = h gives LatMin and y = 0 gives LatMax; x is not flipped.
    return {r.LatMin + ((h - y) / h) * r.LatSpan, r.LonMin + (x / w) * r.LonSpan};
}
