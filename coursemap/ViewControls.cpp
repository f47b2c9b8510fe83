/*
 * Changes the model's zoom and moves the course map in half-metre steps, each call reporting
 * through its result whether a redraw is needed. Zooming needs an active slot 0; shifting needs a
 * course map, that is a nonzero PathCount.
 */
#include "coursemap/ViewControls.h"

#include <cmath>

namespace {

constexpr long double ShiftMetres = 0.5L;

}  // namespace

bool ZoomIn(TModel& model) {
    if (!model.Slots[0].Active) return false;
    // The clamp below makes an overshooting step land exactly on the limit, so this equality stops
    // the next call.
    if (model.ViewScale == ViewScaleMax) return false;
    model.ViewScale += ViewScaleStep;
    if (model.ViewScale > ViewScaleMax) model.ViewScale = ViewScaleMax;
    return true;
}

bool ZoomOut(TModel& model) {
    if (!model.Slots[0].Active) return false;
    if (model.ViewScale == ViewScaleMin) return false;
    model.ViewScale -= ViewScaleStep;
    if (model.ViewScale < ViewScaleMin) model.ViewScale = ViewScaleMin;
    return true;
}

bool WheelZoom(TModel& model, int wheelDelta) {
    return wheelDelta > 0 ? ZoomIn(model) : ZoomOut(model);
}

bool CursorOverView(int cx, int cy, int left, int top, int width, int height) {
    // Wide sums: a corner near the int limits must not overflow.
    const long long x = cx, y = cy, l = left, t = top;
    return x >= l && x <= l + width && y >= t && y <= t + height;
}

long double ShiftStepLon(long double viewLat) {
    // Degrees of longitude per metre grow as the cosine of the latitude shrinks: at 60 degrees the
    // step is twice ShiftStepLat's.
    return ShiftMetres / (Pi * EarthRadius * std::cos(viewLat * Pi / 180)) * 180;
}

long double ShiftStepLat() { return ShiftMetres / (Pi * EarthRadius) * 180; }

bool ShiftCourseMap(TModel& model, TMapShift direction) {
    if (model.PathCount == 0) return false;
    long double dLat = 0, dLon = 0;
    switch (direction) {
        case TMapShift::East:
            dLon = ShiftStepLon(model.ViewLat);
            break;
        case TMapShift::West:
            dLon = -ShiftStepLon(model.ViewLat);
            break;
        case TMapShift::North:
            dLat = ShiftStepLat();
            break;
        case TMapShift::South:
            dLat = -ShiftStepLat();
            break;
    }
    // Only the course points move; ViewLat and ViewLon stay, so the map slides within an unchanged
    // view.
    for (TPathRec& path : model.PathRecs)
        for (TPathPoint& p : path.Points) {
            p.Lat += dLat;
            p.Lon += dLon;
        }
    return true;
}
