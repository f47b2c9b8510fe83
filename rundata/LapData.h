#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The run data model: one recorded lap and the values computed from it.
//
// Measured and computed values are `long double` (the x87 80-bit extended format with GCC on
// x86-64). Angles are degrees, speeds km/h, times seconds. Headings use the convention of the
// heading derivation: travel due north is 180, east 270, south 0, west 90.

// One sample. A .dtb file is a headerless sequence of 128-byte records, little-endian; the byte
// offset of each field in the record is given beside it. Each extended value takes 10 bytes and is
// followed by 6 bytes that are not interpreted (2 after Distance). The reader decodes the extended
// fields from their bits (DtbFormat.h), so the layout does not depend on the host's long double.
struct TLapDtSample {
    std::array<std::uint8_t, 8> Reserved{};  //   0: not interpreted
    double ElapsedDays = 0;                  //   8: IEEE double, fraction of a day
    long double ElapsedSec = 0;              //  16: extended
    long double Lat = 0;                     //  32: extended
    long double Lon = 0;                     //  48: extended
    long double Alt = 0;                     //  64: extended, not used
    long double Speed = 0;                   //  80: extended
    long double Heading = 0;                 //  96: extended
    long double Distance = 0;                // 112: extended, not used
    std::int32_t SatCount = 0;               // 124: signed 32-bit
};

inline constexpr int DtbRecordSize = 128;

namespace DtbOffset {
inline constexpr int ElapsedDays = 8;
inline constexpr int ElapsedSec = 16;
inline constexpr int Lat = 32;
inline constexpr int Lon = 48;
inline constexpr int Alt = 64;
inline constexpr int Speed = 80;
inline constexpr int Heading = 96;
inline constexpr int Distance = 112;
inline constexpr int SatCount = 124;
}  // namespace DtbOffset

// Result of the motion analysis for one sample (kestr2aviHD2 only).
struct TLapDtMotion {
    long double TrackHeading = 0;  // heading derived from positions
    long double HeadingDiff = 0;   // recorded minus derived heading, folded into -180..180
};

inline constexpr long double SpeedMinStart = 9999.9L;

// One run: the samples of one .dtb file and the values computed when it was read.
struct TLapDtRec {
    std::int32_t Count = 0;
    std::vector<TLapDtSample> Samples;
    double Duration = 0;  // days: ElapsedDays of the last sample
    long double MaxSpeed = 0;
    long double MinSpeed = SpeedMinStart;
    std::uint8_t TurnFlag = 0;         // kestr2aviHD2: drawn with the arrow marker
    std::vector<TLapDtMotion> Motion;  // kestr2aviHD2: one record per sample
    // True when no sample's time is earlier than its predecessor's (checked once when read): the
    // state search may then bisect instead of scanning.
    bool TimesNonDecreasing = false;
    // Caption of the slot label: the file name without folder and last extension.
    std::string Name;
    // The calendar moment of the run's time 0, in UTC milliseconds since 1970, where the logger
    // kept calendar time (a session lap: its starting crossing); none for a .dtb run.
    std::optional<std::int64_t> StartUtcMs;
    // A run cut from a camera's own GPS: the recording's first file and the camera time (seconds
    // into that recording) of the run's time 0.
    std::string CameraRecording;
    std::optional<double> CameraStart;
    // A session (or a camera's GPS) taken whole because it has no lap: not a lap itself, so it is
    // never the fastest lap, the gaps' best reference or a part of the theoretical best. False for
    // a .dtb run and for every lap cut from a session.
    bool WholeSession = false;
};

// The state of one run at a time.
struct TLapDtState {
    long double Lat = 0;
    long double Lon = 0;
    long double Speed = 0;
    long double Heading = 0;
};

struct TPathPoint {
    long double Lat = 0;
    long double Lon = 0;
};

// One course-map polyline; Count always equals Points.size().
struct TPathRec {
    std::int32_t Count = 0;
    std::vector<TPathPoint> Points;
};

// One display slot; LapIndex always equals the slot's own number.
struct TViewSlot {
    bool Active = false;
    std::int32_t LapIndex = 0;
};

struct TRgb {
    std::uint8_t R = 0, G = 0, B = 0;
    friend constexpr bool operator==(TRgb, TRgb) = default;
};

inline constexpr int MaxSlotsLimit = 6;

// Colour of each slot: red, blue, teal, olive, black, grey. The four-slot editions use the first
// four.
inline constexpr std::array<TRgb, MaxSlotsLimit> SlotColors{{
    {255, 0, 0},
    {0, 0, 255},
    {0, 128, 128},
    {128, 128, 0},
    {0, 0, 0},
    {128, 128, 128},
}};
