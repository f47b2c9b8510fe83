#pragma once

// A writer of FIT activity files for the tests and the fuzz seeds: a file_id, then one `record`
// per point and a device `lap` wherever the point's lap number changes, in either byte order,
// with compressed-timestamp headers and developer fields where asked. FIT times are whole
// seconds: points are written at their time rounded to the second.

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tools/SessionWriters.h"

namespace sessionwriters {

inline constexpr long long FitEpoch = 631065600;  // 1989-12-31 00:00 UTC in Unix seconds

struct TFitStyle {
    bool BigEndian = false;
    bool HeaderCrc = true;                  // a 14-byte header ending with its CRC, else 12 bytes
    bool CompressedTimestamps = false;      // all but every 16th record by a compressed header
    bool DeveloperFields = false;           // every record carries two developer fields
    bool Enhanced = true;                   // enhanced_speed and enhanced_altitude beside the plain
    double PlainSpeedFactor = 1;            // scales the plain speed, to tell which one was read
    std::set<std::size_t> NoPosition = {};  // points whose position is written invalid (all ones)
    std::set<std::size_t> NoEnhanced = {};  // points whose enhanced values are written invalid
};

// CRC-16 of the FIT protocol, a nibble at a time.
inline std::uint16_t FitCrc(std::uint16_t crc, unsigned char byte) {
    static constexpr std::uint16_t Table[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00,
                                                0x2800, 0xE401, 0xA001, 0x6C00, 0x7800, 0xB401,
                                                0x5000, 0x9C01, 0x8801, 0x4400};
    std::uint16_t t = Table[crc & 0xF];
    crc = static_cast<std::uint16_t>(((crc >> 4) & 0x0FFF) ^ t ^ Table[byte & 0xF]);
    t = Table[crc & 0xF];
    return static_cast<std::uint16_t>(((crc >> 4) & 0x0FFF) ^ t ^ Table[(byte >> 4) & 0xF]);
}

inline std::uint16_t FitCrc(const std::string& bytes) {
    std::uint16_t crc = 0;
    for (const char c : bytes) crc = FitCrc(crc, static_cast<unsigned char>(c));
    return crc;
}

class TFitBuilder {
  public:
    struct TField {
        unsigned Number, Size, BaseType;
    };

    explicit TFitBuilder(bool bigEndian) : big_(bigEndian) {}

    void Define(unsigned local, unsigned global, const std::vector<TField>& fields,
                const std::vector<TField>& developer = {}) {
        data_ += static_cast<char>(0x40 | (developer.empty() ? 0 : 0x20) | local);
        data_ += '\0';
        data_ += static_cast<char>(big_ ? 1 : 0);
        U16(global);
        data_ += static_cast<char>(fields.size());
        for (const TField& f : fields) Triple(f);
        if (developer.empty()) return;
        data_ += static_cast<char>(developer.size());
        for (const TField& f : developer) Triple(f);  // number, size, developer index
    }
    void Header(unsigned local) { data_ += static_cast<char>(local); }
    void Compressed(unsigned local, std::uint32_t timestamp) {
        data_ += static_cast<char>(0x80 | (local << 5) | (timestamp & 0x1F));
    }
    void U8(unsigned v) { data_ += static_cast<char>(v); }
    void U16(unsigned v) { Put(v, 2); }
    void U32(std::uint32_t v) { Put(v, 4); }

    // The whole file: header, data and CRC.
    std::string File(bool headerCrc) const {
        std::string out;
        out += static_cast<char>(headerCrc ? 14 : 12);
        out += static_cast<char>(0x20);  // protocol 2.0
        PutLe(out, 2132, 2);             // profile version
        PutLe(out, static_cast<std::uint32_t>(data_.size()), 4);
        out += ".FIT";
        if (headerCrc) PutLe(out, FitCrc(out), 2);
        out += data_;
        PutLe(out, FitCrc(out), 2);
        return out;
    }

  private:
    static void PutLe(std::string& out, std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    void Put(std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            data_ += static_cast<char>((v >> (8 * (big_ ? size - 1 - i : i))) & 0xFF);
    }
    void Triple(const TField& f) {
        data_ += static_cast<char>(f.Number);
        data_ += static_cast<char>(f.Size);
        data_ += static_cast<char>(f.BaseType);
    }

    bool big_;
    std::string data_;
};

inline std::string FitBytes(const std::vector<TPoint>& points, const TFitStyle& style = {}) {
    enum : unsigned { FileId = 0, Record = 1, CompressedRecord = 2, Lap = 3, DeveloperId = 4 };
    constexpr unsigned Enum = 0x00, UInt8 = 0x02, SInt32 = 0x85, UInt16 = 0x84, UInt32 = 0x86;
    auto fitTime = [](long double t) {
        return static_cast<std::uint32_t>(std::llround(t) - FitEpoch);
    };
    TFitBuilder b(style.BigEndian);
    b.Define(FileId, 0, {{0, 1, Enum}, {1, 2, UInt16}, {4, 4, UInt32}});
    b.Header(FileId);
    b.U8(4);     // activity
    b.U16(255);  // development
    b.U32(points.empty() ? 0 : fitTime(points.front().Time));

    std::vector<TFitBuilder::TField> developer;
    if (style.DeveloperFields) {
        b.Define(DeveloperId, 207, {{3, 1, UInt8}});
        b.Header(DeveloperId);
        b.U8(0);
        developer = {{0, 4, 0}, {1, 3, 0}};
    }
    std::vector<TFitBuilder::TField> fields = {
        {0, 4, SInt32}, {1, 4, SInt32}, {2, 2, UInt16}, {6, 2, UInt16}};
    if (style.Enhanced) {
        fields.push_back({73, 4, UInt32});
        fields.push_back({78, 4, UInt32});
    }
    std::vector<TFitBuilder::TField> timed = {{253, 4, UInt32}};
    timed.insert(timed.end(), fields.begin(), fields.end());
    b.Define(Record, 20, timed, developer);
    if (style.CompressedTimestamps) b.Define(CompressedRecord, 20, fields, developer);
    b.Define(Lap, 19, {{253, 4, UInt32}, {2, 4, UInt32}, {7, 4, UInt32}});

    constexpr double Semicircles = 2147483648.0 / 180.0;
    std::uint32_t lapStart = points.empty() ? 0 : fitTime(points.front().Time);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TPoint& p = points[i];
        const std::uint32_t t = fitTime(p.Time);
        if (i > 0 && p.Lap != points[i - 1].Lap) {  // the device's own lap, where it ends
            b.Header(Lap);
            b.U32(t);
            b.U32(lapStart);
            b.U32((t - lapStart) * 1000);
            lapStart = t;
        }
        if (style.CompressedTimestamps && i % 16 != 0) {
            b.Compressed(CompressedRecord, t);
        } else {
            b.Header(Record);
            b.U32(t);
        }
        const bool noPosition = style.NoPosition.count(i) > 0;
        b.U32(noPosition ? 0x7FFFFFFFu
                         : static_cast<std::uint32_t>(
                               static_cast<std::int32_t>(std::llround(p.Lat * Semicircles))));
        b.U32(noPosition ? 0x7FFFFFFFu
                         : static_cast<std::uint32_t>(
                               static_cast<std::int32_t>(std::llround(p.Lon * Semicircles))));
        b.U16(static_cast<unsigned>(std::llround((p.Alt + 500) * 5)));
        b.U16(static_cast<unsigned>(std::llround(p.SpeedKmh / 3.6 * 1000 * style.PlainSpeedFactor) &
                                    0xFFFF));
        if (style.Enhanced) {
            const bool no = style.NoEnhanced.count(i) > 0;
            b.U32(no ? 0xFFFFFFFFu
                     : static_cast<std::uint32_t>(std::llround(p.SpeedKmh / 3.6 * 1000)));
            b.U32(no ? 0xFFFFFFFFu : static_cast<std::uint32_t>(std::llround((p.Alt + 500) * 5)));
        }
        if (style.DeveloperFields) {
            b.U32(0xDEADBEEF);  // a float of the developer's: skipped by its size
            b.U8(1);
            b.U8(2);
            b.U8(3);
        }
    }
    return b.File(style.HeaderCrc);
}

}  // namespace sessionwriters
