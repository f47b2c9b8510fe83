#pragma once

// Writers of other loggers' formats, for the sample generator, the tests and the benchmarks: a
// list of timed points written as GPX, NMEA, RaceChrono CSV or VBOX text. Numbers are written
// with std::to_chars, so the text never depends on the locale.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace sessionwriters {

struct TPoint {
    long double Time = 0;  // UTC seconds since 1970
    double Lat = 0, Lon = 0;
    double SpeedKmh = 0;
    double Course = 0;  // compass degrees
    double Alt = 0;
    int Sats = 9;
    int Lap = -1;  // RaceChrono's lap number; -1 leaves the field empty
};

inline std::string Fixed(double v, int decimals) {
    std::array<char, 64> buf{};
    const auto r =
        std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
    return std::string(buf.data(), r.ptr);
}

inline std::string Padded(long long v, int width) {
    std::string s = std::to_string(v < 0 ? -v : v);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    return v < 0 ? "-" + s : s;
}

struct TCivil {
    int Year, Month, Day, Hour, Minute;
    int Second;
    long double Fraction;  // of the second
};

// UTC seconds since 1970 as a calendar date and time (Howard Hinnant's civil_from_days).
inline TCivil Civil(long double t) {
    const long double whole = std::floor(t);
    long long secs = static_cast<long long>(whole);
    const long double fraction = t - whole;
    long long days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
    long long rest = secs - days * 86400;
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    return {y,
            m,
            d,
            static_cast<int>(rest / 3600),
            static_cast<int>(rest / 60 % 60),
            static_cast<int>(rest % 60),
            fraction};
}

// Seconds and the fraction with `decimals` digits: "08.300". The point is rounded as a whole so
// that 59.9996 never prints as 59.1000.
inline std::string SecondsText(const TCivil& c, int decimals) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const long long units = std::llround(c.Fraction * scale);
    std::string s = Padded(c.Second, 2);
    if (decimals > 0) s += "." + Padded(units >= scale ? scale - 1 : units, decimals);
    return s;
}

// ---------------------------------------------------------------------------------------------
// GPX

struct TGpxStyle {
    int Version = 11;             // 10: <speed>/<course> in the point; 11: in extensions
    bool GarminExtension = true;  // 11: gpxtpx:TrackPointExtension, else gpxdata:speed
    bool WithSpeed = true;        // speed and course written at all
    int ZoneMinutes = 0;          // local offset written into the times ("+09:00"); 0 writes "Z"
    int TimeDecimals = 3;
};

inline std::string IsoTime(long double t, int zoneMinutes, int decimals) {
    const TCivil c = Civil(t + zoneMinutes * 60.0L);
    std::string s = Padded(c.Year, 4) + "-" + Padded(c.Month, 2) + "-" + Padded(c.Day, 2) + "T" +
                    Padded(c.Hour, 2) + ":" + Padded(c.Minute, 2) + ":" + SecondsText(c, decimals);
    if (zoneMinutes == 0) return s + "Z";
    const int a = zoneMinutes < 0 ? -zoneMinutes : zoneMinutes;
    return s + (zoneMinutes < 0 ? "-" : "+") + Padded(a / 60, 2) + ":" + Padded(a % 60, 2);
}

inline std::string GpxText(const std::vector<TPoint>& points, const TGpxStyle& style = {}) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (style.Version == 10) {
        s += "<gpx version=\"1.0\" creator=\"make_samples\" "
             "xmlns=\"http://www.topografix.com/GPX/1/0\">\n";
    } else {
        s += "<gpx version=\"1.1\" creator=\"make_samples\" "
             "xmlns=\"http://www.topografix.com/GPX/1/1\" "
             "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\" "
             "xmlns:gpxdata=\"http://www.cluetrust.com/XML/GPXDATA/1/0\">\n";
    }
    s += "<trk><name>session</name><trkseg>\n";
    for (const TPoint& p : points) {
        s += "<trkpt lat=\"" + Fixed(p.Lat, 9) + "\" lon=\"" + Fixed(p.Lon, 9) + "\"><ele>" +
             Fixed(p.Alt, 2) + "</ele><time>" +
             IsoTime(p.Time, style.ZoneMinutes, style.TimeDecimals) + "</time>";
        if (style.WithSpeed) {
            const std::string speed = Fixed(p.SpeedKmh / 3.6, 4), course = Fixed(p.Course, 2);
            if (style.Version == 10)
                s += "<course>" + course + "</course><speed>" + speed + "</speed>";
            else if (style.GarminExtension)
                s += "<extensions><gpxtpx:TrackPointExtension><gpxtpx:speed>" + speed +
                     "</gpxtpx:speed><gpxtpx:course>" + course +
                     "</gpxtpx:course></gpxtpx:TrackPointExtension></extensions>";
            else
                s += "<extensions><gpxdata:speed>" + speed + "</gpxdata:speed></extensions>";
        }
        s += "<sat>" + std::to_string(p.Sats) + "</sat></trkpt>\n";
    }
    s += "</trkseg></trk>\n</gpx>\n";
    return s;
}

// ---------------------------------------------------------------------------------------------
// NMEA 0183

inline std::string Sentence(const std::string& body) {
    unsigned sum = 0;
    for (const char c : body) sum ^= static_cast<unsigned char>(c);
    static const char* Hex = "0123456789ABCDEF";
    return "$" + body + "*" + Hex[(sum >> 4) & 15] + Hex[sum & 15] + "\r\n";
}

// Degrees as "ddmm.mmmmmm" (or "dddmm..." for longitude) and the hemisphere letter.
inline std::string NmeaCoordinate(double deg, int degreeDigits, char positive, char negative) {
    const double a = std::fabs(deg);
    long long whole = static_cast<long long>(std::floor(a));
    long long micro = std::llround((a - static_cast<double>(whole)) * 60e6);  // of a minute
    if (micro >= 60'000'000) {
        ++whole;
        micro -= 60'000'000;
    }
    const std::string m = Padded(micro / 1'000'000, 2) + "." + Padded(micro % 1'000'000, 6);
    return Padded(whole, degreeDigits) + m + "," + (deg < 0 ? negative : positive);
}

struct TNmeaStyle {
    std::string Talker = "GP";
    bool Gga = true;
    bool Vtg = false;
    int TimeDecimals = 2;
    bool UbxFrames = false;  // a u-blox receiver's binary frames before and between sentences
};

// A UBX frame: sync bytes 0xB5 0x62, class, id, little-endian length, payload, and the two bytes
// of its Fletcher checksum.
inline std::string UbxFrame(unsigned char messageClass, unsigned char id,
                            const std::string& payload) {
    std::string f = "\xB5\x62";
    f += static_cast<char>(messageClass);
    f += static_cast<char>(id);
    f += static_cast<char>(payload.size() & 0xFF);
    f += static_cast<char>((payload.size() >> 8) & 0xFF);
    f += payload;
    unsigned a = 0, b = 0;
    for (std::size_t i = 2; i < f.size(); ++i) {
        a = (a + static_cast<unsigned char>(f[i])) & 0xFF;
        b = (b + a) & 0xFF;
    }
    return f + static_cast<char>(a) + static_cast<char>(b);
}

// A binary frame like a u-blox NAV-PVT of fix `n`, its payload holding bytes that read as '$',
// '*', hex digits, letters and line breaks.
inline std::string UbxNavFrame(std::size_t n) {
    std::string payload(92, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>((n * 131 + i * 37 + (i * i) % 11) & 0xFF);
    const std::string text = "$G,*4A\r\n*$\x81GN";
    payload.replace((n * 7) % (payload.size() - text.size()), text.size(), text);
    payload[(n * 13) % payload.size()] = '$';
    return UbxFrame(0x01, 0x07, payload);
}

inline std::string NmeaText(const std::vector<TPoint>& points, const TNmeaStyle& style = {}) {
    std::string s;
    for (const TPoint& p : points) {
        const TCivil c = Civil(p.Time);
        const std::string time =
            Padded(c.Hour, 2) + Padded(c.Minute, 2) + SecondsText(c, style.TimeDecimals);
        const std::string lat = NmeaCoordinate(p.Lat, 2, 'N', 'S');
        const std::string lon = NmeaCoordinate(p.Lon, 3, 'E', 'W');
        const std::string date = Padded(c.Day, 2) + Padded(c.Month, 2) + Padded(c.Year % 100, 2);
        s +=
            Sentence(style.Talker + "RMC," + time + ",A," + lat + "," + lon + "," +
                     Fixed(p.SpeedKmh / 1.852, 4) + "," + Fixed(p.Course, 2) + "," + date + ",,,A");
        if (style.Gga)
            s += Sentence(style.Talker + "GGA," + time + "," + lat + "," + lon + ",1," +
                          Padded(p.Sats, 2) + ",0.8," + Fixed(p.Alt, 2) + ",M,39.1,M,,");
        if (style.Vtg)
            s += Sentence(style.Talker + "VTG," + Fixed(p.Course, 2) + ",T,,M," +
                          Fixed(p.SpeedKmh / 1.852, 4) + ",N," + Fixed(p.SpeedKmh, 3) + ",K,A");
    }
    if (!style.UbxFrames) return s;
    // Binary frames before the first sentence and between sentences; some sentences lose their
    // line break, so that a frame and the next sentence follow them on the same line.
    std::string mixed;
    std::size_t n = 0;
    for (std::size_t at = 0; at < s.size();) {
        const std::size_t end = s.find("\r\n", at);
        std::string sentence = s.substr(at, end - at);
        mixed += UbxNavFrame(n);
        if (n % 3 == 1) mixed += UbxNavFrame(n + 1000);
        mixed += sentence;
        if (n % 4 != 2) mixed += "\r\n";
        at = end + 2;
        ++n;
    }
    return mixed;
}

// ---------------------------------------------------------------------------------------------
// RaceChrono CSV

struct TRaceChronoStyle {
    bool Version3 = true;  // else the older headers with units in the names
    bool ObdSpeed = true;  // v3: a speed column from OBD besides GPS and calc, far off
    // v3: the GPS's device_update_rate (Hz), whatever the rows' rate; 0: the rate of the
    // points' distinct positions.
    int GpsRate = 0;
};

// Fixes a second among the points: from the median step between distinct positions.
inline int PointsRate(const std::vector<TPoint>& points) {
    std::vector<long double> steps;
    std::size_t last = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i].Lat != points[last].Lat || points[i].Lon != points[last].Lon) {
            steps.push_back(points[i].Time - points[last].Time);
            last = i;
        }
    if (steps.empty()) return 1;
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2),
                     steps.end());
    const long double step = steps[steps.size() / 2];
    return step > 0 ? static_cast<int>(std::lround(1 / step)) : 1;
}

inline std::string RaceChronoText(const std::vector<TPoint>& points,
                                  const TRaceChronoStyle& style = {}) {
    std::string s;
    if (style.Version3) {
        s += "This file is created using RaceChrono v9.0.0 ( http://racechrono.com/ ).\r\n"
             "Format,3\r\nSession title,\"Sample session\"\r\nSession type,Lap timing\r\n"
             "Track name,Sample circuit\r\nDriver "
             "name,\r\nCreated,03/05/2026,10:12\r\nNote,\r\n\r\n";
        s += "timestamp,fragment_id,lap_number,elapsed_time,distance_traveled,"
             "device_update_rate,latitude,longitude,altitude,speed,bearing,satellites,"
             "device_update_rate,speed";
        s += style.ObdSpeed ? ",speed\r\n" : "\r\n";
        s += "unix time,,,s,m,Hz,deg,deg,m,m/s,deg,sats,Hz,m/s";
        s += style.ObdSpeed ? ",m/s\r\n" : "\r\n";
        s += ",,,,,100: gps,100: gps,100: gps,100: gps,100: gps,100: gps,100: gps,calc,calc";
        s += style.ObdSpeed ? ",200: obd\r\n" : "\r\n";
    } else {
        s += "Timestamp (s),Lap (#),Latitude (deg),Longitude (deg),Altitude (m),Speed (kph),"
             "Bearing (deg),Satellites (sats)\r\n";
    }
    const long double start = points.empty() ? 0 : points.front().Time;
    const std::string gpsRate =
        std::to_string(style.GpsRate > 0 ? style.GpsRate : PointsRate(points));
    double distance = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TPoint& p = points[i];
        if (i > 0) distance += p.SpeedKmh / 3.6 * static_cast<double>(p.Time - points[i - 1].Time);
        const std::string lap = p.Lap >= 0 ? std::to_string(p.Lap) : "";
        const long long micro = std::llround(p.Time * 1'000'000.0L);
        const std::string time =
            std::to_string(micro / 1'000'000) + "." + Padded(micro % 1'000'000, 6);
        if (style.Version3) {
            s += time + ",0," + lap + "," + Fixed(static_cast<double>(p.Time - start), 3) + "," +
                 Fixed(distance, 2) + "," + gpsRate + "," + Fixed(p.Lat, 9) + "," +
                 Fixed(p.Lon, 9) + "," + Fixed(p.Alt, 2) + "," + Fixed(p.SpeedKmh / 3.6, 4) + "," +
                 Fixed(p.Course, 2) + "," + std::to_string(p.Sats) + ",25," +
                 Fixed(p.SpeedKmh / 3.6 * 1.01, 4);
            s += style.ObdSpeed ? "," + Fixed(p.SpeedKmh / 3.6 * 0.8, 2) + "\r\n" : "\r\n";
        } else {
            s += time + "," + lap + "," + Fixed(p.Lat, 9) + "," + Fixed(p.Lon, 9) + "," +
                 Fixed(p.Alt, 2) + "," + Fixed(p.SpeedKmh, 3) + "," + Fixed(p.Course, 2) + "," +
                 std::to_string(p.Sats) + "\r\n";
        }
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// VBOX

struct TVboxGate {
    double Lat1, Lon1, Lat2, Lon2;  // degrees, east positive
};

struct TVboxStyle {
    bool Knots = false;             // velocity in knots, else km/h
    int SatelliteFlags = 0;         // added to every count (64: brake trigger, 128: DGPS)
    std::optional<TVboxGate> Gate;  // written as the [laptiming] start line
};

// Degrees as signed minutes: north positive for latitude, WEST positive for longitude.
inline std::string VboxMinutes(double minutes) {
    return (minutes < 0 ? "-" : "+") + Fixed(std::fabs(minutes), 7);
}

inline std::string VboxText(const std::vector<TPoint>& points, const TVboxStyle& style = {}) {
    const TCivil first = Civil(points.empty() ? 0 : points.front().Time);
    std::string s = "File created on " + Padded(first.Day, 2) + "/" + Padded(first.Month, 2) + "/" +
                    Padded(first.Year, 4) + " at " + Padded(first.Hour, 2) + ":" +
                    Padded(first.Minute, 2) + ":" + Padded(first.Second, 2) + "\r\n\r\n";
    s += "[header]\r\nsatellites\r\ntime\r\nlatitude\r\nlongitude\r\n";
    s += style.Knots ? "velocity knots\r\n" : "velocity kmh\r\n";
    s += "heading\r\nheight\r\n\r\n";
    if (style.Gate) {
        const TVboxGate& g = *style.Gate;
        s += "[laptiming]\r\nStart  " + VboxMinutes(g.Lat1 * 60) + " " + VboxMinutes(-g.Lon1 * 60) +
             " " + VboxMinutes(g.Lat2 * 60) + " " + VboxMinutes(-g.Lon2 * 60) +
             " \xC2\xAC Start / Finish\r\n\r\n";
    }
    s += "[column names]\r\nsats time lat long velocity heading height\r\n\r\n[data]\r\n";
    for (const TPoint& p : points) {
        const TCivil c = Civil(p.Time);
        const double speed = style.Knots ? p.SpeedKmh / 1.852 : p.SpeedKmh;
        s += Padded(p.Sats + style.SatelliteFlags, 3) + " " + Padded(c.Hour, 2) +
             Padded(c.Minute, 2) + SecondsText(c, 3) + " " + VboxMinutes(p.Lat * 60) + " " +
             VboxMinutes(-p.Lon * 60) + " " + Fixed(speed, 4) + " " + Fixed(p.Course, 2) + " " +
             VboxMinutes(p.Alt) + "\r\n";
    }
    return s;
}

}  // namespace sessionwriters
