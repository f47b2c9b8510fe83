#include "render/Traces.h"

#include <cmath>
#include <cstdint>

#include "coursemap/Viewport.h"
#include "rundata/Numbers.h"
#include "rundata/Slots.h"

namespace {

bool Finite(long double lat, long double lon) { return std::isfinite(lat) && std::isfinite(lon); }

// Pixel plus offset, kept inside the range TruncToInt produces so no sum can overflow.
int AddPixel(int base, int offset) {
    const std::int64_t sum = std::int64_t{base} + offset;
    if (sum > PixelLimit) return PixelLimit;
    if (sum < -PixelLimit) return -PixelLimit;
    return static_cast<int>(sum);
}

QPoint Offset(QPoint p, QPoint d) { return {AddPixel(p.x(), d.x()), AddPixel(p.y(), d.y())}; }

// One polyline point: its pixel, and whether it lies inside the view (NaN does not).
struct TPlotPoint {
    TPixel Pixel;
    bool Inside = false;
};

// The view's projection (TProjection) made once for one drawing onto the canvas, with the view
// test of each polyline point: its pixel is needed only where it lies inside the view (the first
// point of a polyline aside).
class TPlotter {
  public:
    TPlotter(const TModel& model, const TCanvas& canvas)
        : projection_(model, canvas.Width(), canvas.Height()) {}

    TPixel Pixel(long double lat, long double lon) const { return projection_.Pixel(lat, lon); }

    TPlotPoint operator()(long double lat, long double lon) const {
        if (!InsideView(projection_.Rect(), lat, lon)) return {};
        return {projection_.Pixel(lat, lon), true};
    }

  private:
    TProjection projection_;
};

// The disc shared by both markers; pen and brush in the marker's colour, the pen style as left.
QPoint MarkerDisc(TCanvas& canvas, const TModel& model, QColor colour, long double lat,
                  long double lon) {
    canvas.SetBrushColor(colour);
    canvas.SetPenColor(colour);
    canvas.SetPenWidth(MarkerPenWidth);
    const TPixel p = TPlotter(model, canvas).Pixel(lat, lon);
    constexpr int before = 2, after = 3;  // a 5 x 5 box centred on the position
    canvas.Ellipse(AddPixel(p.X, -before), AddPixel(p.Y, -before), AddPixel(p.X, after),
                   AddPixel(p.Y, after));
    return {p.X, p.Y};
}

}  // namespace

QColor ToQColor(TRgb rgb) { return QColor(rgb.R, rgb.G, rgb.B); }
QColor CourseMapColor() { return QColor(222, 222, 222); }
QColor SilverColor() { return QColor(192, 192, 192); }

QPoint MarkerOffset(long double heading, long double thetaDeg, long double length) {
    const long double alpha = (360 - heading) * Pi / 180;
    const long double angle = alpha + thetaDeg * Pi / 180;
    return {TruncToInt(length * std::sin(angle)), TruncToInt(length * std::cos(angle))};
}

void DrawMinisectors(TCanvas& canvas, const TModel& model) {
    const TPlotter project(model, canvas);
    // The markers after this take the pen as the traces leave it.
    const QColor savedColour = canvas.PenColor();
    const int savedWidth = canvas.PenWidth();
    const TPenStyle savedStyle = canvas.PenStyle();
    canvas.SetPenWidth(MinisectorPenWidth);
    canvas.SetPenStyle(TPenStyle::Solid);
    for (const TMinisectorPiece& piece : model.Minisectors) {
        if (piece.Slot < 0 || piece.Slot >= MaxSlotsLimit) continue;
        canvas.SetPenColor(ToQColor(SlotColors[static_cast<std::size_t>(piece.Slot)]));
        bool broken = true;
        for (const TPathPoint& point : piece.Points) {
            if (!Finite(point.Lat, point.Lon)) {
                broken = true;
                continue;
            }
            // Points beyond the view are drawn too: the canvas clips the lines that leave it.
            const TPixel p = project.Pixel(point.Lat, point.Lon);
            if (broken)
                canvas.MoveTo(p.X, p.Y);
            else
                canvas.LineTo(p.X, p.Y);
            broken = false;
        }
    }
    canvas.SetPenColor(savedColour);
    canvas.SetPenWidth(savedWidth);
    canvas.SetPenStyle(savedStyle);
}

void DrawCourseMap(TCanvas& canvas, const TModel& model) {
    const TPlotter project(model, canvas);
    for (const TPathRec& path : model.PathRecs) {
        canvas.SetPenColor(CourseMapColor());
        canvas.SetPenWidth(CourseMapPenWidth);
        canvas.SetPenStyle(TPenStyle::Solid);
        if (path.Points.empty()) continue;
        const TPathPoint& first = path.Points.front();
        const TPixel start = project.Pixel(first.Lat, first.Lon);  // never tested
        canvas.MoveTo(start.X, start.Y);
        // The first point is never tested, but a point without a position cannot start a line.
        bool broken = !Finite(first.Lat, first.Lon);
        for (std::size_t i = 1; i < path.Points.size(); ++i) {
            const TPlotPoint p = project(path.Points[i].Lat, path.Points[i].Lon);
            if (!p.Inside) {
                broken = true;
                continue;
            }
            if (broken) {
                canvas.MoveTo(p.Pixel.X, p.Pixel.Y);
                broken = false;
            } else {
                canvas.LineTo(p.Pixel.X, p.Pixel.Y);
            }
        }
    }
}

void DrawTrace(TCanvas& canvas, const TModel& model, int slot, QColor colour) {
    const TLapDtRec* run = RunOfSlot(model, slot);
    if (run == nullptr) return;
    const std::vector<TLapDtSample>& s = run->Samples;
    if (s.empty()) return;

    const TPlotter project(model, canvas);
    canvas.SetPenColor(colour);
    canvas.SetPenWidth(TracePenWidth);
    canvas.SetPenStyle(TPenStyle::Solid);
    const TPixel first = project.Pixel(s[0].Lat, s[0].Lon);  // never tested
    const QPoint p0(first.X, first.Y);
    const bool firstFinite = Finite(s[0].Lat, s[0].Lon);

    // The start line: 15 m to each side of the first sample, across its heading. A sample without
    // a position or heading has no direction to draw it across.
    if (slot == 0 && firstFinite && std::isfinite(s[0].Heading)) {
        const long double d = StartLineHalfMetres * model.ViewScale;
        canvas.SetPenColor(Qt::black);
        const QPoint a = Offset(p0, MarkerOffset(s[0].Heading, 90, d));
        const QPoint b = Offset(p0, MarkerOffset(s[0].Heading, 270, d));
        canvas.MoveTo(a.x(), a.y());
        canvas.LineTo(b.x(), b.y());
        canvas.SetPenColor(colour);
    }

    canvas.MoveTo(p0.x(), p0.y());
    bool broken = !firstFinite;
    // The pen as set last, so that it is set again only when a segment needs another.
    const QColor silver = SilverColor();
    bool silverPen = false, dottedPen = false;
    for (std::size_t i = 1; i < s.size(); ++i) {
        // Long runs do not fit in the cache: ask for the samples a little ahead.
        constexpr std::size_t Ahead = 8;
        if (i + Ahead < s.size()) {
            __builtin_prefetch(&s[i + Ahead].Lat);
            __builtin_prefetch(&s[i + Ahead].Speed);
            __builtin_prefetch(&s[i + Ahead].SatCount);
        }
        const TPlotPoint p = project(s[i].Lat, s[i].Lon);
        if (!p.Inside) {
            broken = true;
            continue;
        }
        // A segment takes colour and style from its later sample.
        const bool silverSegment = s[i].SatCount < MinGoodSatCount;
        if (silverSegment != silverPen) {
            canvas.SetPenColor(silverSegment ? silver : colour);
            silverPen = silverSegment;
        }
        const bool slowing = model.DecelDisplay && s[i].Speed < s[i - 1].Speed;
        if (slowing != dottedPen) {
            canvas.SetPenStyle(slowing ? TPenStyle::Dot : TPenStyle::Solid);
            dottedPen = slowing;
        }
        if (broken) {
            canvas.MoveTo(p.Pixel.X, p.Pixel.Y);
            broken = false;
        } else {
            canvas.LineTo(p.Pixel.X, p.Pixel.Y);
        }
    }
}

void DrawMarker(TCanvas& canvas, const TModel& model, QColor colour, long double lat,
                long double lon, long double heading) {
    const QPoint p = MarkerDisc(canvas, model, colour, lat, lon);
    if (!std::isfinite(heading)) return;  // no direction: the disc alone
    constexpr long double wedge = 16;
    const QPoint left = Offset(p, MarkerOffset(heading, 150, wedge));
    const QPoint right = Offset(p, MarkerOffset(heading, 210, wedge));
    canvas.MoveTo(p.x(), p.y());
    canvas.LineTo(left.x(), left.y());
    canvas.LineTo(right.x(), right.y());
    canvas.LineTo(p.x(), p.y());
}

void DrawArrowMarker(TCanvas& canvas, const TModel& model, QColor colour, long double lat,
                     long double lon, long double heading) {
    const QPoint p = MarkerDisc(canvas, model, colour, lat, lon);
    if (!std::isfinite(heading)) return;
    constexpr long double corner = 16, tip = 17, tail = 17, shaftTip = 23;
    const auto at = [&](long double theta, long double length) {
        return Offset(p, MarkerOffset(heading, theta, length));
    };
    const QPoint head[] = {at(150, corner), at(30, corner),  at(0, tip),
                           at(330, corner), at(210, corner), at(150, corner)};
    canvas.MoveTo(head[0].x(), head[0].y());
    for (std::size_t i = 1; i < std::size(head); ++i) canvas.LineTo(head[i].x(), head[i].y());
    const QPoint from = at(180, tail), to = at(0, shaftTip);
    canvas.MoveTo(from.x(), from.y());
    canvas.LineTo(to.x(), to.y());
}
