#include "rundata/DtbFormat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr int ExponentBias = 16383;
constexpr int SignificandBits = 64;
constexpr std::uint16_t ExponentMask = 0x7FFF;
constexpr std::uint16_t SignBit = 0x8000;
constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t QuietBit = std::uint64_t{1} << 62;

// True where the host's long double is itself the little-endian x87 format: a canonical value then
// has exactly the bits of the field, so building it is a copy.
constexpr bool HostIsX87 = std::numeric_limits<long double>::digits == SignificandBits &&
                           std::numeric_limits<long double>::max_exponent == ExponentBias + 1 &&
                           std::numeric_limits<long double>::min_exponent == -ExponentBias + 2 &&
                           sizeof(long double) >= ExtendedSize &&
                           std::endian::native == std::endian::little;

// Little-endian reads; on a little-endian host a plain load (the byte loop is not always
// recognised as one).
std::uint64_t ReadU64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, sizeof v);
    } else {
        for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    }
    return v;
}

std::uint32_t ReadU32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, sizeof v);
    } else {
        for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    }
    return v;
}

std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void WriteU64(std::uint64_t v, std::uint8_t* p) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void WriteU32(std::uint32_t v, std::uint8_t* p) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void WriteU16(std::uint16_t v, std::uint8_t* p) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

long double SignedNaN(bool negative) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    return negative ? -nan : nan;
}

}  // namespace

long double DecodeExtendedByScaling(const std::uint8_t* bytes) {
    const std::uint64_t significand = ReadU64(bytes);
    const std::uint16_t word = ReadU16(bytes + 8);
    const bool negative = (word & SignBit) != 0;
    const int exponent = word & ExponentMask;
    long double magnitude = 0;
    if (exponent == ExponentMask) {
        if (significand != IntegerBit) return SignedNaN(negative);  // NaN or pseudo-infinity/NaN
        magnitude = std::numeric_limits<long double>::infinity();
    } else if (exponent == 0) {
        // Denormal and pseudo-denormal alike: the x87 reads the exponent field 0 as 1.
        magnitude = std::ldexp(static_cast<long double>(significand),
                               1 - ExponentBias - (SignificandBits - 1));
    } else {
        if ((significand & IntegerBit) == 0) return SignedNaN(negative);  // unnormal
        magnitude = std::ldexp(static_cast<long double>(significand),
                               exponent - ExponentBias - (SignificandBits - 1));
    }
    return negative ? -magnitude : magnitude;
}

namespace {

// Kept inline: the reader decodes seven fields per record. A canonical field is copied straight
// into the value's own bytes: going through a local would store it in two parts and load it back
// as one, which the processor cannot forward and makes wait.
inline void DecodeField(const std::uint8_t* bytes, long double& out) {
    if constexpr (HostIsX87) {
        const std::uint64_t significand = ReadU64(bytes);
        const int exponent = ReadU16(bytes + 8) & ExponentMask;
        const bool integerBit = (significand & IntegerBit) != 0;
        const bool canonical =
            (exponent == 0 && !integerBit) ||                             // 0, denormal
            (exponent != 0 && exponent != ExponentMask && integerBit) ||  // normal
            (exponent == ExponentMask && significand == IntegerBit);      // infinity
        if (canonical) {
            std::memcpy(&out, bytes, ExtendedSize);
            return;
        }
    }
    out = DecodeExtendedByScaling(bytes);
}

}  // namespace

long double DecodeExtended(const std::uint8_t* bytes) {
    long double value = 0;
    DecodeField(bytes, value);
    return value;
}

void EncodeExtended(long double value, std::uint8_t* bytes) {
    const std::uint16_t sign = std::signbit(value) ? SignBit : 0;
    std::uint64_t significand = 0;
    int exponent = 0;
    if (std::isnan(value)) {
        significand = IntegerBit | QuietBit;
        exponent = ExponentMask;
    } else if (std::isinf(value)) {
        significand = IntegerBit;
        exponent = ExponentMask;
    } else if (value != 0) {
        int e = 0;
        const long double fraction = std::frexp(std::fabs(value), &e);  // in [0.5, 1)
        // A wider host format rounds to 64 bits here; rounding up may carry into the next binade.
        long double scaled = std::nearbyint(std::ldexp(fraction, SignificandBits));
        if (scaled >= std::ldexp(1.0L, SignificandBits)) {
            scaled = std::ldexp(1.0L, SignificandBits - 1);
            ++e;
        }
        significand = static_cast<std::uint64_t>(scaled);
        exponent = e - 1 + ExponentBias;
        if (exponent >= ExponentMask) {  // beyond the format's range: infinity
            significand = IntegerBit;
            exponent = ExponentMask;
        } else if (exponent <= 0) {  // denormal: the field's exponent 0 stands for 1
            const int shift = 1 - exponent;
            significand = shift >= SignificandBits ? 0 : significand >> shift;
            exponent = 0;
        }
    }
    WriteU64(significand, bytes);
    WriteU16(static_cast<std::uint16_t>(sign | exponent), bytes + 8);
}

void DecodeSample(const std::uint8_t* record, TLapDtSample& s) {
    std::memcpy(s.Reserved.data(), record, s.Reserved.size());
    s.ElapsedDays = std::bit_cast<double>(ReadU64(record + DtbOffset::ElapsedDays));
    DecodeField(record + DtbOffset::ElapsedSec, s.ElapsedSec);
    DecodeField(record + DtbOffset::Lat, s.Lat);
    DecodeField(record + DtbOffset::Lon, s.Lon);
    DecodeField(record + DtbOffset::Alt, s.Alt);
    DecodeField(record + DtbOffset::Speed, s.Speed);
    DecodeField(record + DtbOffset::Heading, s.Heading);
    DecodeField(record + DtbOffset::Distance, s.Distance);
    s.SatCount = static_cast<std::int32_t>(ReadU32(record + DtbOffset::SatCount));
}

TLapDtSample DecodeSample(const std::uint8_t* record) {
    TLapDtSample s;
    DecodeSample(record, s);
    return s;
}

void EncodeSample(const TLapDtSample& s, std::uint8_t* record) {
    std::memset(record, 0, DtbRecordSize);
    std::memcpy(record, s.Reserved.data(), s.Reserved.size());
    WriteU64(std::bit_cast<std::uint64_t>(s.ElapsedDays), record + DtbOffset::ElapsedDays);
    EncodeExtended(s.ElapsedSec, record + DtbOffset::ElapsedSec);
    EncodeExtended(s.Lat, record + DtbOffset::Lat);
    EncodeExtended(s.Lon, record + DtbOffset::Lon);
    EncodeExtended(s.Alt, record + DtbOffset::Alt);
    EncodeExtended(s.Speed, record + DtbOffset::Speed);
    EncodeExtended(s.Heading, record + DtbOffset::Heading);
    EncodeExtended(s.Distance, record + DtbOffset::Distance);
    WriteU32(static_cast<std::uint32_t>(s.SatCount), record + DtbOffset::SatCount);
}

bool WriteDtbFile(const std::string& path, const std::vector<TLapDtSample>& samples) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    constexpr std::size_t BlockRecords = 4096;
    std::vector<std::uint8_t> block(BlockRecords * DtbRecordSize);
    bool ok = true;
    for (std::size_t first = 0; ok && first < samples.size(); first += BlockRecords) {
        const std::size_t count = std::min(BlockRecords, samples.size() - first);
        for (std::size_t i = 0; i < count; ++i)
            EncodeSample(samples[first + i], block.data() + i * DtbRecordSize);
        ok = std::fwrite(block.data(), DtbRecordSize, count, file) == count;
    }
    // A full disk may show only when the buffered tail is written out.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
