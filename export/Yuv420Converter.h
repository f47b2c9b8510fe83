#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct AVFrame;
struct SwsContext;

// BGRA frames into planar 4:2:0 YUV of the same size (BT.601, limited or full range), giving
// exactly the bytes of the library's scaler set up as the writer sets it up (bicubic, one
// thread), in a fraction of its time. The scaler takes its general path for this conversion:
// luma and the half-width chroma rows as 15-bit intermediates, then a vertical bicubic filter
// of the chroma rows, in the processor's fixed-point arithmetic for all rows but the last. The
// same steps here, in one pass over each row.
//
// Only worth using once it has been seen to agree with the scaler on this machine:
// `MatchesScaler` converts a frame of noise both ways and compares every byte.
class TYuv420Converter {
  public:
    enum class TSimd { Best, None };

    // A converter for frames of `width` x `height` (both even, at least 4), or nullptr.
    static std::unique_ptr<TYuv420Converter> Create(int width, int height, bool fullRange,
                                                    TSimd simd = TSimd::Best);

    // `bgra` rows of `stride` bytes into `out`'s three planes (allocated, of this size).
    void Convert(const uint8_t* bgra, std::ptrdiff_t stride, AVFrame* out);

    // Whether `scaler` (BGRA to yuv420p of this size) writes the same bytes as this converter.
    // false when it cannot tell (no memory, a scaler error).
    bool MatchesScaler(SwsContext* scaler);

  private:
    TYuv420Converter(int width, int height, bool fullRange, bool simd);

    void ConvertRows(const uint8_t* bgra, std::ptrdiff_t stride, uint8_t* luma,
                     std::ptrdiff_t lumaStride);
    void FilterChroma(uint8_t* target, std::ptrdiff_t targetStride, const int16_t* plane);

    int width_;
    int height_;
    bool fullRange_;
    bool simd_;
    // The vertical chroma filter: for each chroma row its first source row, and `taps_`
    // coefficients (in 1/4096).
    int taps_ = 0;
    std::vector<int> firstRow_;
    std::vector<int16_t> coefficients_;
    // The 15-bit chroma of every source row, half width.
    std::vector<int16_t> u_;
    std::vector<int16_t> v_;
};
