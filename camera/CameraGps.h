#pragma once

#include <string>
#include <vector>

#include "sessions/SessionReaders.h"

// The GPS a camera records inside its video files (a telemetry data track with the codec tag
// "gpmd", handler "GoPro MET"), read over libavformat, and the chapters a long recording is split
// into, read as one recording.

// The chapters of the recording that starts at `path`: the file itself, then its later chapters
// beside it (GX01nnnn.MP4, GX02nnnn.MP4, ...; GH.. and GL.. alike; GOPRnnnn.MP4 then
// GP01nnnn.MP4, ...). A name outside these patterns is a recording of its own. False, with a
// message naming it, when a chapter between two present ones is missing.
bool FindChapters(const std::string& path, std::vector<std::string>& chapters, std::string& error);

// Seconds of video in a camera file (the camera time of its end), or a message.
bool CameraFileSeconds(const std::string& path, double& seconds, std::string& error);

// True when the file begins like an MP4/MOV (an ISO media box first).
bool IsCameraFile(const std::string& path);

// Every file read for the recording or run at `path`, which no output may replace: a camera
// file's chapters (up to a missing one, which the read itself reports), any other file alone.
std::vector<std::string> RecordingFiles(const std::string& path);

// The GPS of the recording that starts at `path` (its chapters one after the other) as a session:
// UTC sample times, each sample's camera time (seconds from the start of `path`'s video), and the
// chapters read. Fails with a message when the video holds no GPS or its GPS never got a fix.
TSessionRead ReadCameraSession(const std::string& path);

// A camera file's GPS, or another logger's session file.
bool IsSessionOrCameraFile(const std::string& path);
TSessionRead ReadSessionOrCameraFile(const std::string& path);
