#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rundata/LapData.h"
#include "sessions/Session.h"

// The sync of runs with a camera video found without typing it: exact for runs cut from the
// camera's own GPS; for another logger's runs, the two GPS clocks and then the speed curves.
// The sync is the camera time (seconds into the video) at which the runs' time 0 happens.

// A speed curve: times (seconds, increasing) and speeds (km/h).
struct TSpeedCurve {
    std::vector<double> Time;
    std::vector<double> Speed;
};

struct TSpeedMatch {
    bool Found = false;
    double Offset = 0;       // camera time of the run's time 0
    double Correlation = 0;  // normalised, at the best offset
};

// Searches within +-`reach` seconds of `estimate` for the offset at which the run's speeds (run
// time) best match the camera's (camera time), by the normalised cross-correlation over their
// overlap, refined below one step by a parabola through the best three.
inline constexpr double SpeedMatchReach = 5.0;
inline constexpr double SpeedMatchStep = 0.02;  // seconds between the offsets tried
inline constexpr double GoodCorrelation = 0.9;
TSpeedMatch MatchSpeeds(const TSpeedCurve& camera, const TSpeedCurve& run, double estimate,
                        double reach = SpeedMatchReach);

// The camera time at a UTC moment, from the camera GPS samples' pairs of times (straight on
// beyond the first and last).
std::optional<double> CameraTimeAtUtc(const TSession& camera, long double utc);

struct TAutoSync {
    bool Ok = false;
    double Offset = 0;
    std::string How;      // "camera GPS", "clocks", "clocks + speed match 0.98"
    std::string Warning;  // a poor speed match that fell back on the clocks
    std::string Error;    // why no sync could be found
};

// The sync of `run` (the run in slot 0) with the camera file `clip`.
TAutoSync FindSync(const TLapDtRec& run, const std::string& clip);

// The line every composite prints: "sync: <offset> s (<how>)".
std::string SyncLine(double offset, const std::string& how);
