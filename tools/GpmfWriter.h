#pragma once

// Writes camera telemetry payloads (GPMF key-length-value records) holding GPS samples, for the
// tests, the benchmarks and the fuzz seeds: one payload as a camera writes about one second of
// it, a device record holding one GPS5 or GPS9 stream with its scales and sticky values.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace gpmfwriter {

struct TFix {
    long double Utc = 0;  // seconds since 1970
    double Lat = 0, Lon = 0, Alt = 0;
    double Speed = 0;  // m/s over ground
    int Fix = 3;       // 0 none, 2 2-D, 3 3-D
    double Dop = 1.2;
};

enum class TKind { Gps5, Gps9 };

inline void Put(std::string& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// One record: key, type, structure size, repeat, data padded to four bytes.
inline std::string Record(const char* key, char type, int size, int repeat,
                          const std::string& data) {
    std::string out(key, 4);
    out.push_back(type);
    Put(out, static_cast<std::uint64_t>(size), 1);
    Put(out, static_cast<std::uint64_t>(repeat), 2);
    out += data;
    while (out.size() % 4 != 0) out.push_back('\0');
    return out;
}

inline std::int64_t Scaled(double v, double scale) { return std::llround(v * scale); }

// "yymmddhhmmss.sss" of a UTC moment (Howard Hinnant's civil_from_days).
inline std::string GpsuText(long double utc) {
    const long long ms = std::llround(utc * 1000.0L);
    const long long secs = ms / 1000;
    long long days = secs / 86400;
    const long long sod = secs % 86400;
    days += 719468;
    const long long era = days / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char text[64];
    std::snprintf(text, sizeof text, "%02lld%02lld%02lld%02lld%02lld%02lld.%03lld", y % 100, m, d,
                  sod / 3600, sod / 60 % 60, sod % 60, ms % 1000);
    return text;
}

// A payload of the given samples. GPS5 takes the fix and precision of the first sample for the
// payload's GPSF and GPSP, and its time for GPSU.
inline std::string Payload(const std::vector<TFix>& fixes, TKind kind) {
    std::string stream = Record("STNM", 'c', 1, 3, "GPS");
    std::string data;
    if (kind == TKind::Gps5) {
        std::string scal;
        for (const std::int64_t s : {10000000, 10000000, 1000, 1000, 100})
            Put(scal, static_cast<std::uint64_t>(s), 4);
        stream += Record("SCAL", 'l', 4, 5, scal);
        if (!fixes.empty()) {
            std::string fix, dop;
            Put(fix, static_cast<std::uint64_t>(fixes[0].Fix), 4);
            Put(dop, static_cast<std::uint64_t>(std::llround(fixes[0].Dop * 100)), 2);
            stream += Record("GPSF", 'L', 4, 1, fix);
            stream += Record("GPSU", 'U', 16, 1, GpsuText(fixes[0].Utc));
            stream += Record("GPSP", 'S', 2, 1, dop);
        }
        for (const TFix& f : fixes) {
            for (const std::int64_t v : {Scaled(f.Lat, 1e7), Scaled(f.Lon, 1e7), Scaled(f.Alt, 1e3),
                                         Scaled(f.Speed, 1e3), Scaled(f.Speed, 1e2)})
                Put(data, static_cast<std::uint64_t>(v), 4);
        }
        stream += Record("GPS5", 'l', 20, static_cast<int>(fixes.size()), data);
    } else {
        std::string scal;
        for (const std::int64_t s : {10000000, 10000000, 1000, 1000, 100, 1, 1000, 100, 1})
            Put(scal, static_cast<std::uint64_t>(s), 4);
        stream += Record("SCAL", 'l', 4, 9, scal);
        stream += Record("TYPE", 'c', 1, 9, "lllllllSS");
        for (const TFix& f : fixes) {
            const long double since2000 = f.Utc - 946684800.0L;
            const long long days = static_cast<long long>(std::floor(since2000 / 86400));
            const long double sod = since2000 - static_cast<long double>(days) * 86400;
            for (const std::int64_t v :
                 {Scaled(f.Lat, 1e7), Scaled(f.Lon, 1e7), Scaled(f.Alt, 1e3), Scaled(f.Speed, 1e3),
                  Scaled(f.Speed, 1e2), static_cast<std::int64_t>(days),
                  static_cast<std::int64_t>(std::llround(sod * 1000))})
                Put(data, static_cast<std::uint64_t>(v), 4);
            Put(data, static_cast<std::uint64_t>(std::llround(f.Dop * 100)), 2);
            Put(data, static_cast<std::uint64_t>(f.Fix), 2);
        }
        stream += Record("GPS9", '?', 32, static_cast<int>(fixes.size()), data);
    }
    const std::string device = Record("DVID", 'L', 4, 1, std::string("\0\0\0\1", 4)) +
                               Record("DVNM", 'c', 1, 6, "Camera") +
                               Record("STRM", '\0', 1, static_cast<int>(stream.size()), stream);
    return Record("DEVC", '\0', 1, static_cast<int>(device.size()), device);
}

// The payload as a damaged one reads: its stream record claims more bytes than its device record
// holds (as a damaged length does), so nothing of the stream can be read.
inline std::string Damaged(std::string payload) {
    const std::size_t at = payload.find("STRM");
    if (at != std::string::npos && at + 8 <= payload.size()) {
        payload[at + 6] = '\x7F';
        payload[at + 7] = '\x7F';
    }
    return payload;
}

}  // namespace gpmfwriter
