// VBOX .vbo files: sections of text, positions in minutes with longitude positive west.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sessions/SessionReaders.h"
#include "sessions/SessionText.h"

using namespace sessiontext;

namespace {

// Reads a VBOX file line by line, switching on bracketed section lines. [header] can set the speed
// unit, [laptiming] gives the start gate and split lines, [column names] gives the column indexes,
// and each [data] row becomes a sample. Positions are in minutes, divided by 60, with longitude
// negated. Times of day are added to the day from a first "File created on" line, and the day
// advances when the time jumps back by more than HalfDay. Data before the column names ends the
// read, and at the end CloseSession decides success.
constexpr long double HalfDay = SecondsPerDay / 2;
// The modulo below strips those flag bits: 73 (64+9) gives 9 satellites, and 199 (128+64+7) gives
// 7.
constexpr int SatelliteFlags = 64;  // 64 and 128 flag a brake trigger and differential correction

// "File created on DD/MM/YYYY at HH:MM:SS" (or "@"): the day, or false.
bool CreationDay(std::string_view line, long long& day) {
    std::vector<std::string_view> words;
    SplitWords(line, words);
    for (std::string_view w : words) {
        if (w.size() != 10 || w[2] != '/' || w[5] != '/') continue;
        long long d = 0, m = 0, y = 0;
        if (ParseInt(w.substr(0, 2), d) && ParseInt(w.substr(3, 2), m) &&
            ParseInt(w.substr(6, 4), y))
            return DaysFromCivil(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d),
                                 day);
    }
    return false;
}

// Unknown units give 1, like km/h. "knots" gives 1.852, so 10 knots become 18.52 km/h.
double SpeedFactor(std::string_view unit) {
    if (EqualsNoCase(unit, "knots") || EqualsNoCase(unit, "kn") || EqualsNoCase(unit, "kts"))
        return 1.852;
    if (EqualsNoCase(unit, "mph")) return 1.609344;
    if (EqualsNoCase(unit, "m/s") || EqualsNoCase(unit, "ms")) return 3.6;
    return 1.0;  // km/h, the default
}

// A bracketed line naming none of the four known sections gives Other; its lines are ignored, like
// those before any section.
enum class TSection { None, Header, LapTiming, ColumnNames, Data, Other };

}  // namespace

TSessionRead ReadVbox(std::string_view bytes) {
    TSessionRead r;
    TSession& session = r.Session;
    session.Format = TSessionFormat::Vbox;
    TSessionRepairs& repairs = session.Repairs;

    long long day = 0;
    double speedFactor = 1.0;
    // Column indexes stay -1 unless [column names] names them. time, lat and long are required
    // there, and the rest are optional.
    int cSats = -1, cTime = -1, cLat = -1, cLon = -1, cSpeed = -1, cHeading = -1, cHeight = -1;
    std::size_t columns = 0, columnLine = 0, firstBadLine = 0;
    bool haveColumns = false;
    long double lastTod = -1;
    TSection section = TSection::None;

    // Room is reserved for one sample per line, capped at MaxSessionSamples.
    session.Samples.reserve(std::min(CountLines(bytes), MaxSessionSamples));
    TLines lines(bytes);
    std::string_view line;
    std::vector<std::string_view> w;
    while (lines.Next(line)) {
        const std::string_view t = Trim(line);
        // Only the first line is looked at for the creation date; without it, times count from day
        // 0.
        if (lines.Number() == 1 && StartsWithNoCase(t, "File created on")) {
            CreationDay(t, day);
            continue;
        }
        if (!t.empty() && t.front() == '[') {
            // Section names must match exactly: lower case, after trimming.
            section = t == "[header]"         ? TSection::Header
                      : t == "[laptiming]"    ? TSection::LapTiming
                      : t == "[column names]" ? TSection::ColumnNames
                      : t == "[data]"         ? TSection::Data
                                              : TSection::Other;
            continue;
        }
        if (t.empty()) continue;
        SplitWords(t, w);
        switch (section) {
            case TSection::Header:
                if (w.size() >= 2 && EqualsNoCase(w[0], "velocity"))
                    speedFactor = SpeedFactor(w[1]);
                break;
            case TSection::LapTiming: {
                const bool start = !w.empty() && EqualsNoCase(w[0], "Start");
                const bool split = !w.empty() && EqualsNoCase(w[0], "Split");
                // Only the first valid Start line sets FileGate. Each valid Split line is added,
                // up to MaxSectorLines, and any other line is skipped.
                if (!(start && !session.FileGate) && !split) break;
                double v[4];
                bool ok = w.size() >= 5;
                for (int i = 0; ok && i < 4; ++i) ok = ParseDouble(w[i + 1], v[i]);
                if (!ok) break;
                TGate gate;
                // The four numbers are lat1, long1, lat2, long2 in minutes, so 2118.5 becomes
                // 35.308 degrees. Longitudes are negated because the file counts west as positive.
                gate.Lat1 = v[0] / 60;
                gate.Lon1 = -v[1] / 60;
                gate.Lat2 = v[2] / 60;
                gate.Lon2 = -v[3] / 60;
                // A gate off the globe, or with both ends at the same point, is ignored.
                if (!(std::fabs(gate.Lat1) <= 90 && std::fabs(gate.Lat2) <= 90 &&
                      std::fabs(gate.Lon1) <= 180 && std::fabs(gate.Lon2) <= 180 &&
                      (gate.Lat1 != gate.Lat2 || gate.Lon1 != gate.Lon2)))
                    break;
                if (start)
                    session.FileGate = gate;
                else if (static_cast<int>(session.FileSplits.size()) < MaxSectorLines)
                    session.FileSplits.push_back(gate);
                break;
            }
            case TSection::ColumnNames:
                // Only the first line of the first [column names] section counts.
                if (haveColumns) break;
                haveColumns = true;
                columnLine = lines.Number();
                columns = w.size();
                for (std::size_t i = 0; i < w.size(); ++i) {
                    const int c = static_cast<int>(i);
                    if (EqualsNoCase(w[i], "sats"))
                        cSats = c;
                    else if (EqualsNoCase(w[i], "time"))
                        cTime = c;
                    else if (EqualsNoCase(w[i], "lat"))
                        cLat = c;
                    else if (EqualsNoCase(w[i], "long"))
                        cLon = c;
                    else if (EqualsNoCase(w[i], "velocity"))
                        cSpeed = c;
                    else if (EqualsNoCase(w[i], "heading"))
                        cHeading = c;
                    else if (EqualsNoCase(w[i], "height"))
                        cHeight = c;
                }
                if (cTime < 0 || cLat < 0 || cLon < 0) {
                    r.Message = "line " + std::to_string(columnLine) +
                                ": the column names lack time, lat or long";
                    return r;
                }
                break;
            case TSection::Data: {
                if (!haveColumns) {
                    r.Message =
                        "line " + std::to_string(lines.Number()) + ": data before the column names";
                    return r;
                }
                long double tod = 0;
                double lat = 0, lon = 0;
                // A row must hold exactly as many words as there were column names, which also
                // keeps every index in range.
                if (w.size() != columns || !ParseTimeOfDay(w[cTime], tod) ||
                    !ParseDouble(w[cLat], lat) || !ParseDouble(w[cLon], lon)) {
                    ++repairs.BadRowsDropped;
                    if (firstBadLine == 0) firstBadLine = lines.Number();
                    break;
                }
                if (session.Samples.size() >= MaxSessionSamples) {
                    ++repairs.BeyondLimitDropped;
                    break;
                }
                // A time more than 43200 s before the last accepted one means midnight has passed,
                // so 86390 followed by 5 advances the day. Rows refused above leave lastTod alone.
                if (lastTod >= 0 && tod + HalfDay < lastTod) ++day;  // past midnight
                lastTod = tod;
                TSessionSample s;
                // Day 19000 with tod 3600.5 gives 19000*86400 + 3600.5 = 1641603600.5.
                s.Time = static_cast<long double>(day) * SecondsPerDay + tod;
                s.Lat = lat / 60;
                s.Lon = -lon / 60;
                double v = 0;
                if (cSpeed >= 0 && ParseDouble(w[cSpeed], v)) s.Speed = v * speedFactor;
                if (cHeading >= 0 && ParseDouble(w[cHeading], v)) s.Course = v;
                if (cHeight >= 0 && ParseDouble(w[cHeight], v)) s.Alt = v;
                long long sats = 0;
                if (cSats >= 0 && ParseInt(w[cSats], sats) && sats >= 0)
                    s.Sats = static_cast<int>(sats % SatelliteFlags);
                session.Samples.push_back(s);
                break;
            }
            case TSection::None:
            case TSection::Other:
                break;
        }
    }
    if (!haveColumns) {
        r.Message = "no [column names] section";
        return r;
    }
    if (session.Samples.empty()) {
        r.Message = NoDataRowsMessage(repairs.BadRowsDropped, firstBadLine);
        return r;
    }
    r.Ok = CloseSession(session, r.Message);
    return r;
}
