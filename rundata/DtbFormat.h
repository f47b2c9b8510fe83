#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rundata/LapData.h"

// The byte format of a .dtb record, independent of the host's byte order and of its long double.

inline constexpr int ExtendedSize = 10;  // bytes of an x87 80-bit extended value

// The value of a little-endian x87 extended field, built from its sign, 15-bit exponent (bias
// 16383) and 64-bit significand with an explicit integer bit. An exponent field of 0 scales by
// 2^(1-16383) whatever the integer bit says (denormals and pseudo-denormals, as the x87 reads
// them); all-ones with a zero fraction is an infinity. Encodings the x87 refuses as operands
// (unnormals, pseudo-infinities, pseudo-NaNs) and NaNs decode to a quiet NaN of the same sign.
long double DecodeExtended(const std::uint8_t* bytes);

// The same value computed by scaling the significand, without assuming anything about the host's
// long double; DecodeExtended uses it wherever the host format is not the x87 one.
long double DecodeExtendedByScaling(const std::uint8_t* bytes);

// Writes the canonical x87 encoding of `value` (NaN as the quiet NaN with its sign).
void EncodeExtended(long double value, std::uint8_t* bytes);

// One 128-byte record to a sample and back. Encoding writes zeros into the bytes that are not
// interpreted (after each extended value).
TLapDtSample DecodeSample(const std::uint8_t* record);
// The same into an existing sample (the reader decodes straight into its sample array).
void DecodeSample(const std::uint8_t* record, TLapDtSample& sample);
void EncodeSample(const TLapDtSample& sample, std::uint8_t* record);

// Writes the samples as a .dtb file; false when the file cannot be written completely.
bool WriteDtbFile(const std::string& path, const std::vector<TLapDtSample>& samples);
