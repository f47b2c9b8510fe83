#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/GpmfWriter.h"

// Camera clips with GPS made here: a small video (with sound if asked) made by ffmpeg, remuxed by
// libavformat with a telemetry data track ("gpmd") of GPMF payloads written by tools/GpmfWriter.h,
// one payload a second as a camera writes them, optionally split into chapters.
namespace gpsclip {

struct TGpsClipRecipe {
    double Seconds = 4;  // of the whole recording
    std::string Rate = "60";
    double GpsRate = 18.17;  // samples a second (spread evenly within each payload)
    gpmfwriter::TKind Kind = gpmfwriter::TKind::Gps5;
    bool Telemetry = true;      // false: a plain video
    bool Gps = true;            // false: payloads without a GPS stream
    double ChapterSeconds = 0;  // > 0: chapters of this length (the last one shorter)
    bool Numbered = false;      // the pictures show their numbers (from 0 at the recording's start)
    std::string Audio;          // the sound's codec ("aac"); "" for none
    // The GPS clock of the payloads from camera time ClockJumpAt on runs ClockJump seconds ahead
    // of the fixes' own times (a camera's GPSU jumped 2.47 s between payloads a second apart).
    double ClockJumpAt = -1;
    double ClockJump = 0;
    double DamagedAt = -1;  // the payload starting at this camera time is damaged (GpmfWriter.h)
    // The fix at a camera time (seconds from the recording's start).
    std::function<gpmfwriter::TFix(double cameraTime)> FixAt;
};

// The names of the chapter files: `first` (e.g. GX010123.MP4), then GX020123.MP4, ...
std::vector<std::filesystem::path> ChapterPaths(const std::filesystem::path& first, int count);

// Writes the recording starting at `first`; returns the files written. Fails the test on error.
std::vector<std::filesystem::path> MakeGpsClip(const std::filesystem::path& first,
                                               const TGpsClipRecipe& recipe);

// A plain recording (no telemetry) of `seconds` at 30 pictures a second in chapters of
// `chapterSeconds`, starting at `first`; returns the files written.
std::vector<std::filesystem::path> MakePlainChapters(const std::filesystem::path& first,
                                                     double seconds, double chapterSeconds);

// A car driving east at a varying speed, with a 3D fix: the fix at a camera time.
gpmfwriter::TFix DrivingEast(double cameraTime);

// Five seconds at 30 fps of a car driving east at a varying speed, its GPS fixed from camera
// time 2 on (the camera's first fixes come late): a run cut from it starts at camera time 2.
std::filesystem::path MakeDrivingClip(const std::filesystem::path& first);

}  // namespace gpsclip
