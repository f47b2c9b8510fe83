#pragma once

// Writers of TrackAddict's CSV and RaceRender's generic CSV for the tests and the fuzz seeds. The
// points are the rows; TrackAddict's rows come at the rate of its fastest sensor, and only every
// `RowsPerFix`-th carries a new GPS fix (GPS_Update 1), the rows between repeating that fix.

#include <cmath>
#include <string>
#include <vector>

#include "tools/SessionWriters.h"

namespace sessionwriters {

struct TTrackAddictStyle {
    bool Mph = false;      // "Speed (MPH)", else "Speed (Km/h)"
    int RowsPerFix = 1;    // sensor rows per GPS fix
    bool EndPoint = true;  // the "# End Point" comment with the start/finish line
    double EndLat = 0, EndLon = 0;
    double EndHeading = -1;  // compass degrees; -1 unknown
    // The app's own lap times, lap n's at n - 1, written as "# Lap n: hh:mm:ss.sss" after the
    // last row of lap n.
    std::vector<long double> LapTimes = {};
};

// "00:01:32.456".
inline std::string ClockText(long double seconds) {
    const long long ms = std::llround(seconds * 1000.0L);
    return Padded(ms / 3'600'000, 2) + ":" + Padded(ms / 60'000 % 60, 2) + ":" +
           Padded(ms / 1000 % 60, 2) + "." + Padded(ms % 1000, 3);
}

inline std::string TrackAddictText(const std::vector<TPoint>& points,
                                   const TTrackAddictStyle& style = {}) {
    std::string s = "# RaceRender Data: TrackAddict 4.9.2 on Android 14 [Pixel 8]\n";
    if (style.EndPoint)
        s += "# End Point: " + Fixed(style.EndLat, 8) + ", " + Fixed(style.EndLon, 8) + "  @ " +
             Fixed(style.EndHeading, 1) + " deg\n";
    s += "# GPS: Internal GPS; Rate: 1 Hz\n";
    s += std::string(
             "\"Time\",\"UTC Time\",\"Lap\",\"Predicted Lap Time\",\"Predicted vs Best "
             "Lap\",\"GPS_Update\",\"GPS_Delay\",\"Latitude\",\"Longitude\",\"Altitude "
             "(m)\",\"Altitude (ft)\",") +
         (style.Mph ? "\"Speed (MPH)\"" : "\"Speed (Km/h)\"") +
         ",\"Heading\",\"Accuracy (m)\",\"Accel X\",\"Accel Y\",\"Accel Z\"\n";
    const long double start = points.empty() ? 0 : points.front().Time;
    std::size_t fix = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const bool update = i % static_cast<std::size_t>(style.RowsPerFix) == 0;
        if (update) fix = i;
        if (i == points.size() / 2) s += "# Logging resumed\n";
        const TPoint& p = points[i];
        const TPoint& g = points[fix];
        const double speed = style.Mph ? g.SpeedKmh / 1.609344 : g.SpeedKmh;
        s += Fixed(static_cast<double>(p.Time - start), 3) + "," +
             Fixed(static_cast<double>(p.Time), 3) + "," + std::to_string(p.Lap < 0 ? 0 : p.Lap) +
             ",0.000,0.000," + (update ? "1" : "0") + ",0.000," + Fixed(g.Lat, 9) + "," +
             Fixed(g.Lon, 9) + "," + Fixed(g.Alt, 1) + "," + Fixed(g.Alt / 0.3048, 1) + "," +
             Fixed(speed, 3) + "," + Fixed(g.Course, 2) + ",3.0,0.01,-0.02,0.98\n";
        if (p.Lap >= 1 && i + 1 < points.size() && points[i + 1].Lap != p.Lap &&
            static_cast<std::size_t>(p.Lap) <= style.LapTimes.size())
            s += "# Lap " + std::to_string(p.Lap) + ": " + ClockText(style.LapTimes[p.Lap - 1]) +
                 "\n";
    }
    return s;
}

// RaceRender's generic CSV: times in seconds from the start, the speed in `unit` ("KPH", "MPH"
// or "m/s").
inline std::string RaceRenderText(const std::vector<TPoint>& points, const std::string& unit) {
    const double perKmh = unit == "MPH" ? 1 / 1.609344 : unit == "m/s" ? 1 / 3.6 : 1;
    std::string s = "Time,Latitude,Longitude,Speed (" + unit + "),Heading,Lap\n";
    const long double start = points.empty() ? 0 : points.front().Time;
    for (const TPoint& p : points)
        s += Fixed(static_cast<double>(p.Time - start), 3) + "," + Fixed(p.Lat, 9) + "," +
             Fixed(p.Lon, 9) + "," + Fixed(p.SpeedKmh * perKmh, 4) + "," + Fixed(p.Course, 2) +
             "," + std::to_string(p.Lap < 0 ? 0 : p.Lap) + "\n";
    return s;
}

}  // namespace sessionwriters
