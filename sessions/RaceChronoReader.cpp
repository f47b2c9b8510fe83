// RaceChrono CSV exports: version 3 (names, units and sources in three header rows) and the
// older exports with the unit in the column name ("Speed (kph)").

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sessions/SessionReaders.h"
#include "sessions/SessionText.h"

using namespace sessiontext;

namespace {

// The rows under the names are searched at most this far: row 0 fills units and row 1 fills
// sources, and a row starting with a number ends the search sooner.
constexpr std::size_t MaxHeaderRows = 2;  // units and sources below the names
constexpr double MaxGpsRate = 1000;       // Hz: beyond it a rate column is taken as garbled

// The views point into the text being read, so a column is only valid while `bytes` is.
struct TColumn {
    std::string_view Name;    // lower case not guaranteed: compared without case
    std::string_view Unit;    // from the units row or the name's brackets
    std::string_view Source;  // "100: gps", "calc", "200: obd", or empty
};

// "Speed (kph)" -> "Speed" and "kph".
void SplitUnit(std::string_view field, std::string_view& name, std::string_view& unit) {
    // Only a field that ends in ')' is split, at its last '('. For "Speed (kph)", open is 6 and
    // size is 11, so the unit is substr(7, 3), which is "kph".
    name = Trim(field);
    unit = {};
    const std::size_t open = name.rfind('(');
    if (open != std::string_view::npos && name.back() == ')') {
        unit = Trim(name.substr(open + 1, name.size() - open - 2));
        name = Trim(name.substr(0, open));
    }
}

bool Named(std::string_view name, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (EqualsNoCase(name, n)) return true;
    return false;
}

// The column of that name, preferring the GPS's own over calculated and other sources.
int Choose(const std::vector<TColumn>& columns, std::initializer_list<std::string_view> names) {
    // Ranks are 3 for a GPS source, 2 for no source, 1 for calculated and 0 for any other. Only a
    // strictly higher rank replaces the choice, so ties keep the leftmost column. The result is -1
    // when no name matches.
    int best = -1, bestRank = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!Named(columns[i].Name, names)) continue;
        const std::string_view src = columns[i].Source;
        const bool gps =
            src.find("gps") != std::string_view::npos || src.find("GPS") != std::string_view::npos;
        const int rank = gps                                          ? 3
                         : src.empty()                                ? 2
                         : src.find("calc") != std::string_view::npos ? 1
                                                                      : 0;
        if (best < 0 || rank > bestRank) {
            best = static_cast<int>(i);
            bestRank = rank;
        }
    }
    return best;
}

// Returns the multiplier to km/h. An empty or unrecognised unit is taken as m/s, so 10 becomes 36
// km/h; 10 mph becomes 16.09 km/h.
double SpeedFactor(std::string_view unit) {
    if (unit.empty() || EqualsNoCase(unit, "m/s") || EqualsNoCase(unit, "mps")) return 3.6;
    if (EqualsNoCase(unit, "km/h") || EqualsNoCase(unit, "kph") || EqualsNoCase(unit, "kmh"))
        return 1.0;
    if (EqualsNoCase(unit, "mph")) return 1.609344;
    if (EqualsNoCase(unit, "kn") || EqualsNoCase(unit, "knots") || EqualsNoCase(unit, "kt"))
        return 1.852;
    return 3.6;
}

bool IsNumberField(std::string_view s) {
    double v = 0;
    return ParseDouble(s, v);
}

}  // namespace

TSessionRead ReadRaceChrono(std::string_view bytes) {
    TSessionRead r;
    TSession& session = r.Session;
    session.Format = TSessionFormat::RaceChrono;
    TSessionRepairs& repairs = session.Repairs;

    session.Samples.reserve(std::min(CountLines(bytes), MaxSessionSamples));
    TLines lines(bytes);
    std::string_view line;
    std::vector<std::string_view> f;
    std::vector<TColumn> columns;
    std::size_t headerLine = 0;
    while (lines.Next(line)) {
        if (lines.Number() == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        SplitFields(line, ',', f);
        if (!StartsWithNoCase(Trim(f[0]), "timestamp")) {
            // As far as a format is recognised: notes above the header can be long.
            if (static_cast<std::size_t>(line.data() - bytes.data()) >= SessionHeadBytes) break;
            continue;
        }
        headerLine = lines.Number();
        for (std::string_view field : f) {
            TColumn c;
            SplitUnit(field, c.Name, c.Unit);
            columns.push_back(c);
        }
        break;
    }
    // Line numbers start at 1, so 0 still means no header row was found.
    if (headerLine == 0) {
        r.Message = "no header row beginning with timestamp";
        return r;
    }

    // The units and sources rows of version 3: rows under the names that hold no number.
    std::string_view pending;
    bool havePending = false;
    for (std::size_t row = 0; row < MaxHeaderRows && lines.Next(line); ++row) {
        SplitFields(line, ',', f);
        // A numeric first field or a blank line is already data. Next has consumed it, so it is
        // kept as pending for the row reader.
        if (IsNumberField(f[0]) || Trim(line).empty()) {
            pending = line;
            havePending = true;
            break;
        }
        for (std::size_t i = 0; i < f.size() && i < columns.size(); ++i) {
            const std::string_view v = Trim(f[i]);
            // The sources row always overwrites the source. The units row fills a unit only where
            // the name's brackets gave none.
            if (row == 1)
                columns[i].Source = v;
            else if (columns[i].Unit.empty())
                columns[i].Unit = v;
        }
    }

    const int cTime = Choose(columns, {"timestamp", "time"});
    const int cLat = Choose(columns, {"latitude", "lat"});
    const int cLon = Choose(columns, {"longitude", "lon", "long"});
    const int cSpeed = Choose(columns, {"speed"});
    const int cCourse = Choose(columns, {"bearing", "heading", "course"});
    const int cAlt = Choose(columns, {"altitude", "alt"});
    const int cSats = Choose(columns, {"satellites", "sats"});
    const int cLap = Choose(columns, {"lap_number", "lap", "lap #", "lap number"});
    // Only time and position are required. Every other column index may be -1.
    if (cTime < 0 || cLat < 0 || cLon < 0) {
        r.Message = "line " + std::to_string(headerLine) +
                    ": the columns lack position or time (timestamp, latitude, longitude)";
        return r;
    }
    // The GPS's own update rate: the app fills every row by interpolation, so the rows come at
    // the rate of its fastest source, not at the GPS's.
    int cGpsRate = Choose(columns, {"device_update_rate"});
    // A rate column counts only when its source mentions the GPS; otherwise the rows' own steps
    // time the session.
    if (cGpsRate >= 0 && columns[cGpsRate].Source.find("gps") == std::string_view::npos &&
        columns[cGpsRate].Source.find("GPS") == std::string_view::npos)
        cGpsRate = -1;
    std::vector<double> gpsRates;
    const double speedFactor = cSpeed >= 0 ? SpeedFactor(columns[cSpeed].Unit) : 1;
    session.HasLapNumbers = cLap >= 0;

    // A row needs more fields than the highest required index. With time 0, latitude 3 and
    // longitude 4, a row of 4 fields is dropped as bad.
    const int need = std::max({cTime, cLat, cLon});
    std::string_view previous;
    std::size_t firstBadLine = 0;
    auto row = [&](std::string_view text, std::size_t number) {
        if (Trim(text).empty()) return;
        // Only a copy of the row just before counts as a duplicate. Blank rows return before
        // `previous` is updated, so they do not break a run of copies.
        if (text == previous) {
            ++repairs.DuplicateRowsDropped;
            return;
        }
        previous = text;
        SplitFields(text, ',', f);
        TSessionSample s;
        double t = 0;
        if (static_cast<int>(f.size()) <= need || !ParseDouble(f[cTime], t) ||
            !ParseDouble(f[cLat], s.Lat) || !ParseDouble(f[cLon], s.Lon)) {
            ++repairs.BadRowsDropped;
            if (firstBadLine == 0) firstBadLine = number;
            return;
        }
        // The limit is checked after parsing, so rows that fail to parse are counted as bad rather
        // than beyond the limit.
        if (session.Samples.size() >= MaxSessionSamples) {
            ++repairs.BeyondLimitDropped;
            return;
        }
        // Whole seconds and the fraction apart, so that milliseconds survive the epoch's size.
        s.Time = static_cast<long double>(t);
        const std::string_view ts = Trim(f[cTime]);
        if (const std::size_t dot = ts.find('.'); dot != std::string_view::npos && dot > 0) {
            long long whole = 0;
            double fraction = 0;
            // The fraction keeps its dot: "12.250" gives 12 plus 0.25. A negative whole number
            // subtracts the fraction, so "-3.5" gives -3.5.
            if (ParseInt(ts.substr(0, dot), whole) && ParseDouble(ts.substr(dot), fraction))
                s.Time = static_cast<long double>(whole) +
                         (whole < 0 ? -1.0L : 1.0L) * static_cast<long double>(fraction);
        }
        // A column that is absent (-1) or past the row's end yields an empty field.
        const auto field = [&](int c) {
            return c >= 0 && c < static_cast<int>(f.size()) ? f[c] : std::string_view{};
        };
        double v = 0;
        if (ParseDouble(field(cSpeed), v)) s.Speed = v * speedFactor;
        if (ParseDouble(field(cCourse), v)) s.Course = v;
        if (ParseDouble(field(cAlt), v)) s.Alt = v;
        long long n = 0;
        // Out-of-range counts are ignored, so the sample keeps -1.
        if (ParseInt(field(cSats), n) && n >= 0 && n < 1000) s.Sats = static_cast<int>(n);
        if (ParseInt(field(cLap), n) && n >= 0 && n < 1'000'000) s.Lap = static_cast<int>(n);
        if (ParseDouble(field(cGpsRate), v) && v > 0 && v <= MaxGpsRate) gpsRates.push_back(v);
        session.Samples.push_back(s);
    };
    // The pending row is read before any further Next call, so lines.Number() is still its own
    // line number.
    if (havePending) row(pending, lines.Number());
    while (lines.Next(line)) row(line, lines.Number());

    if (session.Samples.empty()) {
        r.Message = NoDataRowsMessage(repairs.BadRowsDropped, firstBadLine);
        return r;
    }
    // CloseSession drops, orders and validates the samples and sets SampleRateHz from their steps.
    // A GPS rate column then overrides that rate with its median value: for {10, 10, 25} the
    // middle element is 10.
    r.Ok = CloseSession(session, r.Message);
    if (r.Ok && !gpsRates.empty()) {
        auto mid = gpsRates.begin() + static_cast<std::ptrdiff_t>(gpsRates.size() / 2);
        std::nth_element(gpsRates.begin(), mid, gpsRates.end());
        session.SampleRateHz = *mid;
    }
    return r;
}
