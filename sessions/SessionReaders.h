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

// How many first bytes recognise a format (the file name's extension plays no part).
inline constexpr std::size_t SessionHeadBytes = std::size_t{1} << 20;

// The format of a file from its first bytes.
TSessionFormat DetectSessionFormat(std::string_view head);

// Refusing a file of no format the program reads: what it reads.
inline constexpr const char* NotReadMessage =
    "not a GPX, NMEA, RaceChrono CSV, VBOX, FIT, TrackAddict CSV, RaceRender CSV, GoPro video "
    "or .dtb file (the kinds the program reads)";

// A file without a byte.
inline constexpr const char* EmptyFileMessage = "the file is empty";

// "; it looks like a FIT activity file" where the first bytes are those of a known kind of file
// the program does not read (FIT, Excel, KMZ, KML, TCX, a video, a picture); "; the file is
// empty" for no bytes at all; empty otherwise.
std::string LooksLike(std::string_view head);
// The same for the file at `path`.
std::string LooksLikeFile(const std::string& path);

// How a GPX file was read in pieces of whole track points: pieces read by the tree parser, and
// pieces streamed through expat because they hold more than plain points; both 0 where the file
// was read whole by one expat parser.
struct TGpxParts {
    std::size_t Tree = 0;
    std::size_t Streamed = 0;
};

// A GPX file of `minPartBytes` or more is read in pieces of about that size on several threads
// (0: never); the same session as one expat parser over the whole file gives.
inline constexpr std::size_t GpxPartBytes = std::size_t{1} << 20;
TSessionRead ReadGpx(std::string_view bytes, std::size_t minPartBytes = GpxPartBytes,
                     TGpxParts* report = nullptr);
TSessionRead ReadNmea(std::string_view bytes);
TSessionRead ReadRaceChrono(std::string_view bytes);
TSessionRead ReadVbox(std::string_view bytes);
TSessionRead ReadFit(std::string_view bytes);
// True when the first bytes are those of a FIT file's header, damaged: read as FIT, to say so.
bool IsBrokenFitHeader(std::string_view head);
// TrackAddict's CSV and RaceRender's generic CSV: the session says which it was.
TSessionRead ReadTrackAddict(std::string_view bytes);

// Detects the format and reads with its reader.
TSessionRead ReadSession(std::string_view bytes);

// Larger files are refused with a message before they are read (a day at 25 Hz of the most
// verbose format is a small fraction of this).
inline constexpr std::int64_t MaxSessionFileBytes = std::int64_t{1} << 30;

// Why a file could not be read when memory ran out on the way.
inline constexpr const char* NoMemoryMessage = "not enough memory to read it";

// True when the file at `path` begins like a session file of a known format.
bool IsSessionFile(const std::string& path);

// Reads the session file at `path`; failures name the file.
TSessionRead ReadSessionFile(const std::string& path);

// Called by each reader on its collected samples: drops samples without a usable time or
// position and those earlier than the one before, spreads samples that share a time evenly over
// the step to the next time, drops single samples that jump far off and back, derives speed and
// course where the file has none, and measures the rate of distinct fixes. False (with a
// message) when no sample is left, or when the times cannot time a run (fewer than two distinct
// times, or more than half of the samples repeating the time before them).
bool CloseSession(TSession& session, std::string& message);

// Why a table of rows gave no sample: none were there, or all were dropped (the first at a line).
std::string NoDataRowsMessage(std::size_t dropped, std::size_t firstBadLine);
