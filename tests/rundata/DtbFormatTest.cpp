/*
 * Tests the codec for 10-byte x87 extended-precision values and the run-file records built on it.
 * Hand-made byte patterns of every class, plus seeded random ones, go through both decoders and
 * must match, bit for bit, what the host makes of the same bytes. Encoding must give canonical
 * bytes that decode to the same value, and must reproduce any canonical non-NaN input exactly.
 * Sample records are then checked field by field at fixed little-endian offsets, and the file
 * writer is checked for whole records in order and for failing paths.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "rundata/DtbFormat.h"
#include "support/TestSupport.h"

namespace {

using Bytes10 = std::array<std::uint8_t, ExtendedSize>;

// Bytes 0–7 hold the significand, low byte first; bytes 8–9 hold the 15-bit exponent with the sign
// in the top bit. For example, exponent 16383 with significand IntBit is 1.0.
Bytes10 MakeExtended(bool negative, int exponent, std::uint64_t significand) {
    Bytes10 b{};
    for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(significand >> (8 * i));
    const int word = (negative ? 0x8000 : 0) | (exponent & 0x7FFF);
    b[8] = static_cast<std::uint8_t>(word);
    b[9] = static_cast<std::uint8_t>(word >> 8);
    return b;
}

// What this host's own x87 unit makes of the 10 bytes.
long double HostValue(const Bytes10& b) {
    // Starting from zero keeps any bytes of the host's long double past the ten copied ones
    // defined.
    long double v = 0;
    std::memcpy(&v, b.data(), b.size());
    return v;
}

bool SameValue(long double a, long double b) {
    // Any two NaNs count as equal whatever their payload, and the signbit check tells +0 from −0,
    // which == alone would not.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// The 80-bit format stores its integer bit explicitly as bit 63 of the significand, so patterns
// can set or clear it freely.
constexpr std::uint64_t IntBit = std::uint64_t{1} << 63;

// Patterns of every class: zeros, denormals, pseudo-denormals, normals at both ends, unnormals,
// infinities, pseudo-infinities, NaNs and pseudo-NaNs.
std::vector<Bytes10> SpecialPatterns() {
    std::vector<Bytes10> out;
    for (bool neg : {false, true}) {
        // With exponent 0 and the integer bit clear these are the zero and the denormals, from the
        // smallest up to the largest.
        out.push_back(MakeExtended(neg, 0, 0));
        out.push_back(MakeExtended(neg, 0, 1));
        out.push_back(MakeExtended(neg, 0, IntBit - 1));
        out.push_back(MakeExtended(neg, 0, IntBit));             // pseudo-denormal
        out.push_back(MakeExtended(neg, 0, ~std::uint64_t{0}));  // pseudo-denormal
        // Normals at both ends: the smallest (exponent 1) and the largest finite (exponent 0x7FFE,
        // all significand bits set).
        out.push_back(MakeExtended(neg, 1, IntBit));
        out.push_back(MakeExtended(neg, 16383, IntBit));
        out.push_back(MakeExtended(neg, 0x7FFE, ~std::uint64_t{0}));
        out.push_back(MakeExtended(neg, 16383, IntBit - 1));               // unnormal
        out.push_back(MakeExtended(neg, 5, 0));                            // pseudo-zero
        out.push_back(MakeExtended(neg, 0x7FFF, IntBit));                  // infinity
        out.push_back(MakeExtended(neg, 0x7FFF, 0));                       // pseudo-infinity
        out.push_back(MakeExtended(neg, 0x7FFF, IntBit | 1));              // signalling NaN
        out.push_back(MakeExtended(neg, 0x7FFF, IntBit | (IntBit >> 1)));  // quiet NaN
        out.push_back(MakeExtended(neg, 0x7FFF, 12345));                   // pseudo-NaN
    }
    return out;
}

std::vector<Bytes10> RandomPatterns(int count) {
    // A fixed seed makes every run test the same patterns, so a failure can be reproduced.
    std::mt19937_64 rng(20240611);
    std::vector<Bytes10> out;
    for (int i = 0; i < count; ++i) {
        Bytes10 b{};
        const std::uint64_t lo = rng(), hi = rng();
        std::memcpy(b.data(), &lo, 8);
        b[8] = static_cast<std::uint8_t>(hi);
        b[9] = static_cast<std::uint8_t>(hi >> 8);
        // Every fourth pattern gets an extreme exponent so that the edges are well covered.
        if (i % 4 == 1) b[8] = b[9] = static_cast<std::uint8_t>(b[9] & 0x80);
        // This sets all 15 exponent bits (0x7FFF) and leaves the sign alone, reaching infinities
        // and NaNs.
        if (i % 4 == 3) b[8] = 0xFF, b[9] |= 0x7F;
        out.push_back(b);
    }
    return out;
}

// An encoding the x87 accepts as an operand (NaNs included).
bool Canonical(const Bytes10& b) {
    std::uint64_t sig = 0;
    for (int i = 7; i >= 0; --i) sig = (sig << 8) | b[i];
    // Exponent 0 needs the integer bit clear; any other exponent needs it set. That rules out
    // pseudo-denormals, unnormals, pseudo-zeros, pseudo-infinities and pseudo-NaNs.
    const int exp = (b[8] | (b[9] << 8)) & 0x7FFF;
    const bool intBit = (sig & IntBit) != 0;
    if (exp == 0) return !intBit;
    return intBit;
}

}  // namespace

TEST(DtbFormat, DecodeAgreesWithTheHostUnitOnEveryClassAndRandomBits) {
    auto patterns = SpecialPatterns();
    const auto random = RandomPatterns(200000);
    patterns.insert(patterns.end(), random.begin(), random.end());
    int nans = 0, denormals = 0;
    for (const Bytes10& b : patterns) {
        const long double host = HostValue(b);
        const long double fast = DecodeExtended(b.data());
        const long double scaled = DecodeExtendedByScaling(b.data());
        // The unary + widens each byte so the stream prints it as a hex number rather than a
        // character.
        ASSERT_TRUE(SameValue(fast, host)) << "fast path, pattern " << std::hex << +b[9] << +b[8];
        ASSERT_TRUE(SameValue(scaled, host)) << "scaling, pattern " << std::hex << +b[9] << +b[8];
        if (std::isnan(host)) {
            ++nans;
            // SameValue ignores a NaN's sign, so the sign is checked here against the top bit of
            // byte 9.
            EXPECT_EQ(std::signbit(fast), (b[9] & 0x80) != 0);
        }
        if (std::fpclassify(host) == FP_SUBNORMAL) ++denormals;
    }
    // The random set must really reach the rare classes.
    EXPECT_GT(nans, 1000);
    EXPECT_GT(denormals, 1000);
}

TEST(DtbFormat, KnownValuesFromTheFieldDefinition) {
    struct Case {
        bool negative;
        int exponent;
        std::uint64_t significand;
        long double expected;
    };
    const long double inf = std::numeric_limits<long double>::infinity();
    // As a worked case, −2.5 is exponent 16384 (2^1) times significand 1.01 in binary (1.25), with
    // the sign set.
    const Case cases[] = {
        {false, 16383, IntBit, 1.0L},
        {true, 16384, IntBit | (IntBit >> 2), -2.5L},
        {false, 16383 + 7, IntBit | (IntBit >> 1) | (IntBit >> 2), 224.0L},  // 1.75 * 2^7
        {false, 0, 1, std::numeric_limits<long double>::denorm_min()},
        {false, 1, IntBit, std::numeric_limits<long double>::min()},
        {false, 0x7FFE, ~std::uint64_t{0}, std::numeric_limits<long double>::max()},
        // The exponent field 0 scales like the field 1, whatever the integer bit.
        {false, 0, IntBit, std::numeric_limits<long double>::min()},
        {true, 0, 0, -0.0L},
        {false, 0x7FFF, IntBit, inf},
        {true, 0x7FFF, IntBit, -inf},
    };
    for (const Case& c : cases) {
        const Bytes10 b = MakeExtended(c.negative, c.exponent, c.significand);
        // Streaming the exponent shows which case failed.
        EXPECT_TRUE(SameValue(DecodeExtended(b.data()), c.expected)) << c.exponent;
        EXPECT_TRUE(SameValue(DecodeExtendedByScaling(b.data()), c.expected)) << c.exponent;
    }
}

TEST(DtbFormat, EncodeGivesTheHostBitsAndRoundTrips) {
    auto patterns = SpecialPatterns();
    const auto random = RandomPatterns(50000);
    patterns.insert(patterns.end(), random.begin(), random.end());
    for (const Bytes10& b : patterns) {
        const long double v = DecodeExtended(b.data());
        Bytes10 out{};
        EncodeExtended(v, out.data());
        // Every pattern must survive decode, encode and decode. Only canonical non-NaN inputs must
        // come back as the same bytes, because other encodings of a value may be rewritten.
        ASSERT_TRUE(SameValue(DecodeExtended(out.data()), v));
        ASSERT_TRUE(Canonical(out));
        if (Canonical(b) && !std::isnan(v)) {
            ASSERT_EQ(out, b);
        }
    }
    // NaN becomes the quiet NaN of its sign.
    Bytes10 out{};
    // A negated quiet NaN must come out with the sign set, the exponent 0x7FFF, the integer bit
    // and the top fraction bit.
    EncodeExtended(-std::numeric_limits<long double>::quiet_NaN(), out.data());
    EXPECT_EQ(out, MakeExtended(true, 0x7FFF, IntBit | (IntBit >> 1)));
}

TEST(DtbFormat, RecordFieldsSitAtTheirOffsetsLittleEndian) {
    TLapDtSample s;
    s.Reserved = {1, 2, 3, 4, 5, 6, 7, 8};
    s.ElapsedDays = 83.4567 / 86400.0;
    s.ElapsedSec = 83.4567L;
    s.Lat = 35.3712345678901L;
    s.Lon = -138.9234567L;
    s.Alt = 123.5L;
    s.Speed = 87.25L;
    s.Heading = 359.75L;
    s.Distance = 1.2345L;
    s.SatCount = -5;

    std::array<std::uint8_t, DtbRecordSize> rec{};
    // Filling with 0xAA shows any byte EncodeSample leaves unwritten, since the padding checks
    // below expect zeros.
    rec.fill(0xAA);
    EncodeSample(s, rec.data());

    // The Reserved bytes come first, unchanged.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(rec[i], i + 1);
    std::uint64_t days = 0;
    // ElapsedDays is read back as a double from bytes 8–15, low byte first.
    for (int i = 7; i >= 0; --i) days = (days << 8) | rec[8 + i];
    EXPECT_EQ(std::bit_cast<double>(days), s.ElapsedDays);
    // A SatCount of −5 is 0xFFFFFFFB in two's complement, stored low byte first at bytes 124–127.
    EXPECT_EQ((std::array<std::uint8_t, 4>{rec[124], rec[125], rec[126], rec[127]}),
              (std::array<std::uint8_t, 4>{0xFB, 0xFF, 0xFF, 0xFF}));
    const std::pair<int, long double> extended[] = {
        {DtbOffset::ElapsedSec, s.ElapsedSec},
        {DtbOffset::Lat, s.Lat},
        {DtbOffset::Lon, s.Lon},
        {DtbOffset::Alt, s.Alt},
        {DtbOffset::Speed, s.Speed},
        {DtbOffset::Heading, s.Heading},
        {DtbOffset::Distance, s.Distance},
    };
    for (const auto& [offset, value] : extended) {
        EXPECT_EQ(DecodeExtended(rec.data() + offset), value) << offset;
        // The bytes after each extended value are left clear.
        const int pad = offset == DtbOffset::Distance ? 2 : 6;
        for (int i = 0; i < pad; ++i) EXPECT_EQ(rec[offset + ExtendedSize + i], 0) << offset;
    }

    // Decoding the record must give back every field exactly as set.
    const TLapDtSample back = DecodeSample(rec.data());
    EXPECT_EQ(back.Reserved, s.Reserved);
    EXPECT_EQ(back.ElapsedDays, s.ElapsedDays);
    EXPECT_EQ(back.ElapsedSec, s.ElapsedSec);
    EXPECT_EQ(back.Lat, s.Lat);
    EXPECT_EQ(back.Lon, s.Lon);
    EXPECT_EQ(back.Alt, s.Alt);
    EXPECT_EQ(back.Speed, s.Speed);
    EXPECT_EQ(back.Heading, s.Heading);
    EXPECT_EQ(back.Distance, s.Distance);
    EXPECT_EQ(back.SatCount, s.SatCount);
}

TEST(DtbFormat, WriterProducesWholeRecordsInOrder) {
    testsupport::TempDir dir;
    std::vector<TLapDtSample> samples(3);
    for (int i = 0; i < 3; ++i) {
        samples[i].ElapsedSec = i * 0.1L;
        // Distinct times and satellite counts per sample make any change of order show.
        samples[i].SatCount = 10 + i;
    }
    const auto path = (dir / "three.dtb").string();
    ASSERT_TRUE(WriteDtbFile(path, samples));
    const std::string bytes = testsupport::ReadFile(path);
    // The file must be exactly three records long, with nothing before or between them.
    ASSERT_EQ(bytes.size(), 3u * DtbRecordSize);
    for (int i = 0; i < 3; ++i) {
        const auto* rec = reinterpret_cast<const std::uint8_t*>(bytes.data()) + i * DtbRecordSize;
        const TLapDtSample s = DecodeSample(rec);
        EXPECT_EQ(s.ElapsedSec, samples[i].ElapsedSec);
        EXPECT_EQ(s.SatCount, samples[i].SatCount);
    }
    // A file in a missing folder cannot be written.
    EXPECT_FALSE(WriteDtbFile((dir / "missing" / "x.dtb").string(), samples));
    // A full device reports the failure.
    if (std::filesystem::exists("/dev/full")) {
        // Opening /dev/full succeeds but writing to it fails, so this checks that write errors are
        // reported as well as open errors.
        EXPECT_FALSE(WriteDtbFile("/dev/full", samples));
    }
}
