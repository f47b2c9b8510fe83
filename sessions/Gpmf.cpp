/*
 * Takes the GPS samples out of one GPMF telemetry payload and places them on a camera session's
 * timeline. Walk descends the nested records through TRecords, which bounds each record by its
 * level's bytes. Each STRM level goes to ReadStream, which gathers the stream's sticky values and
 * then hands its GPS9 or GPS5 record to ReadGps9 or ReadGps5. The haveGps9 flag, shared across the
 * whole walk, lets a GPS9 stream replace GPS5 samples and keeps any later GPS5 stream out.
 * AppendGpmfSamples turns the samples into session samples and a clock for each payload, and
 * TimeGpmfByVideo retimes the session from the median of those clocks.
 */
#include "sessions/Gpmf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr int MaxDepth = 8;  // DEVC > STRM > data is three; anything deeper is not GPS
constexpr std::size_t MaxFields = 16;
constexpr long double Utc2000 = 946'684'800.0L;  // 2000-01-01 in seconds since 1970

// Packs four characters most significant first, so Key("GPS5") equals the first four bytes of a
// GPS5 record as BigEndian reads them.
std::uint32_t Key(const char* k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(k[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(k[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(k[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(k[3]));
}

// Reads n bytes most significant first; the callers pass at most 8.
std::uint64_t BigEndian(const unsigned char* p, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// Bytes of one value of a type character; 0 for types this reader does not take as numbers.
std::size_t TypeSize(char type) {
    switch (type) {
        case 'b':
        case 'B':
            return 1;
        case 's':
        case 'S':
            return 2;
        case 'l':
        case 'L':
        case 'f':
            return 4;
        case 'd':
        case 'j':
        case 'J':
            return 8;
        default:
            return 0;
    }
}

// Signed types are sign-extended by casting the raw bits, so 'l' with bytes FF FF FF FE gives -2.
// 'f' and 'd' reinterpret the bits as floats. Unsigned and unknown types return the raw value,
// which is 0 for a size of 0.
double Number(char type, const unsigned char* p) {
    const std::uint64_t v = BigEndian(p, TypeSize(type));
    switch (type) {
        case 'b':
            return static_cast<std::int8_t>(v);
        case 's':
            return static_cast<std::int16_t>(v);
        case 'l':
            return static_cast<std::int32_t>(v);
        case 'j':
            return static_cast<double>(static_cast<std::int64_t>(v));
        case 'f': {
            const auto bits = static_cast<std::uint32_t>(v);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return f;
        }
        case 'd': {
            double d;
            std::memcpy(&d, &v, sizeof d);
            return d;
        }
        default:
            return static_cast<double>(v);
    }
}

// One key-length-value record. Size and Repeat come from its 8-byte header, and Data points into
// the payload.
struct TRecord {
    std::uint32_t Key = 0;
    char Type = 0;
    std::size_t Size = 0;    // bytes of one structure
    std::size_t Repeat = 0;  // structures
    const unsigned char* Data = nullptr;
};

// Walks the records of one nesting level; false at the end or where a record runs past it.
class TRecords {
  public:
    TRecords(const unsigned char* data, std::size_t size) : at_(data), end_(data + size) {}
    bool Next(TRecord& r) {
        // Fewer than 8 bytes cannot hold a header. A record whose data runs past the level ends
        // the walk, and its bytes are left for Whole to judge.
        if (end_ - at_ < 8) return false;
        r.Key = static_cast<std::uint32_t>(BigEndian(at_, 4));
        r.Type = static_cast<char>(at_[4]);
        r.Size = at_[5];
        r.Repeat = static_cast<std::size_t>(BigEndian(at_ + 6, 2));
        const std::size_t bytes = r.Size * r.Repeat;
        // Data is padded to a multiple of four, so 6 bytes of data take 8 and the next record
        // starts 16 bytes on. The min allows the last record to lack its padding.
        const std::size_t padded = (bytes + 3) & ~std::size_t{3};
        if (static_cast<std::size_t>(end_ - at_ - 8) < bytes) return false;
        r.Data = at_ + 8;
        at_ += 8 + std::min(padded, static_cast<std::size_t>(end_ - at_ - 8));
        return true;
    }
    // After the last record: whether the level ended where its bytes do (zeros may pad it).
    bool Whole() const {
        // Trailing zeros count as a clean end; any other leftover byte sets Damaged in the caller.
        return std::all_of(at_, end_, [](unsigned char b) { return b == 0; });
    }

  private:
    const unsigned char* at_;
    const unsigned char* end_;
};

// The sticky values of one stream that the GPS data needs.
struct TStream {
    std::vector<double> Scale;  // one divisor, or one per field
    std::string Layout;         // TYPE: the fields of a complex structure
    long double FirstUtc = NoValue;
    // The GPSF value, 0 to 3; values out of range become 0, and -1 means the stream gave none.
    int Fix = -1;
    double Dop = NoValue;
    std::optional<TRecord> Gps5, Gps9;
};

// "yymmddhhmmss.sss" as seconds since 1970.
long double ParseGpsu(const unsigned char* p, std::size_t n) {
    // Needs twelve digits and the dot, each pair within calendar ranges (a second of 60 is
    // allowed); the digits after the dot form the fraction.
    if (n < 13) return NoValue;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        const unsigned char a = p[2 * i], b = p[2 * i + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return NoValue;
        v[i] = (a - '0') * 10 + (b - '0');
    }
    if (p[12] != '.' || v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31 || v[3] > 23 || v[4] > 59 ||
        v[5] > 60)
        return NoValue;
    long double fraction = 0, unit = 0.1L;
    for (std::size_t i = 13; i < n && p[i] >= '0' && p[i] <= '9'; ++i, unit /= 10)
        fraction += (p[i] - '0') * unit;
    // Days from the civil date (Howard Hinnant's days_from_civil).
    const int year = 2000 + v[0] - (v[1] <= 2 ? 1 : 0);
    const int era = year / 400;
    const int yoe = year - era * 400;
    const int mp = (v[1] + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + v[2] - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long days = static_cast<long>(era) * 146097 + doe - 719468;
    return static_cast<long double>(days) * 86400 + v[3] * 3600 + v[4] * 60 + v[5] + fraction;
}

// A single SCAL divides every field; otherwise each field has its own. A zero or non-finite
// divisor counts as 1, so the division stays finite.
double ScaleOf(const TStream& s, std::size_t field) {
    double scale = 1;
    if (s.Scale.size() == 1)
        scale = s.Scale[0];
    else if (field < s.Scale.size())
        scale = s.Scale[field];
    return scale != 0 && std::isfinite(scale) ? scale : 1;
}

// GPS5 samples carry no time of their own; the stream's GPSU, fix and DOP apply to all of them.
void ReadGps5(const TStream& s, TGpmfGps& out) {
    const TRecord& r = *s.Gps5;
    out.HasGps = true;
    out.PerSampleTime = false;
    out.FirstUtc = s.FirstUtc;
    out.Samples.clear();
    const std::size_t each = TypeSize(r.Type);
    // A record too small for five values of its type leaves HasGps set but no samples.
    if (each == 0 || r.Size < 5 * each) return;
    out.Samples.reserve(r.Repeat);
    for (std::size_t i = 0; i < r.Repeat; ++i) {
        const unsigned char* p = r.Data + i * r.Size;
        double v[5];
        for (std::size_t f = 0; f < 5; ++f) v[f] = Number(r.Type, p + f * each) / ScaleOf(s, f);
        TGpmfSample sample;
        sample.Lat = v[0];
        sample.Lon = v[1];
        sample.Alt = v[2];
        sample.Speed2D = v[3];
        sample.Fix = s.Fix;
        sample.Dop = s.Dop;
        out.Samples.push_back(sample);
    }
}

void ReadGps9(const TStream& s, TGpmfGps& out) {
    const TRecord& r = *s.Gps9;
    out.HasGps = true;
    out.PerSampleTime = true;
    out.FirstUtc = NoValue;
    out.Samples.clear();
    // The fields as TYPE lays them out; the usual layout where the stream gives none.
    const std::string layout = s.Layout.empty() ? "lllllllSS" : s.Layout;
    std::array<std::size_t, MaxFields> offset{};
    std::size_t fields = 0, bytes = 0;
    for (const char t : layout) {
        // An unknown type character or more than 16 fields gives no samples, since the offsets
        // after it cannot be computed.
        if (TypeSize(t) == 0 || fields == MaxFields) return;
        offset[fields++] = bytes;
        bytes += TypeSize(t);
    }
    // The layout must give the nine fields used below and fit within one structure; the default
    // lllllllSS takes 7 * 4 + 2 * 2 = 32 bytes.
    if (fields < 9 || bytes > r.Size) return;
    out.Samples.reserve(r.Repeat);
    for (std::size_t i = 0; i < r.Repeat; ++i) {
        const unsigned char* p = r.Data + i * r.Size;
        double v[9];
        for (std::size_t f = 0; f < 9; ++f) v[f] = Number(layout[f], p + offset[f]) / ScaleOf(s, f);
        TGpmfSample sample;
        sample.Lat = v[0];
        sample.Lon = v[1];
        sample.Alt = v[2];
        sample.Speed2D = v[3];
        if (std::isfinite(v[5]) && std::isfinite(v[6]) && std::fabs(v[5]) < 1e6)
            sample.Utc = Utc2000 + static_cast<long double>(v[5]) * 86400 + v[6];
        sample.Dop = v[7];
        // Here the fix comes with each sample rather than from GPSF; values outside 0 to 3 become
        // 0, which AppendGpmfSamples drops.
        sample.Fix = std::isfinite(v[8]) && v[8] >= 0 && v[8] <= 3 ? static_cast<int>(v[8]) : 0;
        out.Samples.push_back(sample);
    }
}

// The GPS record is kept and decoded only after the whole stream has been read, so a SCAL, TYPE,
// GPSU, GPSF or GPSP anywhere in the stream applies to it, and a later one overrides an earlier
// one.
void ReadStream(const unsigned char* data, std::size_t size, TGpmfGps& out, bool& haveGps9) {
    TStream s;
    TRecords records(data, size);
    TRecord r;
    while (records.Next(r)) {
        const std::size_t bytes = r.Size * r.Repeat;
        if (r.Key == Key("SCAL")) {
            s.Scale.clear();
            const std::size_t each = TypeSize(r.Type);
            if (each == 0) continue;
            // At most 16 divisors are kept. A record shorter than one value leaves the scale
            // empty, which ScaleOf treats as 1.
            for (std::size_t i = 0; i + each <= bytes && s.Scale.size() < MaxFields; i += each)
                s.Scale.push_back(Number(r.Type, r.Data + i));
        } else if (r.Key == Key("TYPE") && r.Type == 'c') {
            s.Layout.assign(reinterpret_cast<const char*>(r.Data), bytes);
            while (!s.Layout.empty() && s.Layout.back() == '\0') s.Layout.pop_back();
        } else if (r.Key == Key("GPSU") && (r.Type == 'U' || r.Type == 'c')) {
            s.FirstUtc = ParseGpsu(r.Data, bytes);
        } else if (r.Key == Key("GPSF") && TypeSize(r.Type) != 0 && bytes >= TypeSize(r.Type)) {
            const double fix = Number(r.Type, r.Data);
            s.Fix = fix >= 0 && fix <= 3 ? static_cast<int>(fix) : 0;
        } else if (r.Key == Key("GPSP") && TypeSize(r.Type) != 0 && bytes >= TypeSize(r.Type)) {
            // GPSP is stored in hundredths, so 250 gives a DOP of 2.5.
            s.Dop = Number(r.Type, r.Data) / 100.0;
        } else if (r.Key == Key("GPS5")) {
            s.Gps5 = r;
        } else if (r.Key == Key("GPS9")) {
            s.Gps9 = r;
        }
    }
    if (!records.Whole()) out.Damaged = true;
    // Within a stream GPS9 always wins; a GPS5-only stream is read only while no GPS9 has been
    // seen in the payload.
    if (s.Gps9) {
        ReadGps9(s, out);
        haveGps9 = true;
    } else if (s.Gps5 && !haveGps9) {
        ReadGps5(s, out);
    }
}

void Walk(const unsigned char* data, std::size_t size, int depth, TGpmfGps& out, bool& haveGps9) {
    // The depth bound stops recursion through deeply nested records.
    if (depth > MaxDepth) return;
    TRecords records(data, size);
    TRecord r;
    while (records.Next(r)) {
        // Only records of type 0 hold records. STRM's are read as one stream, and any other
        // container is walked further.
        if (r.Type != 0) continue;
        if (r.Key == Key("STRM"))
            ReadStream(r.Data, r.Size * r.Repeat, out, haveGps9);
        else
            Walk(r.Data, r.Size * r.Repeat, depth + 1, out, haveGps9);
    }
    if (!records.Whole()) out.Damaged = true;
}

}  // namespace

TGpmfGps ParseGpmfGps(std::string_view payload) {
    TGpmfGps out;
    bool haveGps9 = false;
    Walk(reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), 0, out, haveGps9);
    return out;
}

// Example: 18 samples over 1.0 s from start 10 give a step of about 0.0556 s, so sample 9 lies at
// camera time 10.5. A non-positive or non-finite duration puts every sample at start.
long double AppendGpmfSamples(const TGpmfGps& gps, double start, double duration,
                              TSession& session) {
    long double clock = NoValue;
    const std::size_t n = gps.Samples.size();
    if (n == 0) return clock;
    const double step =
        std::isfinite(duration) && duration > 0 ? duration / static_cast<double>(n) : 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TGpmfSample& g = gps.Samples[i];
        // Fix 0 and 1 are dropped. A fix of -1, from a GPS5 stream without GPSF, passes along with
        // 2 and 3.
        if (g.Fix == 0 || g.Fix == 1) {
            ++session.Repairs.VoidFixesDropped;
            continue;
        }
        const double place = step * static_cast<double>(i);
        TSessionSample s;
        s.Time = gps.PerSampleTime ? g.Utc : gps.FirstUtc + place;
        // A GPS5 payload without GPSU has a NaN FirstUtc, so all its samples are counted as bad
        // rows.
        if (!std::isfinite(static_cast<double>(s.Time))) {
            ++session.Repairs.BadRowsDropped;
            continue;
        }
        s.CameraTime = start + place;
        // The clock is taken from the first kept sample only: its GPS time minus its camera time.
        if (std::isnan(static_cast<double>(clock))) clock = s.Time - s.CameraTime;
        s.Lat = g.Lat;
        s.Lon = g.Lon;
        s.Alt = g.Alt;
        s.Speed = g.Speed2D * 3.6;
        // A large DOP marks the sample as a weak fix through its satellite count; otherwise Sats
        // keeps its default.
        if (g.Dop > MaxGoodDop) s.Sats = WeakFixSatellites;
        session.Samples.push_back(s);
    }
    return clock;
}

void TimeGpmfByVideo(const std::vector<long double>& payloadClocks, TSession& session) {
    std::vector<long double> clocks;
    for (const long double c : payloadClocks)
        if (std::isfinite(static_cast<double>(c))) clocks.push_back(c);
    // When no payload gave a clock, the samples keep their GPS times.
    if (clocks.empty()) return;
    // For the clocks 100, 101, 100, 100 and 160, the middle after partitioning is 100, so the one
    // jumped payload has no say. An even count takes the upper of the two middle values.
    const auto middle = clocks.begin() + static_cast<std::ptrdiff_t>(clocks.size() / 2);
    std::nth_element(clocks.begin(), middle, clocks.end());
    const long double utcAtZero = *middle;
    // Every sample from every payload is retimed, so this needs all payloads to have been appended
    // first.
    for (TSessionSample& s : session.Samples) s.Time = utcAtZero + s.CameraTime;
}
