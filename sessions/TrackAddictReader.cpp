// TrackAddict's CSV ("# RaceRender Data: TrackAddict ..." comments, a quoted header row, a row per
// sensor reading of which only those with GPS_Update 1 carry a new fix) and RaceRender's generic
// CSV (Time, Latitude, Longitude, Speed in its named unit, Heading, Lap), read the same way. The
// Lap column numbers the laps; the "# End Point" comment is the start/finish line, so that each
// lap change is timed where the path crosses it rather than at the next fix.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "sessions/SessionGeo.h"
#include "sessions/SessionReaders.h"
#include "sessions/SessionText.h"

using namespace sessiontext;

namespace {

// Reads TrackAddict and RaceRender CSV text line by line. Comment lines can appear anywhere: they
// can switch the format to TrackAddict, supply the first End Point that parses, and add any number
// of lap times. The first non-comment row is the header, which FindColumns maps to column indexes.
// Every later row is checked against those indexes and, if valid, becomes a sample. After the last
// line, CloseSession finishes the samples, and only then is the End Point turned into a gate,
// because a point without a heading takes its bearing from the nearest sample's course.
struct TEndPoint {
    double Lat = 0, Lon = 0;
    double Heading = NoValue;  // compass degrees of travel; NaN when the file says -1
};

// "End Point: 35.3694, 138.9300  @ 90.0 deg" (the text after "#").
std::optional<TEndPoint> ParseEndPoint(std::string_view comment) {
    comment = Trim(comment);
    constexpr std::string_view Key = "End Point:";
    if (!StartsWithNoCase(comment, Key)) return std::nullopt;
    // Case is ignored in the key. What follows it up to '@' is "lat, lon", and whatever follows
    // '@' is the heading.
    comment.remove_prefix(Key.size());
    const std::size_t at = comment.find('@');
    const std::string_view place = comment.substr(0, at);
    const std::size_t comma = place.find(',');
    TEndPoint p;
    // A place without a comma, coordinates off the globe, or exactly 0,0 all give no point.
    if (comma == std::string_view::npos || !ParseDouble(place.substr(0, comma), p.Lat) ||
        !ParseDouble(place.substr(comma + 1), p.Lon) || std::fabs(p.Lat) > 90 ||
        std::fabs(p.Lon) > 180 || (p.Lat == 0 && p.Lon == 0))
        return std::nullopt;
    if (at != std::string_view::npos) {
        std::string_view heading = Trim(comment.substr(at + 1));
        // The heading is cut at the first 'd' or 'D', so "90.0 deg" and "90d" both read as 90;
        // ParseDouble accepts the space left behind.
        if (const std::size_t unit = heading.find_first_of("dD"); unit != std::string_view::npos)
            heading = heading.substr(0, unit);
        double h = 0;
        // A negative heading, such as the file's -1, leaves Heading as NoValue. Other headings
        // fold into 0 to 360, so 450 becomes 90 and 360 becomes 0.
        if (ParseDouble(heading, h) && h >= 0) p.Heading = std::fmod(h, 360.0);
    }
    return p;
}

// "Lap 3: 00:01:32.456" (the text after "#"): the app's own time of lap 3.
std::optional<TSession::TLapTime> ParseLapTime(std::string_view comment) {
    comment = Trim(comment);
    if (!StartsWithNoCase(comment, "Lap ")) return std::nullopt;
    comment.remove_prefix(4);
    // The lap number lies between "Lap " and the first colon, and must be 0 to 999999.
    const std::size_t colon = comment.find(':');
    long long lap = 0;
    if (colon == std::string_view::npos || !ParseInt(Trim(comment.substr(0, colon)), lap) ||
        lap < 0 || lap >= 1'000'000)
        return std::nullopt;
    // [[h:]m:]s.sss
    std::string_view time = Trim(comment.substr(colon + 1));
    long double seconds = 0;
    // Colon-separated parts are folded in from the left, each one worth 60 of the next. "1:32.456"
    // gives 1*60+32.456 = 92.456, and "00:01:32.456" gives the same. Only the first part may be 60
    // or more.
    for (int part = 0; part < 3; ++part) {
        const std::size_t next = time.find(':');
        double v = 0;
        if (!ParseDouble(time.substr(0, next), v) || !(v >= 0) || (part > 0 && v >= 60))
            return std::nullopt;
        seconds = seconds * 60 + static_cast<long double>(v);
        if (next == std::string_view::npos) {
            // A total of zero or more than 1e6 seconds is refused.
            if (!(seconds > 0) || seconds > 1e6L) return std::nullopt;
            return TSession::TLapTime{static_cast<int>(lap), seconds};
        }
        time.remove_prefix(next + 1);
    }
    // This is reached only with four or more parts, such as "1:0:0:5".
    return std::nullopt;
}

// km/h per unit of a speed column, from its name: "Speed (Km/h)", "Speed (MPH)", "Speed (m/s)".
std::optional<double> SpeedColumnFactor(std::string_view name) {
    if (!StartsWithNoCase(name, "Speed")) return std::nullopt;
    // The unit lies between the first '(' and the last ')'. A plain "Speed" with no unit gives no
    // factor, so FindColumns leaves that column unused.
    const std::size_t open = name.find('('), close = name.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    const std::string_view unit = Trim(name.substr(open + 1, close - open - 1));
    if (EqualsNoCase(unit, "km/h") || EqualsNoCase(unit, "kph") || EqualsNoCase(unit, "kmh"))
        return 1.0;
    if (EqualsNoCase(unit, "mph")) return 1.609344;
    if (EqualsNoCase(unit, "m/s")) return 3.6;
    return std::nullopt;
}

struct TColumns {
    int Time = -1, UtcTime = -1, Lap = -1, GpsUpdate = -1, Lat = -1, Lon = -1, Alt = -1, Speed = -1,
        Heading = -1;
    double SpeedFactor = 1;
};

// Header names are trimmed and compared without case. Names that match nothing are ignored. For
// "Speed (MPH)" at index 5, Speed becomes 5 and SpeedFactor 1.609344; a later speed column is
// ignored.
TColumns FindColumns(const std::vector<std::string_view>& f) {
    TColumns c;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const std::string_view name = Trim(f[i]);
        const int at = static_cast<int>(i);
        int* column = nullptr;
        if (EqualsNoCase(name, "Time"))
            column = &c.Time;
        else if (EqualsNoCase(name, "UTC Time"))
            column = &c.UtcTime;
        else if (EqualsNoCase(name, "Lap"))
            column = &c.Lap;
        else if (EqualsNoCase(name, "GPS_Update"))
            column = &c.GpsUpdate;
        else if (EqualsNoCase(name, "Latitude"))
            column = &c.Lat;
        else if (EqualsNoCase(name, "Longitude"))
            column = &c.Lon;
        else if (EqualsNoCase(name, "Altitude (m)") || EqualsNoCase(name, "Altitude"))
            column = &c.Alt;
        else if (EqualsNoCase(name, "Heading"))
            column = &c.Heading;
        else if (const std::optional<double> factor = SpeedColumnFactor(name);
                 factor && c.Speed < 0) {
            c.Speed = at;
            c.SpeedFactor = *factor;
        }
        // A repeated name keeps the index of its first column.
        if (column && *column < 0) *column = at;
    }
    return c;
}

// The compass course of the sample nearest to a point.
double CourseNear(const std::vector<TSessionSample>& samples, double lat, double lon) {
    // This is a linear scan over all samples, and only a strictly shorter distance replaces the
    // best, so a tie keeps the earlier sample. With no samples the result is NoValue.
    double best = std::numeric_limits<double>::infinity(), course = NoValue;
    for (const TSessionSample& s : samples) {
        const double d = sessiongeo::Metres(lat, lon, s.Lat, s.Lon);
        if (d < best) {
            best = d;
            course = s.Course;
        }
    }
    return course;
}

}  // namespace

TSessionRead ReadTrackAddict(std::string_view bytes) {
    TSessionRead r;
    TSession& session = r.Session;
    session.Format = TSessionFormat::RaceRender;
    TSessionRepairs& repairs = session.Repairs;

    TLines lines(bytes);
    std::string_view line;
    std::vector<std::string_view> f;
    std::optional<TEndPoint> endPoint;
    std::optional<TColumns> columns;
    std::size_t headerLine = 0, firstBadLine = 0;
    int need = 0;
    while (lines.Next(line)) {
        // A UTF-8 byte order mark before the first line is dropped, so that the header's first
        // name still matches.
        if (lines.Number() == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        const std::string_view t = Trim(line);
        if (t.empty()) continue;
        if (t.front() == '#') {  // comments come first and may come again later
            const std::string_view text = Trim(t.substr(1));
            // The format becomes TrackAddict here or later on a GPS_Update column; otherwise it
            // stays RaceRender.
            if (StartsWithNoCase(text, "RaceRender Data:") &&
                text.find("TrackAddict") != std::string_view::npos)
                session.Format = TSessionFormat::TrackAddict;
            // Only the first End Point that parses is kept. Every Lap comment that parses is
            // appended, duplicates included.
            if (!endPoint) endPoint = ParseEndPoint(text);
            if (const auto lapTime = ParseLapTime(text)) session.FileLapTimes.push_back(*lapTime);
            continue;
        }
        SplitFields(t, ',', f);
        // The first non-comment row is taken as the header, whatever it holds. Lacking both time
        // columns, or either position column, ends the read with a message naming that line.
        if (!columns) {
            columns = FindColumns(f);
            headerLine = lines.Number();
            const TColumns& c = *columns;
            if ((c.Time < 0 && c.UtcTime < 0) || c.Lat < 0 || c.Lon < 0) {
                r.Message = "line " + std::to_string(headerLine) +
                            ": the columns lack position or time (Time, Latitude, Longitude)";
                return r;
            }
            if (c.GpsUpdate >= 0) session.Format = TSessionFormat::TrackAddict;
            session.HasLapNumbers = c.Lap >= 0;
            // need is the highest index every data row must reach: the time column in use (UTC
            // Time before Time), Lat, Lon and GPS_Update. Optional columns go through field(),
            // which gives an empty view past the row's end, so ParseDouble fails and the sample
            // keeps its default.
            need = std::max({c.UtcTime >= 0 ? c.UtcTime : c.Time, c.Lat, c.Lon, c.GpsUpdate});
            continue;
        }
        const TColumns& c = *columns;
        const auto field = [&](int i) {
            return i >= 0 && i < static_cast<int>(f.size()) ? f[i] : std::string_view{};
        };
        long long n = 0;
        // Rows between fixes repeat the last one for the other sensors.
        if (c.GpsUpdate >= 0 && ParseInt(field(c.GpsUpdate), n) && n != 1) continue;
        TSessionSample s;
        if (static_cast<int>(f.size()) <= need ||
            !ParseSeconds(field(c.UtcTime >= 0 ? c.UtcTime : c.Time), s.Time) ||
            !ParseDouble(field(c.Lat), s.Lat) || !ParseDouble(field(c.Lon), s.Lon) ||
            (c.GpsUpdate >= 0 && !ParseInt(field(c.GpsUpdate), n))) {
            // The first bad line number is kept for NoDataRowsMessage in case no row survives.
            ++repairs.BadRowsDropped;
            if (firstBadLine == 0) firstBadLine = lines.Number();
            continue;
        }
        // The limit is checked after validation, so a bad row is never counted as beyond the
        // limit.
        if (session.Samples.size() >= MaxSessionSamples) {
            ++repairs.BeyondLimitDropped;
            continue;
        }
        double v = 0;
        // Speeds are stored in km/h: 60 in a "Speed (MPH)" column becomes 96.56.
        if (ParseDouble(field(c.Speed), v)) s.Speed = v * c.SpeedFactor;
        if (ParseDouble(field(c.Heading), v)) s.Course = v;
        if (ParseDouble(field(c.Alt), v)) s.Alt = v;
        if (ParseInt(field(c.Lap), n) && n >= 0 && n < 1'000'000) s.Lap = static_cast<int>(n);
        session.Samples.push_back(s);
    }
    if (!columns) {
        r.Message = "no header row with Time, Latitude and Longitude";
        return r;
    }
    if (session.Samples.empty()) {
        r.Message = NoDataRowsMessage(repairs.BadRowsDropped, firstBadLine);
        return r;
    }
    // A false return leaves Ok false with CloseSession's message, and no gate is made.
    if (!CloseSession(session, r.Message)) return r;
    if (endPoint) {
        // Without a heading of its own, the line lies across the path where it passes the point.
        const double bearing = std::isnan(endPoint->Heading)
                                   ? CourseNear(session.Samples, endPoint->Lat, endPoint->Lon)
                                   : endPoint->Heading;
        // A point with a heading of 90 gives a gate across a path heading east.
        session.FileGate = GateAcross(endPoint->Lat, endPoint->Lon, bearing);
    }
    r.Ok = true;
    return r;
}
