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

// The one place where a point becomes a pixel: the view's rectangle on a W x H bitmap. A point's
// pixel is ((lon - LonMin) / LonSpan) W across and H - ((lat - LatMin) / LatSpan) H down, each
// truncated toward zero with TruncToInt (not clamped to the bitmap; NaN and values beyond its
// range give a pixel far outside). Made once per drawing, it serves every point of a trace: the
// quotient is worked out as a product with a factor of the drawing, which gives the same whole
// number wherever the product is not within rounding of one; there the quotient itself decides.
class TProjection {
  public:
    TProjection(const TViewRect& rect, int width, int height);
    TProjection(const TModel& model, int width, int height);

    const TViewRect& Rect() const { return rect_; }

    TPixel Pixel(long double lat, long double lon) const {
        return {Axis(lon - rect_.LonMin, rect_.LonSpan, width_, xFactor_),
                height_ - Axis(lat - rect_.LatMin, rect_.LatSpan, height_, yFactor_)};
    }

  private:
    static int Axis(long double offset, long double span, int size, long double factor) {
        // Away from whole numbers the product and the quotient, a few units in their last place
        // apart, truncate alike, and so does the product rounded to double (within 2^-24 of it
        // below the limit), which is truncated and checked in the cheaper double arithmetic.
        constexpr double Limit = 1 << 29, Margin = 1.0 / (1 << 20);
        const double v = static_cast<double>(offset * factor);
        if (v > -Limit && v < Limit) {  // NaN is not
            const int whole = static_cast<int>(v);
            const double part = v - whole;
            if (v >= 0 ? part >= Margin && part <= 1 - Margin
                       : part <= -Margin && part >= Margin - 1)
                return whole;
        }
        return Exact(offset, span, size);
    }
    static int Exact(long double offset, long double span, int size);

    TViewRect rect_;
    int width_ = 0, height_ = 0;
    long double xFactor_ = 0, yFactor_ = 0;  // pixels per degree
};

// Pixel of a point (TProjection::Pixel).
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
