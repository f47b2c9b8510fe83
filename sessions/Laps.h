#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "editions/Edition.h"
#include "rundata/LapData.h"
#include "sessions/Session.h"

// Cutting a session into laps at a start/finish gate, and turning a lap into a run.

// Where the gate came from, in the order of precedence: what the file gives (its lap numbers or
// its start line), then a gate the user set, then the start line of the run in slot 0.
enum class TGateSource { None, FileLapNumbers, FileGate, User, Slot0 };

struct TLap {
    int Number = 0;         // the file's lap number where it numbers each lap once, else 1, 2, ...
    long double Start = 0;  // UTC seconds of the crossing that starts it
    long double End = 0;    // of the crossing that ends it
    std::size_t First = 0;  // session samples strictly inside (Start, End): [First, Last)
    std::size_t Last = 0;
    double MaxSpeed = 0;  // km/h, over the lap's samples including its ends on the gate
    long double Seconds() const { return End - Start; }
};

struct TLapSplit {
    TGateSource Source = TGateSource::None;
    TGate Gate;                          // the gate used (Source != None)
    std::vector<long double> Crossings;  // UTC seconds, in order
    std::vector<TLap> Laps;              // between consecutive crossings
    int Best = -1;                       // index into Laps of the fastest lap, -1 without laps
    bool InSessionOrder = false;   // the file's lap numbers repeat: laps numbered 1, 2, ... instead
    bool FallbackIgnored = false;  // the user's gate was given, but the file's own laps were used
    // By lap numbers: laps timed by the lap times the file gives, and lap changes where the path
    // does not cross the file's start line (cut at the first sample of the new lap).
    std::size_t TimedByFile = 0;
    std::size_t Uncrossed = 0;
    // Stretches between consecutive crossings across a jump of the clock (MaxStepInLap): no laps.
    std::size_t ClockJumps = 0;
    // Without laps at a gate: where the track came nearest to it (metres), heading that way there.
    double NearestMetres = NoValue;
    double NearestHeading = NoValue;
};

// A stretch between two crossings with a step of more than this (seconds) between two of its
// samples is no lap: the clock jumped (a GPX file can jump by years), or the recording paused for
// longer than any lap. The laps on either side keep their times.
inline constexpr long double MaxStepInLap = 3600;

// Crossings of `gate` in its direction, interpolated between the samples on either side.
std::vector<long double> GateCrossings(const std::vector<TSessionSample>& samples, TGate gate);

// The laps of the session: by the file's lap numbers or start line where it has them, else at
// `fallback` (the user's gate or slot 0's start line, as `fallbackSource` says), else none.
TLapSplit SplitLaps(const TSession& session, const TGate* fallback = nullptr,
                    TGateSource fallbackSource = TGateSource::User);

// The start line of a run: across its first sample's heading, through its first sample, 30 m.
// False for a run without samples.
bool StartLineOfRun(const TLapDtRec& run, TGate& gate);

// The gate across `run` at its sample nearest to (lat, lon), across that sample's heading, 30 m
// wide: where the user clicks the run's trace. False for a run without usable positions.
bool GateAtNearestSample(const TLapDtRec& run, double lat, double lon, TGate& gate);

// Satellite count given to samples whose file does not say.
inline constexpr int AssumedSatellites = 8;

// The lap's samples as a .dtb holds them: first and last exactly on the gate at the crossing
// times, times from 0 at the start, distance along the lap, heading in the run convention (north
// 180, east 270).
std::vector<TLapDtSample> LapSamples(const TSession& session, const TLap& lap);
// The whole session as one run's samples, from its first sample.
std::vector<TLapDtSample> WholeSessionSamples(const TSession& session);

// "1:32.456".
std::string FormatLapTime(long double seconds);

// The load report of one session file: laps found, the best lap and its time, sample rate, and
// what was repaired.
std::string SessionReport(const std::string& fileName, const TSession& session,
                          const TLapSplit& split);
