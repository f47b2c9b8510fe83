#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "coursemap/Viewport.h"
#include "render/ViewFont.h"
#include "rundata/LapState.h"
#include "rundata/Model.h"

// Helpers of the rendering tests: runs built straight into the model with its invariants kept,
// points placed at chosen pixels, and pixel queries on rendered frames.
namespace rendertest {

inline constexpr int HdWidth = 1280;
inline constexpr int HdHeight = 720;
inline constexpr long double CentreLat = 35.0L;
inline constexpr long double CentreLon = 139.0L;

// The position that projects exactly onto pixel (x, y) of a W x H frame with the model's view:
// the middle of the pixel, so truncation cannot tip it over.
inline TLatLon AtPixel(const TModel& model, int x, int y, int width = HdWidth,
                       int height = HdHeight) {
    return PixelToLatLon(model, x + 0.5L, y - 0.5L, width, height);
}

struct TPointSpec {
    int X = 0, Y = 0;
    long double Speed = 50;
    int Sats = 8;
    long double Heading = 180;
};

inline TLapDtSample SampleAt(const TModel& model, const TPointSpec& p, int index) {
    const TLatLon ll = AtPixel(model, p.X, p.Y);
    TLapDtSample s;
    s.ElapsedSec = index * 0.1L;
    s.ElapsedDays = static_cast<double>(s.ElapsedSec / 86400);
    s.Lat = ll.Lat;
    s.Lon = ll.Lon;
    s.Speed = p.Speed;
    s.Heading = p.Heading;
    s.SatCount = p.Sats;
    return s;
}

// Appends a run in the next slot and brings the bounds and that slot's state up to date.
inline void AddRun(TModel& model, std::vector<TLapDtSample> samples, bool turnFlag = false) {
    TLapDtRec run;
    run.Samples = std::move(samples);
    run.Count = static_cast<std::int32_t>(run.Samples.size());
    run.TimesNonDecreasing = TimesNonDecreasing(run.Samples);
    for (const TLapDtSample& s : run.Samples) {
        run.MaxSpeed = std::max(run.MaxSpeed, s.Speed);
        run.MinSpeed = std::min(run.MinSpeed, s.Speed);
    }
    if (!run.Samples.empty()) run.Duration = run.Samples.back().ElapsedDays;
    if (model.Edition.MotionAnalysis) {
        run.Motion.resize(run.Samples.size());
        run.TurnFlag = turnFlag ? 1 : 0;
    }
    const int slot = model.LapDtCount;
    model.LapDtRecs.push_back(std::move(run));
    model.LapDtCount = slot + 1;
    model.Slots[slot] = {true, slot};
    const TLapDtRec& r = model.LapDtRecs.back();
    model.SpeedMin = std::min(model.SpeedMin, r.MinSpeed);
    model.SpeedMax = std::max(model.SpeedMax, r.MaxSpeed);
    model.EndTime = std::max(model.EndTime, static_cast<long double>(r.Duration) * 86400);
    CalcLapDtState(r, model.CurTime.Load(), model.SlotStates[slot]);
}

inline void AddRunAtPixels(TModel& model, const std::vector<TPointSpec>& points,
                           bool turnFlag = false) {
    std::vector<TLapDtSample> samples;
    for (std::size_t i = 0; i < points.size(); ++i)
        samples.push_back(SampleAt(model, points[i], static_cast<int>(i)));
    AddRun(model, std::move(samples), turnFlag);
}

inline void CentreView(TModel& model, long double scale = 1) {
    model.ViewLat = CentreLat;
    model.ViewLon = CentreLon;
    model.ViewScale = scale;
}

// Metrics of the fonts the panels write with, worked out here from the view font.
inline QFontMetrics PanelMetrics(int pixelSize, bool bold) {
    QFont font = MakeViewFont();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoAntialias);
    return QFontMetrics(font);
}

inline QColor At(const QImage& image, int x, int y) {
    if (!image.rect().contains(x, y)) return {};
    return QColor(image.pixel(x, y));
}

inline bool Is(const QImage& image, int x, int y, QColor colour) {
    return image.rect().contains(x, y) && image.pixel(x, y) == colour.rgb();
}

inline int Count(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& pred) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (pred(image.pixel(x, y))) ++n;
    return n;
}

inline int CountColour(const QImage& image, const QRect& area, QColor colour) {
    return Count(image, area, [&](QRgb p) { return p == colour.rgb(); });
}

// Smallest rectangle holding every pixel of `colour` inside `area` (null when none).
inline QRect BoundsOf(const QImage& image, const QRect& area, QColor colour) {
    QRect bounds;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) == colour.rgb()) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// True when some pixel within `radius` of (x, y) has the colour.
inline bool Near(const QImage& image, int x, int y, QColor colour, int radius = 1) {
    return CountColour(image, QRect(x - radius, y - radius, 2 * radius + 1, 2 * radius + 1),
                       colour) > 0;
}

// Saves a frame for a person to look at when K2A_RENDER_PNG_DIR names a folder.
inline void MaybeSave(const QImage& image, const char* name) {
    const char* dir = std::getenv("K2A_RENDER_PNG_DIR");
    if (dir != nullptr && *dir != '\0')
        image.save(QString::fromUtf8(dir) + QStringLiteral("/") + QString::fromUtf8(name) +
                   QStringLiteral(".png"));
}

}  // namespace rendertest
