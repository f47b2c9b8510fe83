#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "sessions/Session.h"

// The GPS inside a camera's telemetry payloads (GPMF: big-endian key-length-value records, one
// payload about a second long). Bytes in, samples out: the container around the payloads is read
// elsewhere. Every length is checked against the bytes that hold it, so a damaged payload yields
// what could be read before the damage and nothing beyond it.

struct TGpmfSample {
    double Lat = 0, Lon = 0;    // degrees
    double Alt = NoValue;       // metres
    double Speed2D = NoValue;   // m/s over ground
    long double Utc = NoValue;  // seconds since 1970 where the sample carries its own time (GPS9)
    int Fix = -1;               // 0 none, 2 2-D, 3 3-D; -1 where the payload does not say
    double Dop = NoValue;       // dilution of precision
};

struct TGpmfGps {
    bool HasGps = false;               // a GPS stream (GPS5 or GPS9) is there, fixed or not
    bool PerSampleTime = false;        // GPS9: each sample has its own UTC
    long double FirstUtc = NoValue;    // GPS5: GPSU, the UTC of the payload's first sample
    std::vector<TGpmfSample> Samples;  // in the payload's order
    bool Damaged = false;  // a length runs past the bytes that hold it: what follows is lost
};

// The GPS samples of one payload: GPS9 where the payload has it, else GPS5.
TGpmfGps ParseGpmfGps(std::string_view payload);

// A degraded precision draws as a weak fix does.
inline constexpr double MaxGoodDop = 5.0;
inline constexpr int WeakFixSatellites = 3;

// Appends the payload's samples to a camera session: the sample i of n lies at the camera time
// `start + i * duration / n` (its place in the payload, spread over the payload's own duration);
// its time is, for now, the GPS clock's: its own UTC (GPS9) or GPSU plus the same step (GPS5).
// Samples without a fix, or without a UTC time, are dropped and counted. Returns the UTC of
// camera time 0 by this payload's GPS clock (its first sample kept), NaN without one.
long double AppendGpmfSamples(const TGpmfGps& gps, double start, double duration,
                              TSession& session);

// Puts a camera's samples on the video's clock: each one's time becomes the recording's UTC at
// camera time 0 plus its camera time, so that a run cut from them runs with the pictures. The GPS
// clock gives that UTC only, as the median of the payloads' (AppendGpmfSamples' results): a
// camera's GPS clock can jump between payloads (seconds, between payloads one second apart), and
// the median is the clock most payloads agree on, whatever a few stale or jumped ones say.
void TimeGpmfByVideo(const std::vector<long double>& payloadClocks, TSession& session);
