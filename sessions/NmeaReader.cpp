// NMEA 0183 logs: RMC, GGA and VTG sentences of any talker, merged by time into samples.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sessions/SessionReaders.h"
#include "sessions/SessionText.h"

using namespace sessiontext;

namespace {

constexpr double KnotsToKmh = 1.852;
constexpr int AssumedSatellites = 8;  // a valid fix whose file gives no count
constexpr long double HalfDay = SecondsPerDay / 2;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

enum class TCheck { Ok, BadChecksum, TrailingText };

bool IsUpperAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The characters a sentence is written in; a u-blox receiver's binary frames between sentences
// hold other bytes too.
bool IsText(char c) { return (c >= 0x20 && c < 0x7F) || c == '\t'; }

// The next sentence of `line` from `from` on: a '$' that opens an address field ("$GPRMC,")
// wherever it stands, up to its "*hh". Other '$' bytes (inside binary frames) open nothing. False
// when the line holds no more; else `check` says whether the sentence is sound, and `body` is the
// text between '$' and '*' when it is. A sentence that text other than blanks follows is dropped:
// its checksum could be misread.
bool NextSentence(std::string_view line, std::size_t& from, TCheck& check, std::string_view& body) {
    for (std::size_t dollar = line.find('$', from); dollar != std::string_view::npos;
         dollar = line.find('$', dollar + 1)) {
        std::size_t i = dollar + 1;
        while (i < line.size() && IsUpperAlnum(line[i])) ++i;
        if (i - dollar - 1 < 2 || i >= line.size() || line[i] != ',') continue;
        std::size_t star = i;
        while (star < line.size() && line[star] != '*' && line[star] != '$' && IsText(line[star]))
            ++star;
        check = TCheck::BadChecksum;
        from = star;
        if (star + 3 > line.size() || line[star] != '*') return true;  // no checksum
        const int hi = HexDigit(line[star + 1]), lo = HexDigit(line[star + 2]);
        if (hi < 0 || lo < 0) return true;
        from = star + 3;
        unsigned sum = 0;
        for (std::size_t k = dollar + 1; k < star; ++k) sum ^= static_cast<unsigned char>(line[k]);
        if (sum != static_cast<unsigned>(hi * 16 + lo)) return true;
        std::size_t end = star + 3;
        while (end < line.size() && line[end] != '$' && IsText(line[end])) ++end;
        from = end;
        if (!Trim(line.substr(star + 3, end - star - 3)).empty()) {
            check = TCheck::TrailingText;
            return true;
        }
        check = TCheck::Ok;
        body = line.substr(dollar + 1, star - dollar - 1);
        return true;
    }
    from = line.size();
    return false;
}

// "ddmm.mmmm" with its hemisphere letter as signed degrees.
bool Coordinate(std::string_view value, std::string_view hemisphere, int maxDegrees, double& deg) {
    double v = 0;
    if (!ParseDouble(value, v) || v < 0) return false;
    const double whole = std::floor(v / 100);
    const double minutes = v - whole * 100;
    if (minutes >= 60 || whole > maxDegrees) return false;
    deg = whole + minutes / 60;
    if (deg > maxDegrees) return false;
    if (hemisphere == "S" || hemisphere == "W")
        deg = -deg;
    else if (hemisphere != "N" && hemisphere != "E")
        return false;
    return true;
}

// The sentences of one time of day, merged.
struct TFix {
    long double TimeOfDay = 0;
    bool HasRmc = false, RmcValid = false;
    bool HasGga = false, GgaValid = false;
    double RmcLat = 0, RmcLon = 0, GgaLat = 0, GgaLon = 0;
    double Speed = NoValue, Course = NoValue, Alt = NoValue;
    double VtgSpeed = NoValue, VtgCourse = NoValue;
    int Sats = -1;
    bool Degraded = false;
    long long Day = -1;  // from RMC's date
};

double OptionalNumber(std::string_view s) {
    double v = 0;
    return ParseDouble(s, v) ? v : NoValue;
}

}  // namespace

TSessionRead ReadNmea(std::string_view bytes) {
    TSessionRead r;
    TSession& session = r.Session;
    session.Format = TSessionFormat::Nmea;
    TSessionRepairs& repairs = session.Repairs;

    // Each fix becomes a sample as soon as its time is over. Dates: RMC's where it gives one that
    // differs from the day before; otherwise the day before, moved on when the time of day wraps
    // past midnight. Fixes before the first date take it, counted back over any midnight between:
    // they keep their time of day and their count of midnights until the date is known.
    bool open = false, havePrevious = false, dated = false;
    TFix fix;
    long double previousTod = 0;
    long long midnights = 0;                  // passed since the first fix
    long long day = 0;                        // of the last fix, once dated
    std::vector<long long> undatedMidnights;  // of the samples before the first date
    std::size_t firstBadLine = 0, sentences = 0;
    bool firstBadTrails = false;
    auto bad = [&](std::size_t line, bool trails = false) {
        ++repairs.BadSentencesDropped;
        if (trails) ++repairs.TrailingTextDropped;
        if (firstBadLine == 0) {
            firstBadLine = line;
            firstBadTrails = trails;
        }
    };
    auto flush = [&] {
        if (!open) return;
        open = false;
        const bool wrapped = havePrevious && fix.TimeOfDay + HalfDay < previousTod;
        previousTod = fix.TimeOfDay;
        havePrevious = true;
        if (dated) {
            day = fix.Day >= 0 && fix.Day != day ? fix.Day : day + (wrapped ? 1 : 0);
        } else {
            if (wrapped) ++midnights;
            if (fix.Day >= 0) {
                dated = true;
                day = fix.Day;
                const long long shift = day - midnights;
                for (std::size_t i = 0; i < undatedMidnights.size(); ++i)
                    session.Samples[i].Time +=
                        static_cast<long double>(undatedMidnights[i] + shift) * SecondsPerDay;
                std::vector<long long>().swap(undatedMidnights);
            }
        }
        const TFix& x = fix;
        const bool valid = (x.HasRmc ? x.RmcValid : true) && (x.HasGga ? x.GgaValid : true) &&
                           (x.HasRmc || x.HasGga);
        if (!valid) {
            ++repairs.VoidFixesDropped;
            return;
        }
        if (session.Samples.size() >= MaxSessionSamples) {
            ++repairs.BeyondLimitDropped;
            return;
        }
        TSessionSample s;
        s.Time = x.TimeOfDay;
        if (dated)
            s.Time = static_cast<long double>(day) * SecondsPerDay + x.TimeOfDay;
        else
            undatedMidnights.push_back(midnights);
        s.Lat = x.HasRmc ? x.RmcLat : x.GgaLat;
        s.Lon = x.HasRmc ? x.RmcLon : x.GgaLon;
        s.Speed = std::isnan(x.Speed) ? x.VtgSpeed : x.Speed;
        s.Course = std::isnan(x.Course) ? x.VtgCourse : x.Course;
        s.Alt = x.Alt;
        s.Sats = x.Sats >= 0 ? x.Sats : AssumedSatellites;
        session.Samples.push_back(s);
    };
    // Starts the fix of `tod`, or carries on with the open one of the same time.
    auto at = [&](long double tod) {
        if (open && fix.TimeOfDay == tod) return;
        flush();
        fix = TFix{};
        fix.TimeOfDay = tod;
        open = true;
    };

    session.Samples.reserve(std::min(CountLines(bytes), MaxSessionSamples));
    TLines lines(bytes);
    std::string_view line;
    std::vector<std::string_view> f;
    std::size_t from = 0;
    TCheck check = TCheck::Ok;
    std::string_view body;
    bool haveLine = false;
    while (true) {
        // Every sentence of a line, however many, wherever they start.
        if (!haveLine || !NextSentence(line, from, check, body)) {
            if (!lines.Next(line)) break;
            haveLine = true;
            from = 0;
            continue;
        }
        if (check != TCheck::Ok) {
            bad(lines.Number(), check == TCheck::TrailingText);
            continue;
        }
        SplitFields(body, ',', f);
        if (f[0].size() < 5) {
            bad(lines.Number());
            continue;
        }
        const std::string_view type = f[0].substr(f[0].size() - 3);
        ++sentences;
        if (type == "RMC") {
            long double tod = 0;
            if (f.size() < 10 || !ParseTimeOfDay(f[1], tod)) {
                bad(lines.Number());
                continue;
            }
            double lat = 0, lon = 0;
            const bool valid =
                f[2] == "A" && Coordinate(f[3], f[4], 90, lat) && Coordinate(f[5], f[6], 180, lon);
            if (f[2] == "A" && !valid) {
                bad(lines.Number());
                continue;
            }
            at(tod);
            fix.HasRmc = true;
            fix.RmcValid = valid;
            fix.RmcLat = lat;
            fix.RmcLon = lon;
            fix.Speed = OptionalNumber(f[7]) * KnotsToKmh;
            fix.Course = OptionalNumber(f[8]);
            long long day = 0;
            const std::string_view d = Trim(f[9]);
            if (d.size() == 6) {
                long long dmy = 0;
                if (ParseInt(d, dmy)) {
                    const int yy = static_cast<int>(dmy % 100);
                    const int month = static_cast<int>(dmy / 100 % 100);
                    const int dd = static_cast<int>(dmy / 10000);
                    if (DaysFromCivil(yy < 80 ? 2000 + yy : 1900 + yy, month, dd, day))
                        fix.Day = day;
                }
            }
            // Mode indicator of NMEA 2.3: N means no fix, E an estimate.
            if (f.size() > 12 && (f[12] == "N" || f[12] == "E")) fix.RmcValid = false;
        } else if (type == "GGA") {
            long double tod = 0;
            long long quality = 0;
            if (f.size() < 10 || !ParseTimeOfDay(f[1], tod) || !ParseInt(f[6], quality)) {
                bad(lines.Number());
                continue;
            }
            double lat = 0, lon = 0;
            const bool valid =
                quality > 0 && Coordinate(f[2], f[3], 90, lat) && Coordinate(f[4], f[5], 180, lon);
            if (quality > 0 && !valid) {
                bad(lines.Number());
                continue;
            }
            at(tod);
            fix.HasGga = true;
            fix.GgaValid = valid && quality != 6;  // 6: dead reckoning, not a fix
            fix.GgaLat = lat;
            fix.GgaLon = lon;
            long long sats = 0;
            if (ParseInt(f[7], sats) && sats >= 0 && sats < 1000) fix.Sats = static_cast<int>(sats);
            fix.Alt = OptionalNumber(f[9]);
        } else if (type == "VTG") {
            if (!open) continue;  // no time to attach it to
            // NMEA 2.x: course,T,course,M,knots,N,kmh,K; older logs leave the letters out.
            const bool lettered = f.size() > 2 && f[2] == "T";
            const std::size_t kmh = lettered ? 7 : 4;
            if (f.size() <= kmh) {
                bad(lines.Number());
                continue;
            }
            fix.VtgCourse = OptionalNumber(f[1]);
            fix.VtgSpeed = OptionalNumber(f[kmh]);
        } else {
            --sentences;  // other sentences carry nothing a lap needs
        }
    }
    flush();
    // Never dated: the days count from the first fix's.
    for (std::size_t i = 0; i < undatedMidnights.size(); ++i)
        session.Samples[i].Time += static_cast<long double>(undatedMidnights[i]) * SecondsPerDay;

    if (session.Samples.empty()) {
        if (sentences == 0 && firstBadTrails)
            r.Message = "line " + std::to_string(firstBadLine) +
                        ": sentence ends in unexpected characters (" +
                        std::to_string(repairs.BadSentencesDropped) + " sentences dropped)";
        else if (sentences == 0 && repairs.BadSentencesDropped > 0)
            r.Message = "no sentence with a valid checksum (" +
                        std::to_string(repairs.BadSentencesDropped) +
                        " dropped, the first at line " + std::to_string(firstBadLine) + ")";
        else if (repairs.VoidFixesDropped > 0)
            r.Message =
                "no valid fix (" + std::to_string(repairs.VoidFixesDropped) + " void fixes)";
        else
            r.Message = "no RMC or GGA sentence";
        return r;
    }
    r.Ok = CloseSession(session, r.Message);
    return r;
}
