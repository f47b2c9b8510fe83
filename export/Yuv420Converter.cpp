/*
 * Converts rows of 4-byte BGRA pixels into an AVFrame of 8-bit YUV 4:2:0, limited or full range,
 * with integer arithmetic meant to give the same bytes as libswscale's bicubic scaler, which
 * MatchesScaler checks on a noise frame. Create checks the size and builds one vertical chroma
 * filter. Convert first turns every source row into luma bytes and 15-bit chroma for each
 * horizontal pixel pair, kept in u_ and v_, then filters those rows 2:1 into the frame's chroma
 * planes. Each row step has a plain version and an AVX2 version with the same arithmetic; row
 * tails and the last chroma row always take the plain code.
 */
#include "Yuv420Converter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "export/FfmpegPtr.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// BT.601 from RGB in 1/32768, limited range, rounded as the scaler rounds its default matrix.
constexpr int Coefficient(double weight, double range) {
    // Weight times the range's span over 255, in 1/32768, rounded half up: RY = 0.299 × 219 / 255
    // × 32768 + 0.5 = 8414.9, so 8414. The negative chroma weights are negated after rounding
    // their magnitude.
    return static_cast<int>(weight * range / 255 * 32768 + 0.5);
}
constexpr int RY = Coefficient(0.299, 219);
constexpr int GY = Coefficient(0.587, 219);
constexpr int BY = Coefficient(0.114, 219);
constexpr int RU = -Coefficient(0.169, 224);
constexpr int GU = -Coefficient(0.331, 224);
constexpr int BU = Coefficient(0.500, 224);
constexpr int RV = Coefficient(0.500, 224);
constexpr int GV = -Coefficient(0.419, 224);
constexpr int BV = -Coefficient(0.081, 224);

// Luma of one pixel and chroma of a pair of pixels (channel sums), 14 bits, offsets and
// rounding included.
constexpr int LumaRounding = (16 << 15) + (1 << 8);     // >> 9
// LumaRounding >> 9 is 1024.5, so black gives 1024, widened to 2048, byte (2048 + 64) >> 7 = 16;
// white sums 8414 + 16519 + 3208 = 28141 times 255, giving 15040, widened 30080, byte 235.
// ChromaRounding >> 10 is 8192.5, the zero-chroma level, which widens to 16384 = 128 << 7.
constexpr int ChromaRounding = (256 << 15) + (1 << 9);  // >> 10

// The 15-bit intermediates, and their stretch to full range: (min(v, Limit) * Factor - Offset)
// >> Shift.
inline int Widen(int value14) { return std::min(value14 * 2, 32767); }
struct TStretch {
    int Limit, Factor, Offset, Shift;
};
constexpr TStretch LumaStretch{30189, 19077, 39057361, 14};
constexpr TStretch ChromaStretch{30775, 4663, 9289992, 12};
// With the luma constants, white's 30080 becomes (30080 × 19077 − 39057361) >> 14 = 32640, byte
// 255, and black's 2048 becomes 0, byte 0.
inline int Stretch(int v15, const TStretch& s) {
    return (std::min(v15, s.Limit) * s.Factor - s.Offset) >> s.Shift;
}

// The most taps of the vertical filter a converter takes (a 2:1 bicubic reduction has at most ten).
constexpr int MaxTaps = 64;

inline uint8_t ClipByte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Divides rounding halves away from zero, where C++ division alone truncates toward zero; b is
// expected positive. Used on taps that may be negative.
int64_t RoundedDiv(int64_t a, int64_t b) { return (a >= 0 ? a + (b >> 1) : a - (b >> 1)) / b; }

// The scaler's bicubic (B = 0, C = 0.6) filter for `dstSize` rows from `srcSize`, both
// placed as the scaler places 4:2:0 chroma, its taps reduced, paired, kept inside the picture
// and normalised to 4096 the way the scaler does it. false when the filter degenerates.
bool BicubicFilter(int srcSize, int dstSize, int& taps, std::vector<int>& first,
                   std::vector<int16_t>& coefficients) {
    // Source rows per destination row in 16.16 fixed point, rounded: 480 rows to 240 gives 131072,
    // that is 2.0.
    const int64_t step = ((static_cast<int64_t>(srcSize) << 16) + (dstSize >> 1)) / dstSize;
    if (step <= 1 << 16) return false;  // only a reduction is built here
    int ratioLog = 0;
    // ratioLog is floor(log2(srcSize / dstSize)), 1 for 2:1, which makes the filter's unit `one`
    // 2^53; larger reductions get a smaller unit.
    for (int r = srcSize / dstSize; r > 1; r >>= 1) ++ratioLog;
    const int64_t one = int64_t{1} << (54 - std::min(ratioLog, 8));
    constexpr int sizeFactor = 4;
    // Taps before trimming: 1 + ceil(4 × srcSize / dstSize), so 9 for 480 to 240, then kept
    // between 1 and srcSize − 2.
    int size = 1 + (sizeFactor * srcSize + dstSize - 1) / dstSize;
    size = std::max(std::min(size, srcSize - 2), 1);

    // Both sides' sample positions, in 1/256 of a luma row: chroma of the source rows at the
    // rows, that of the destination between two.
    constexpr int64_t srcPos = 128;
    constexpr int64_t dstPos = 128;
    const int64_t B = 0;
    // B and C are in 1/2^24; with B = 0 its terms drop out of the polynomial below.
    const int64_t C = static_cast<int64_t>(0.6 * (1 << 24));
    std::vector<int64_t> filter(static_cast<std::size_t>(dstSize) * size);
    // first gets three spare entries here; the resize at the end drops them.
    first.assign(static_cast<std::size_t>(dstSize) + 3, 0);
    // center is the destination row's centre in 1/2^17 of a source row: for 2:1 it starts at
    // 65536, half a row, between source rows 0 and 1, and moves 2 × step, two source rows, per
    // output row.
    int64_t center = ((dstPos * step) >> 7) - ((srcPos * 0x10000) >> 7);
    for (int i = 0; i < dstSize; ++i) {
        // First source row of the window, size − 2 rows before the centre: (65536 − 7 × 65536) /
        // 131072 = −3, above the picture until folded below.
        int xx = static_cast<int>((center - (size - 2) * (int64_t{1} << 16)) / (1 << 17));
        first[i] = xx;
        for (int j = 0; j < size; ++j, ++xx) {
            // d is the tap's distance in 1/2^30 of a source row, then rescaled to destination
            // rows, so 2^30 is one destination row: the inner cubic applies under one row, the
            // outer under two, and the tap is zero beyond.
            int64_t d = std::llabs(static_cast<int64_t>(xx) * (1 << 17) - center) << 13;
            d = d * dstSize / srcSize;
            int64_t coeff = 0;
            if (d < int64_t{1} << 31) {
                const int64_t dd = (d * d) >> 30;
                const int64_t ddd = (dd * d) >> 30;
                if (d < int64_t{1} << 30)
                    coeff = (12 * (1 << 24) - 9 * B - 6 * C) * ddd +
                            (-18 * (1 << 24) + 12 * B + 6 * C) * dd +
                            (6 * (1 << 24) - 2 * B) * (1 << 30);
                else
                    coeff = (-B - 6 * C) * ddd + (6 * B + 30 * C) * dd + (-12 * B - 48 * C) * d +
                            (8 * B + 24 * C) * (1 << 30);
            }
            // Brings the coefficient from 2^54 to the unit `one`: a division by 2 when one is
            // 2^53.
            coeff /= (int64_t{1} << 54) / one;
            filter[static_cast<std::size_t>(i) * size + j] = coeff;
        }
        center += 2 * step;
    }

    // Near-zero taps dropped at both ends.
    const double cutOffLimit = 0.002 * static_cast<double>(one);
    int minSize = 0;
    // Leading taps are dropped while their running absolute sum stays within 0.2% of one, and only
    // while the window still starts before the next row's, so first keeps increasing. Trailing
    // near-zero taps only shorten the kept width, never below one; minSize is the widest row kept.
    for (int i = dstSize - 1; i >= 0; --i) {
        int64_t* row = &filter[static_cast<std::size_t>(i) * size];
        int64_t cutOff = 0;
        for (int j = 0; j < size; ++j) {
            cutOff += std::llabs(row[0]);
            if (static_cast<double>(cutOff) > cutOffLimit) break;
            if (i < dstSize - 1 && first[i] >= first[i + 1]) break;
            std::memmove(row, row + 1, sizeof(int64_t) * (size - 1));
            row[size - 1] = 0;
            ++first[i];
        }
        int kept = size;
        cutOff = 0;
        for (int j = size - 1; j > 0; --j) {
            cutOff += std::llabs(row[j]);
            if (static_cast<double>(cutOff) > cutOffLimit) break;
            --kept;
        }
        minSize = std::max(minSize, kept);
    }
    if (minSize < 1) return false;
    // Taps in pairs, as the processor's vertical filter takes them; one tap stays one.
    taps = minSize == 1 ? 1 : (minSize + 1) & ~1;

    // Rounding up to an even count (9 becomes 10) can make taps exceed size by one; that extra tap
    // stays zero.
    std::vector<int64_t> kept(static_cast<std::size_t>(dstSize) * taps, 0);
    for (int i = 0; i < dstSize; ++i)
        for (int j = 0; j < std::min(taps, size); ++j)
            kept[static_cast<std::size_t>(i) * taps + j] =
                filter[static_cast<std::size_t>(i) * size + j];

    // Taps outside the picture folded onto its first and last rows.
    for (int i = 0; i < dstSize; ++i) {
        int64_t* row = &kept[static_cast<std::size_t>(i) * taps];
        // Window starting above row 0: tap j moves to row max(j + first, 0), so with first = −3
        // taps 0 to 3 all add onto row 0 and tap 4 lands on row 1.
        if (first[i] < 0) {
            for (int j = 1; j < taps; ++j) {
                const int left = std::max(j + first[i], 0);
                row[left] += row[j];
                row[j] = 0;
            }
            first[i] = 0;
        }
        // Window running past the last row: taps beyond it are summed into acc, the rest slide
        // right by the overhang, and acc joins the tap on the last row, so the row's total weight
        // is kept.
        if (first[i] + taps > srcSize) {
            const int shift = first[i] + std::min(taps - srcSize, 0);
            int64_t acc = 0;
            for (int j = taps - 1; j >= 0; --j) {
                if (first[i] + j >= srcSize) {
                    acc += row[j];
                    row[j] = 0;
                }
            }
            for (int j = taps - 1; j >= 0; --j) row[j] = j < shift ? 0 : row[j - shift];
            first[i] -= shift;
            row[srcSize - 1 - first[i]] += acc;
        }
        // A window longer than the picture cannot be placed, and the filter is refused.
        if (first[i] < 0 || first[i] + taps > srcSize) return false;
    }

    // Normalised to 4096, each tap's rounding error carried into the next.
    constexpr int64_t unit = 1 << 12;
    coefficients.assign(static_cast<std::size_t>(dstSize) * taps, 0);
    for (int i = 0; i < dstSize; ++i) {
        const int64_t* row = &kept[static_cast<std::size_t>(i) * taps];
        int64_t sum = 0;
        for (int j = 0; j < taps; ++j) sum += row[j];
        // sum becomes the row's total in 1/4096, so dividing each tap by it gives coefficients
        // adding up close to 4096; a zero total is made 1 to avoid dividing by zero.
        sum = (sum + unit / 2) / unit;
        if (sum == 0) sum = 1;
        int64_t error = 0;
        for (int j = 0; j < taps; ++j) {
            const int64_t v = row[j] + error;
            const int64_t value = RoundedDiv(v, sum);
            coefficients[static_cast<std::size_t>(i) * taps + j] = static_cast<int16_t>(value);
            // What rounding lost is carried into the next tap, so the row's total is not eroded
            // tap by tap.
            error = v - value * sum;
        }
    }
    first.resize(static_cast<std::size_t>(dstSize));
    return true;
}

// One row: luma bytes, and the 15-bit chroma of each pair of pixels.
void ConvertRowPlain(const uint8_t* bgra, int width, bool fullRange, uint8_t* luma, int16_t* u,
                     int16_t* v) {
    // B, G and R sit at byte offsets 0, 1 and 2 and alpha is ignored. Chroma uses each horizontal
    // pair's channel sums, twice one pixel's scale, hence >> 10 instead of >> 9; an odd last pixel
    // would get no chroma.
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = bgra + 4 * x;
        int y = Widen((RY * p[2] + GY * p[1] + BY * p[0] + LumaRounding) >> 9);
        if (fullRange) y = static_cast<int16_t>(Stretch(y, LumaStretch));
        luma[x] = ClipByte((y + 64) >> 7);
    }
    for (int x = 0; x < width / 2; ++x) {
        const uint8_t* p = bgra + 8 * x;
        const int b = p[0] + p[4];
        const int g = p[1] + p[5];
        const int r = p[2] + p[6];
        int cu = Widen((RU * r + GU * g + BU * b + ChromaRounding) >> 10);
        int cv = Widen((RV * r + GV * g + BV * b + ChromaRounding) >> 10);
        if (fullRange) {
            cu = Stretch(cu, ChromaStretch);
            cv = Stretch(cv, ChromaStretch);
        }
        // Kept unfiltered, one value per pair per source row; FilterChroma does the vertical
        // halving.
        u[x] = static_cast<int16_t>(cu);
        v[x] = static_cast<int16_t>(cv);
    }
}

// One chroma row from `taps` source rows: the processor's arithmetic (each product's upper
// 16 bits, summed in 16 bits) or, on the last row, the exact sum.
void FilterRowPlain(const int16_t* const* rows, const int16_t* coefficients, int taps, int width,
                    bool exact, uint8_t* target) {
    // base is the rounding the 16-bit sums start from. With 16384 (zero chroma) and coefficients
    // totalling 4096, 16384 × 4096 >> 16 = 1024 = 128 << 3, hence the final >> 3; the int16_t cast
    // wraps the sum as 16-bit additions would.
    const int base = (64 + 8 * (taps - 1)) >> 4;
    for (int x = 0; x < width; ++x) {
        if (exact) {
            // 16384 × 4096 = 2^26 = 128 << 19, so adding half of 1 << 19 and shifting by 19 rounds
            // to the byte: 128 for grey when the coefficients total 4096.
            int sum = 1 << 18;
            for (int j = 0; j < taps; ++j) sum += rows[j][x] * coefficients[j];
            target[x] = ClipByte(sum >> 19);
        } else {
            int sum = base;
            for (int j = 0; j < taps; ++j) sum += (rows[j][x] * coefficients[j]) >> 16;
            target[x] = ClipByte(static_cast<int16_t>(sum) >> 3);
        }
    }
}

#if defined(__x86_64__)

// Eight pixels' luma (32 bits each, in order) from their channels as words, two pixels per
// 128-bit half: (B, G, R, A) x 2 in `low` for pixels 0-1 | 4-5, in `high` for 2-3 | 6-7.
__attribute__((target("avx2"))) inline __m256i Dots(__m256i low, __m256i high, __m256i weights) {
    // madd_epi16 gives B·wB + G·wG and R·wR + A·0 as two 32-bit values per pixel; hadd_epi32 adds
    // each pair and, within each 128-bit half, puts low's pixels before high's, so the result runs
    // 0-3 | 4-7.
    return _mm256_hadd_epi32(_mm256_madd_epi16(low, weights), _mm256_madd_epi16(high, weights));
}

// Pairs of neighbouring pixels' sums from two groups of eight pixels' dots: pairs 0-7 in order.
__attribute__((target("avx2"))) inline __m256i PairSums(__m256i first, __m256i second) {
    // hadd leaves pairs 0, 1, 4, 5 in the low half and 2, 3, 6, 7 in the high half; the
    // permutation restores the order. Adding two pixels' dots equals weighting their channel sums,
    // as the plain code does.
    return _mm256_permutevar8x32_epi32(_mm256_hadd_epi32(first, second),
                                       _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
}

__attribute__((target("avx2"))) inline __m256i Widen(__m256i value14) {
    return _mm256_min_epi32(_mm256_slli_epi32(value14, 1), _mm256_set1_epi32(32767));
}

// 15-bit intermediates from eight dot products, as Widen and Stretch make them one at a time.
__attribute__((target("avx2"))) __m256i Intermediates(__m256i dots, int rounding, int shift,
                                                      const TStretch* stretch) {
    // _mm256_sra_epi32 takes its count from a register, hence _mm_cvtsi32_si128; mullo keeps the
    // low 32 bits, as the scalar int product does.
    __m256i v = Widen(_mm256_sra_epi32(_mm256_add_epi32(dots, _mm256_set1_epi32(rounding)),
                                       _mm_cvtsi32_si128(shift)));
    if (stretch) {
        v = _mm256_min_epi32(v, _mm256_set1_epi32(stretch->Limit));
        v = _mm256_sra_epi32(
            _mm256_sub_epi32(_mm256_mullo_epi32(v, _mm256_set1_epi32(stretch->Factor)),
                             _mm256_set1_epi32(stretch->Offset)),
            _mm_cvtsi32_si128(stretch->Shift));
    }
    return v;
}

// Two groups of eight 32-bit values into sixteen 16-bit ones, in order.
__attribute__((target("avx2"))) inline __m256i PackWords(__m256i a, __m256i b) {
    // packs_epi32 interleaves per 128-bit half (a0-3, b0-3 | a4-7, b4-7), saturating to int16;
    // 0xD8 reorders the 64-bit quarters into a0-7, b0-7.
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
}

__attribute__((target("avx2"))) void ConvertRowAvx2(const uint8_t* bgra, int width, bool fullRange,
                                                    uint8_t* luma, int16_t* u, int16_t* v) {
    // Weights in B, G, R, A order, the byte order of each pixel, so that madd pairs them with the
    // right channels; alpha gets 0.
    const __m256i yWeights =
        _mm256_setr_epi16(BY, GY, RY, 0, BY, GY, RY, 0, BY, GY, RY, 0, BY, GY, RY, 0);
    const __m256i uWeights =
        _mm256_setr_epi16(BU, GU, RU, 0, BU, GU, RU, 0, BU, GU, RU, 0, BU, GU, RU, 0);
    const __m256i vWeights =
        _mm256_setr_epi16(BV, GV, RV, 0, BV, GV, RV, 0, BV, GV, RV, 0, BV, GV, RV, 0);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i rounding = _mm256_set1_epi16(64);
    const TStretch* lumaStretch = fullRange ? &LumaStretch : nullptr;
    const TStretch* chromaStretch = fullRange ? &ChromaStretch : nullptr;
    int x = 0;
    // Sixteen pixels, 64 bytes, per pass; unpacking against zero widens bytes to words, the lows
    // holding pixels 0-1 | 4-5 of each load and the highs 2-3 | 6-7, as Dots expects.
    for (; x + 16 <= width; x += 16) {
        const __m256i p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bgra + 4 * x));
        const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bgra + 4 * x + 32));
        const __m256i p0lo = _mm256_unpacklo_epi8(p0, zero);
        const __m256i p0hi = _mm256_unpackhi_epi8(p0, zero);
        const __m256i p1lo = _mm256_unpacklo_epi8(p1, zero);
        const __m256i p1hi = _mm256_unpackhi_epi8(p1, zero);

        const __m256i y =
            PackWords(Intermediates(Dots(p0lo, p0hi, yWeights), LumaRounding, 9, lumaStretch),
                      Intermediates(Dots(p1lo, p1hi, yWeights), LumaRounding, 9, lumaStretch));
        // The saturating add then arithmetic shift gives (y + 64) >> 7 with any overflow still
        // ending at 255; packus clamps to 0-255 like ClipByte, and the permute gathers the sixteen
        // bytes into the low half.
        const __m256i bytes = _mm256_srai_epi16(_mm256_adds_epi16(y, rounding), 7);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(bytes, bytes), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(luma + x), _mm256_castsi256_si128(packed));

        const __m256i cu =
            Intermediates(PairSums(Dots(p0lo, p0hi, uWeights), Dots(p1lo, p1hi, uWeights)),
                          ChromaRounding, 10, chromaStretch);
        const __m256i cv =
            Intermediates(PairSums(Dots(p0lo, p0hi, vWeights), Dots(p1lo, p1hi, vWeights)),
                          ChromaRounding, 10, chromaStretch);
        const __m256i uv = PackWords(cu, cv);  // u 0-7, v 0-7
        // x is a multiple of 16, so x / 2 is this block's first pair; fewer than 16 remaining
        // pixels go through the plain code.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u + x / 2), _mm256_castsi256_si128(uv));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x / 2), _mm256_extracti128_si256(uv, 1));
    }
    if (x < width)
        ConvertRowPlain(bgra + 4 * x, width - x, fullRange, luma + x, u + x / 2, v + x / 2);
}

__attribute__((target("avx2"))) void FilterRowAvx2(const int16_t* const* rows,
                                                   const int16_t* coefficients, int taps, int width,
                                                   uint8_t* target) {
    const __m256i base = _mm256_set1_epi16(static_cast<int16_t>((64 + 8 * (taps - 1)) >> 4));
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        __m256i a = base;
        __m256i b = base;
        for (int j = 0; j < taps; ++j) {
            const __m256i c = _mm256_set1_epi16(coefficients[j]);
            // mulhi_epi16 keeps each product's upper 16 bits and add_epi16 wraps, the arithmetic
            // FilterRowPlain imitates when not exact; a and b cover 32 outputs per pass.
            a = _mm256_add_epi16(
                a, _mm256_mulhi_epi16(
                       c, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[j] + x))));
            b = _mm256_add_epi16(
                b, _mm256_mulhi_epi16(
                       c, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[j] + x + 16))));
        }
        const __m256i bytes = _mm256_packus_epi16(_mm256_srai_epi16(a, 3), _mm256_srai_epi16(b, 3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + x),
                            _mm256_permute4x64_epi64(bytes, 0xD8));
    }
    if (x < width) {
        // The tail's row pointers advanced to x; Create keeps taps within MaxTaps, the size of
        // rest.
        const int16_t* rest[MaxTaps];
        for (int j = 0; j < taps; ++j) rest[j] = rows[j] + x;
        FilterRowPlain(rest, coefficients, taps, width - x, false, target + x);
    }
}

// Checked at run time, so one build runs on processors with and without AVX2.
bool HasAvx2() { return __builtin_cpu_supports("avx2"); }
#else
bool HasAvx2() { return false; }
#endif

// A frame of noise from a fixed seed: every value of every channel, in every neighbourhood.
void FillNoise(uint8_t* pixels, std::size_t size) {
    // A xorshift generator from a fixed seed, so each trial sees the same frame; each byte takes
    // bits 24 to 31 of the state.
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (std::size_t i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        pixels[i] = static_cast<uint8_t>(state >> 24);
    }
}

}  // namespace

std::unique_ptr<TYuv420Converter> TYuv420Converter::Create(int width, int height, bool fullRange,
                                                           TSimd simd) {
    // Odd sizes and sizes outside 4 to 16384 are refused with nullptr; even sizes give whole
    // chroma pairs and rows.
    if (width < 4 || height < 4 || width % 2 != 0 || height % 2 != 0 || width > 16384 ||
        height > 16384)
        return nullptr;
    std::unique_ptr<TYuv420Converter> c(
        new TYuv420Converter(width, height, fullRange, simd == TSimd::Best && HasAvx2()));
    // One vertical filter for height to height / 2 serves both chroma planes; fewer than 2 taps,
    // or more than MaxTaps (the size of FilterChroma's row array), refuses the converter.
    if (!BicubicFilter(height, height / 2, c->taps_, c->firstRow_, c->coefficients_) ||
        c->taps_ < 2 || c->taps_ > MaxTaps)
        return nullptr;
    return c;
}

TYuv420Converter::TYuv420Converter(int width, int height, bool fullRange, bool simd)
    : width_(width), height_(height), fullRange_(fullRange), simd_(simd) {
    // u_ and v_ hold every source row's unfiltered chroma, half width by full height, until
    // FilterChroma reads them.
    const std::size_t plane = static_cast<std::size_t>(width / 2) * height;
    u_.resize(plane);
    v_.resize(plane);
}

void TYuv420Converter::ConvertRows(const uint8_t* bgra, std::ptrdiff_t stride, uint8_t* luma,
                                   std::ptrdiff_t lumaStride) {
    const int half = width_ / 2;
    // stride is in bytes and may exceed width × 4; each source row's chroma goes to its own row of
    // u_ and v_.
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = bgra + y * stride;
        uint8_t* target = luma + y * lumaStride;
        int16_t* u = u_.data() + static_cast<std::size_t>(y) * half;
        int16_t* v = v_.data() + static_cast<std::size_t>(y) * half;
#if defined(__x86_64__)
        if (simd_) {
            ConvertRowAvx2(row, width_, fullRange_, target, u, v);
            continue;
        }
#endif
        ConvertRowPlain(row, width_, fullRange_, target, u, v);
    }
}

void TYuv420Converter::FilterChroma(uint8_t* target, std::ptrdiff_t targetStride,
                                    const int16_t* plane) {
    const int half = width_ / 2;
    const int rowsOut = height_ / 2;
    const int16_t* rows[MaxTaps];
    // Output row cy reads taps_ consecutive rows from firstRow_[cy], which BicubicFilter keeps
    // inside the picture.
    for (int cy = 0; cy < rowsOut; ++cy) {
        for (int j = 0; j < taps_; ++j)
            rows[j] = plane + static_cast<std::size_t>(firstRow_[cy] + j) * half;
        const int16_t* coefficients = &coefficients_[static_cast<std::size_t>(cy) * taps_];
        uint8_t* out = target + cy * targetStride;
        // The scaler filters its last chroma row with its exact arithmetic.
        const bool last = cy == rowsOut - 1;
#if defined(__x86_64__)
        // The last row always takes the plain exact path, even with AVX2 on.
        if (simd_ && !last) {
            FilterRowAvx2(rows, coefficients, taps_, half, out);
            continue;
        }
#endif
        FilterRowPlain(rows, coefficients, taps_, half, last, out);
    }
}

// All luma and intermediate chroma first, then each chroma plane filtered; out must be a YUV 4:2:0
// frame of the converter's size with buffers allocated. u_ and v_ are shared by the two passes, so
// calls on one converter must not overlap.
void TYuv420Converter::Convert(const uint8_t* bgra, std::ptrdiff_t stride, AVFrame* out) {
    ConvertRows(bgra, stride, out->data[0], out->linesize[0]);
    FilterChroma(out->data[1], out->linesize[1], u_.data());
    FilterChroma(out->data[2], out->linesize[2], v_.data());
}

// Runs the scaler and Convert on the same noise and compares each plane row by row over its
// visible width, ignoring padding; false on any differing byte, failed allocation, or a scaler
// returning other than height rows. The scaler is fed one packed plane of width × 4 bytes per row.
bool TYuv420Converter::MatchesScaler(SwsContext* scaler) {
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(width_) * 4;
    std::vector<uint8_t> noise(static_cast<std::size_t>(stride) * height_);
    FillNoise(noise.data(), noise.size());
    ff::FramePtr ours(av_frame_alloc());
    ff::FramePtr theirs(av_frame_alloc());
    if (!ours || !theirs) return false;
    for (AVFrame* f : {ours.get(), theirs.get()}) {
        f->format = AV_PIX_FMT_YUV420P;
        f->width = width_;
        f->height = height_;
        if (av_frame_get_buffer(f, 0) < 0) return false;
    }
    const uint8_t* source[4] = {noise.data(), nullptr, nullptr, nullptr};
    const int sourceStride[4] = {static_cast<int>(stride), 0, 0, 0};
    if (sws_scale(scaler, source, sourceStride, 0, height_, theirs->data, theirs->linesize) !=
        height_)
        return false;
    Convert(noise.data(), stride, ours.get());
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? height_ : height_ / 2;
        const int bytes = plane == 0 ? width_ : width_ / 2;
        for (int y = 0; y < rows; ++y) {
            if (std::memcmp(
                    ours->data[plane] + static_cast<std::ptrdiff_t>(y) * ours->linesize[plane],
                    theirs->data[plane] + static_cast<std::ptrdiff_t>(y) * theirs->linesize[plane],
                    static_cast<std::size_t>(bytes)) != 0)
                return false;
        }
    }
    return true;
}
