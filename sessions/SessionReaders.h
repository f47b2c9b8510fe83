#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sessions/Session.h"

// Reading another logger's file into a session. Each reader takes the file's bytes; what it cannot
// use it drops and counts, and it fails only when nothing usable is left, with a message that
// names the line (or record) where it could tell. The file reader puts the file's name in front.

struct TSessionRead {
    bool Ok = false;
    std::string Message;  // on failure: why, naming the file and the line where it can
    TSession Session;
};

// The format of a file from its first bytes (the file name's extension plays no part).
TSessionFormat DetectSessionFormat(std::string_view head);

// A GPX file of more than `minPartBytes` a processor is read in parts on several threads (0:
// never).
inline constexpr std::size_t GpxPartBytes = std::size_t{1} << 20;
TSessionRead ReadGpx(std::string_view bytes, std::size_t minPartBytes = GpxPartBytes);
TSessionRead ReadNmea(std::string_view bytes);
TSessionRead ReadRaceChrono(std::string_view bytes);
TSessionRead ReadVbox(std::string_view bytes);
TSessionRead ReadFit(std::string_view bytes);
// TrackAddict's CSV and RaceRender's generic CSV: the session says which it was.
TSessionRead ReadTrackAddict(std::string_view bytes);

// Detects the format and reads with its reader.
TSessionRead ReadSession(std::string_view bytes);

// Larger files are refused with a message before they are read (a day at 25 Hz of the most
// verbose format is a small fraction of this).
inline constexpr std::int64_t MaxSessionFileBytes = std::int64_t{1} << 30;

// True when the file at `path` begins like a session file of a known format.
bool IsSessionFile(const std::string& path);

// Reads the session file at `path`; failures name the file.
TSessionRead ReadSessionFile(const std::string& path);

// Called by each reader on its collected samples: drops samples without a usable time or
// position and those earlier than the one before, spreads samples that share a time evenly over
// the step to the next time, derives speed and course where the file has none, and measures the
// sample rate. False (with a message) when no sample is left.
bool CloseSession(TSession& session, std::string& message);

// Why a table of rows gave no sample: none were there, or all were dropped (the first at a line).
std::string NoDataRowsMessage(std::size_t dropped, std::size_t firstBadLine);
