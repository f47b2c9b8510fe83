// FIT activity files (Garmin, Wahoo, Coros, ...): the `record` messages' times, positions, speeds
// and altitudes. Definition messages give each local message's layout and byte order; every other
// message, the device's own laps included, and every developer field is skipped by its declared
// size. A wrong CRC is reported and the data read all the same; a file cut short is read up to the
// cut.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sessions/SessionReaders.h"

namespace {

// Record times count seconds from this moment; adding it gives the Unix seconds that samples keep.
constexpr long long FitEpoch = 631065600;  // 1989-12-31 00:00 UTC in Unix seconds
// The global message number of `record`; only messages with this number become samples.
constexpr unsigned GlobalRecord = 20;
// The timestamp field is decoded in every message, so compressed headers can follow any message's
// time.
constexpr unsigned FieldTimestamp = 253;
// Positions are stored as signed 32-bit semicircles, where 2^31 of them make 180 degrees, so
// 1073741824 gives 90.
constexpr double DegreesPerSemicircle = 180.0 / 2147483648.0;

// One step of the file's 16-bit checksum: the byte goes in low nibble first and then high nibble,
// each through the table.
std::uint16_t Crc(std::uint16_t crc, unsigned char byte) {
    static constexpr std::uint16_t Table[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00,
                                                0x2800, 0xE401, 0xA001, 0x6C00, 0x7800, 0xB401,
                                                0x5000, 0x9C01, 0x8801, 0x4400};
    std::uint16_t t = Table[crc & 0xF];
    crc = static_cast<std::uint16_t>(((crc >> 4) & 0x0FFF) ^ t ^ Table[byte & 0xF]);
    t = Table[crc & 0xF];
    return static_cast<std::uint16_t>(((crc >> 4) & 0x0FFF) ^ t ^ Table[(byte >> 4) & 0xF]);
}

// Starts from zero. The 14-byte header's checksum covers its first 12 bytes, and the file's
// checksum covers everything before its last two bytes.
std::uint16_t Crc(const unsigned char* p, std::size_t n) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) crc = Crc(crc, p[i]);
    return crc;
}

// An unsigned value of 1, 2 or 4 bytes in the given byte order.
std::uint32_t Value(const unsigned char* p, std::size_t size, bool bigEndian) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < size; ++i)
        v |= static_cast<std::uint32_t>(p[i]) << (8 * (bigEndian ? size - 1 - i : i));
    return v;
}

// One field of a definition, with its number and byte size as the definition declares them.
struct TField {
    unsigned Number = 0;
    std::size_t Size = 0;
};

// The layout that a definition gives one local message number. Defined stays false until a
// definition arrives, and data under an undefined number stops the read.
struct TDefinition {
    bool Defined = false;
    bool BigEndian = false;
    unsigned Global = 0;
    std::vector<TField> Fields;
    std::size_t Size = 0;  // of a data message's content, developer fields included
};

// What one `record` holds; each value where valid.
struct TRecord {
    // Set only when the field was present with the expected size and was not its invalid value; a
    // record without a time or a position is dropped.
    bool HasTime = false, HasLat = false, HasLon = false;
    std::uint32_t Time = 0;
    std::int32_t Lat = 0, Lon = 0;
    double Speed = NoValue, EnhancedSpeed = NoValue;  // m/s
    double Alt = NoValue, EnhancedAlt = NoValue;      // m
};

// A field is decoded only when its size is the one expected below; any other size is ignored, and
// u() is never called for it.
void DecodeField(const TField& f, const unsigned char* p, bool big, TRecord& r) {
    const auto u = [&] { return Value(p, f.Size, big); };
    switch (f.Number) {
        case FieldTimestamp:
            if (f.Size == 4 && u() != 0xFFFFFFFFu) {
                r.Time = u();
                r.HasTime = true;
            }
            break;
        case 0:
        case 1:
            if (f.Size == 4 && u() != 0x7FFFFFFFu) {
                (f.Number == 0 ? r.Lat : r.Lon) = static_cast<std::int32_t>(u());
                (f.Number == 0 ? r.HasLat : r.HasLon) = true;
            }
            break;
        case 2:
            // Altitude is stored in fifths of a metre with a 500 m offset: a raw 2500 gives 0 m
            // and 3000 gives 100 m.
            if (f.Size == 2 && u() != 0xFFFFu) r.Alt = u() / 5.0 - 500;
            break;
        case 6:
            // Speed is stored in thousandths of m/s: 12500 gives 12.5 m/s.
            if (f.Size == 2 && u() != 0xFFFFu) r.Speed = u() / 1000.0;
            break;
        // The enhanced fields use the same units in 4 bytes; when valid they win over the 2-byte
        // ones when the sample is built.
        case 73:
            if (f.Size == 4 && u() != 0xFFFFFFFFu) r.EnhancedSpeed = u() / 1000.0;
            break;
        case 78:
            if (f.Size == 4 && u() != 0xFFFFFFFFu) r.EnhancedAlt = u() / 5.0 - 500;
            break;
        default:
            break;
    }
}

std::string ByteText(std::size_t at) { return "byte " + std::to_string(at); }

}  // namespace

// Tells a damaged header from a foreign file. Either .FIT stands in its place but the size byte is
// wrong, or the size and the first message look right and only the tag is damaged.
bool IsBrokenFitHeader(std::string_view head) {
    if (head.size() < 12) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(head.data());
    const bool sized = b[0] == 12 || b[0] == 14;
    // The name in its place behind a size byte that is none of the two sizes.
    if (head.substr(8, 4) == ".FIT") return !sized;
    // Or a header of a FIT size and protocol version, the data beginning with a definition
    // (reserved byte 0, a known byte order), whose name is damaged.
    const std::size_t at = b[0];
    // Checks that the high nibble of the protocol byte is 1 or 2, and that the byte after the
    // header is a normal definition header with reserved byte 0 and byte order 0 or 1.
    return sized && ((b[1] >> 4) == 1 || (b[1] >> 4) == 2) && head.size() >= at + 3 &&
           (b[at] & 0xC0) == 0x40 && b[at + 1] == 0 && b[at + 2] <= 1;
}

TSessionRead ReadFit(std::string_view bytes) {
    TSessionRead r;
    TSession& session = r.Session;
    session.Format = TSessionFormat::Fit;
    TSessionRepairs& repairs = session.Repairs;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    // Only a 12- or 14-byte header with .FIT at bytes 8 to 11 gets any further.
    if (size < 12 || (b[0] != 12 && b[0] != 14) || bytes.substr(8, 4) != ".FIT") {
        r.Message = IsBrokenFitHeader(bytes)
                        ? "it looks like a broken FIT file (its header is damaged)"
                        : "not a FIT file (no FIT header)";
        return r;
    }
    const std::size_t headerSize = b[0];
    // A 12- or 13-byte file that claims a 14-byte header stops here.
    if (size < headerSize) {
        r.Message = "cut short in its header";
        return r;
    }
    if (headerSize == 14) {
        const std::uint16_t stored = static_cast<std::uint16_t>(Value(b + 12, 2, false));
        if (stored != 0 && stored != Crc(b, 12)) repairs.BadChecksum = true;  // 0: not computed
    }
    // The 4-byte data size counts from the header's end, and the 2-byte file checksum follows it.
    // With a 14-byte header and 1000 data bytes, declaredEnd is 1014 and a whole file has 1016
    // bytes. The sum is taken in 64 bits, so a huge size cannot wrap.
    const std::uint64_t declaredEnd =
        headerSize + static_cast<std::uint64_t>(Value(b + 4, 4, false));
    std::size_t end = size;
    // Bytes past declaredEnd + 2 are not read. A short file is read up to what exists, and the
    // shortfall is noted as truncation.
    if (declaredEnd + 2 <= size) {
        end = static_cast<std::size_t>(declaredEnd);
        if (Value(b + end, 2, false) != Crc(b, end)) repairs.BadChecksum = true;
    } else {
        repairs.Truncation = "cut short at " + ByteText(size) + " of the " +
                             std::to_string(declaredEnd + 2) + " its header gives";
        end = static_cast<std::size_t>(std::min<std::uint64_t>(declaredEnd, size));
    }

    // Indexed by local message number, so a later definition of the same number replaces the
    // earlier one.
    std::array<TDefinition, 16> definitions;
    std::uint32_t timestamp = 0;  // the last full timestamp, advanced by compressed headers
    bool haveTimestamp = false;
    // Each stop adds its reason after any truncation already noted, separated by "; ". Every
    // caller then breaks, so nothing past a bad message is read.
    auto stop = [&](std::size_t at, const std::string& why) {
        repairs.Truncation +=
            (repairs.Truncation.empty() ? "" : "; ") + why + " at " + ByteText(at);
    };
    for (std::size_t pos = headerSize; pos < end;) {
        const unsigned header = b[pos];
        // Bit 7 set marks a compressed-timestamp data message; bit 7 clear with bit 6 clear marks
        // a normal data message.
        if ((header & 0x80) == 0 && (header & 0x40) != 0) {  // definition message
            // The fixed part is the header byte, a reserved byte, the byte-order byte, a 2-byte
            // global number and the field count.
            const std::size_t fixed = pos + 6;
            if (fixed > end) {
                stop(pos, "a definition cut short");
                break;
            }
            const bool big = b[pos + 2] == 1;
            if (b[pos + 2] > 1) {
                stop(pos, "an unknown byte order");
                break;
            }
            TDefinition d;
            d.Defined = true;
            d.BigEndian = big;
            d.Global = Value(b + pos + 3, 2, big);
            const std::size_t count = b[pos + 5];
            std::size_t at = fixed;
            // Each field definition takes three bytes: number, size and base type. The type is not
            // used.
            if (at + 3 * count > end) {
                stop(pos, "a definition cut short");
                break;
            }
            for (std::size_t i = 0; i < count; ++i, at += 3) {
                d.Fields.push_back({b[at], b[at + 1]});
                d.Size += b[at + 1];
            }
            if ((header & 0x20) != 0) {  // developer fields: skipped by their sizes
                // The developer count byte and its 3-byte entries must lie before end. Only their
                // sizes are added, so their data is stepped over.
                if (at + 1 > end || at + 1 + 3 * std::size_t{b[at]} > end) {
                    stop(pos, "a definition cut short");
                    break;
                }
                const std::size_t developer = b[at++];
                for (std::size_t i = 0; i < developer; ++i, at += 3) d.Size += b[at + 1];
            }
            definitions[header & 0x0F] = std::move(d);
            pos = at;
            continue;
        }
        const bool compressed = (header & 0x80) != 0;
        // A compressed header holds a local number of 0 to 3 in bits 5 and 6, and a time offset in
        // its low five bits.
        const unsigned local = compressed ? (header >> 5) & 0x03 : header & 0x0F;
        const TDefinition& d = definitions[local];
        if (!d.Defined) {
            stop(pos, "a message without a definition");
            break;
        }
        // d.Size covers every field, developer fields included, so the message is skipped whole
        // even when nothing in it is decoded.
        if (pos + 1 + d.Size > end) {
            stop(pos, "a message cut short");
            break;
        }
        TRecord rec;
        if (compressed && haveTimestamp) {
            // The offset is the low five bits of the time, rolling over at 32 s.
            timestamp += ((header & 0x1F) - (timestamp & 0x1F)) & 0x1F;
            rec.Time = timestamp;
            rec.HasTime = true;
        }
        std::size_t at = pos + 1;
        for (const TField& f : d.Fields) {
            // Fields of other messages are read only for their timestamp, which keeps the base for
            // compressed times current.
            if (d.Global == GlobalRecord || f.Number == FieldTimestamp)
                DecodeField(f, b + at, d.BigEndian, rec);
            at += f.Size;
        }
        pos += 1 + d.Size;
        // Only a full timestamp resets the base; compressed times have already moved it forward
        // above.
        if (rec.HasTime && !compressed) {
            timestamp = rec.Time;
            haveTimestamp = true;
        }
        if (d.Global != GlobalRecord) continue;
        // Rejected records are counted in the session's repairs instead of failing the read.
        if (!rec.HasTime) {
            ++repairs.BadRowsDropped;
            continue;
        }
        if (!rec.HasLat || !rec.HasLon) {
            ++repairs.VoidFixesDropped;
            continue;
        }
        if (session.Samples.size() >= MaxSessionSamples) {
            ++repairs.BeyondLimitDropped;
            continue;
        }
        TSessionSample s;
        // A FIT time of 0 becomes FitEpoch Unix seconds.
        s.Time = static_cast<long double>(rec.Time) + FitEpoch;
        s.Lat = rec.Lat * DegreesPerSemicircle;
        s.Lon = rec.Lon * DegreesPerSemicircle;
        // The enhanced speed wins when valid, and m/s times 3.6 gives km/h; a record with neither
        // speed field keeps no speed.
        const double speed = !std::isnan(rec.EnhancedSpeed) ? rec.EnhancedSpeed : rec.Speed;
        s.Speed = speed * 3.6;
        s.Alt = !std::isnan(rec.EnhancedAlt) ? rec.EnhancedAlt : rec.Alt;
        session.Samples.push_back(s);
    }
    if (session.Samples.empty()) {
        r.Message = "no record with a time and a position";
        // The message carries the truncation reasons, so an empty result shows where reading
        // stopped.
        if (!repairs.Truncation.empty()) r.Message += " (" + repairs.Truncation + ")";
        return r;
    }
    r.Ok = CloseSession(session, r.Message);
    return r;
}
