#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rundata/Gate.h"

// A session recorded by another logger (a phone app, a GPS receiver, a VBOX): timed samples of a
// whole outing, the start/finish gate or lap numbers the file carries, and what the reader had to
// repair. Readers of each format fill it (SessionReaders.h); lap splitting cuts it (Laps.h).

inline constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

struct TSessionSample {
    long double Time = 0;     // UTC, seconds since 1970-01-01
    double Lat = 0;           // degrees, north positive
    double Lon = 0;           // degrees, east positive
    double Speed = NoValue;   // km/h; NaN where the file has none (derived when the session closes)
    double Course = NoValue;  // compass degrees of travel; NaN where none (derived likewise)
    double Alt = NoValue;     // metres; NaN where unknown
    int Sats = -1;            // satellites used; -1 where the file does not say
    int Lap = -1;             // the file's lap number; -1 where it has none (before the first line)
    double CameraTime = NoValue;  // seconds into the camera's recording, for a camera's own GPS
};

enum class TSessionFormat {
    Unknown,
    Gpx,
    Nmea,
    RaceChrono,
    Vbox,
    Fit,
    TrackAddict,
    RaceRender,
    Gpmf
};

std::string_view FormatName(TSessionFormat format);

// What a reader dropped or mended, for the load report.
struct TSessionRepairs {
    std::size_t DuplicateTimesSpread = 0;  // samples that shared a time, spread to the next one
    std::size_t BadSentencesDropped = 0;   // NMEA: wrong or missing checksum, garbled fields
    std::size_t TrailingTextDropped = 0;   // NMEA: of those, valid sentences followed by other text
    std::size_t VoidFixesDropped = 0;      // no fix, or a fix flagged invalid
    std::size_t DuplicateRowsDropped = 0;  // exact copies of the row before
    std::size_t BadRowsDropped = 0;        // rows or points without a usable time or position
    std::size_t UntimedPointsDropped = 0;  // GPX: points with a position but without a time
    std::size_t OutOfOrderDropped = 0;     // samples earlier than the one before
    std::size_t BeyondLimitDropped = 0;    // samples past the most one session may hold
    std::size_t DamagedTelemetryLost = 0;  // a camera's: points its damaged payloads would hold
    std::size_t JumpsDropped = 0;          // single samples far off their neighbours and back
    std::string Truncation;                // where a damaged file stopped being read, if it did
    bool BadChecksum = false;  // the file's own check fails (FIT CRC): read all the same
};

struct TSession {
    TSessionFormat Format = TSessionFormat::Unknown;
    std::vector<TSessionSample> Samples;  // times strictly increasing once the session is closed
    std::optional<TGate> FileGate;        // a start/finish line the file gives
    std::vector<TGate> FileSplits;        // sector lines the file gives, in its order
    bool HasLapNumbers = false;           // the file numbers its laps
    // Lap times the logger wrote itself, by the file's lap number (TrackAddict's "# Lap n:").
    struct TLapTime {
        int Lap = 0;
        long double Seconds = 0;
    };
    std::vector<TLapTime> FileLapTimes;
    TSessionRepairs Repairs;
    double SampleRateHz = 0;  // from the median step between distinct fixes
    // A camera's own GPS: the recording's first file (which names the recording) and the files
    // read, for the report.
    std::string Recording;
    std::vector<std::string> Chapters;
};

// Far beyond a day's recording at 25 Hz; samples past it are dropped and counted.
inline constexpr std::size_t MaxSessionSamples = 4'000'000;
