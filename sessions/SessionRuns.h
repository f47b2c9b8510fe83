#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editions/Edition.h"
#include "rundata/LapData.h"
#include "rundata/Model.h"
#include "rundata/RunLoader.h"
#include "sessions/Laps.h"
#include "sessions/SessionReaders.h"

// From a session file to runs in the slots: the gate by its precedence, the laps the user chose,
// each lap made a run as the .dtb reader makes one. Shared by the command line and the window.

// Which laps of a session: the fastest, all of them, or those with the given numbers.
struct TLapChoice {
    enum class TKind { Best, All, Numbers };
    TKind Kind = TKind::Best;
    std::vector<int> Numbers;  // TKind::Numbers, in the order given
};

// "best", "all" or "N[,N...]"; false with a message for anything else.
bool ParseLapChoice(std::string_view text, TLapChoice& choice, std::string& error);

// "LAT,LON,BEARING[,WIDTH]": a gate across the track at that point, BEARING the direction of
// travel in compass degrees, WIDTH in metres (30 when left out).
bool ParseGateArgument(std::string_view text, TGate& gate, std::string& error);

// A session file read and cut into laps.
struct TSessionLaps {
    std::string Path;
    std::string Stem;  // the file name without folder and last extension
    TSession Session;
    TLapSplit Split;
    std::string Report;  // the load report line
};

// How a session file is read: ReadSessionFile, or a reader that also takes other kinds of file.
using TSessionFileReader = TSessionRead (*)(const std::string& path);

// Reads the file and splits it: at the file's own laps or gate, else at `userGate`, else at the
// start line of `slot0` (the run in slot 0), else not at all. False with a message naming the
// file when it cannot be read.
bool ReadSessionLaps(const std::string& path, const TGate* userGate, const TLapDtRec* slot0,
                     TSessionLaps& out, std::string& error,
                     TSessionFileReader reader = &ReadSessionFile);

// The laps the choice picks, as indices into Split.Laps; {-1} (the whole session) when the
// session has no lap. False with a message when a numbered lap is not in the file.
bool ChooseLaps(const TSessionLaps& laps, const TLapChoice& choice, std::vector<int>& chosen,
                std::string& error);

// The samples of lap `index` (-1: the whole session).
std::vector<TLapDtSample> ChosenLapSamples(const TSessionLaps& laps, int index);

// The slot label of lap `index`: "<file> L<n>", or "<file>" for the whole session.
std::string LapRunName(const TSessionLaps& laps, int index);

// The .dtb file name of lap `index`: "<file>-L<n>.dtb", or "<file>.dtb" for the whole session.
std::string LapFileName(const TSessionLaps& laps, int index);

// The UTC moment (ms since 1970) of lap `index`'s time 0: its starting crossing, or the first
// sample for the whole session. None when the file's clock has no calendar date (a time of day
// alone, or seconds from the recording's start, reads as a moment before the first GPS week).
std::optional<std::int64_t> LapStartUtcMs(const TSessionLaps& laps, int index);

// The camera time of lap `index`'s time 0 where the session is a camera's own GPS.
std::optional<double> LapCameraStart(const TSessionLaps& laps, int index);

// The run of lap `index`, as the .dtb reader would make it from that lap's file, with the UTC
// moment of its start where the file knows it (and its camera time for a camera's own GPS).
TLoadResult MakeLapRun(const TSessionLaps& laps, int index, const TEdition& edition,
                       TLapDtRec& run);

// The file's sector lines become the model's sector lines where the model has none yet.
void TakeFileSectorLines(TModel& model, const TSession& session);

enum class TSessionLoadStatus {
    Added,       // every chosen lap is in a slot
    Unreadable,  // the file could not be read: nothing added
    NoSuchLap,   // a lap number the choice names is not in the file: nothing added
    SlotsFull,   // the slots filled up before the last chosen lap: those that fit were added
};

struct TSessionLoad {
    TSessionLoadStatus Status = TSessionLoadStatus::Unreadable;
    std::string Message;  // what went wrong, naming the file
    std::string Report;   // the load report line, once the file was read
    int Added = 0;        // runs added
};

// Reads the session file and adds the chosen laps to the free slots in order, as the load button
// adds runs; the gate falls back on `userGate`, then on the start line of slot 0's run.
TSessionLoad LoadSessionRuns(TModel& model, const std::string& path, const TLapChoice& choice,
                             const TGate* userGate, TSessionFileReader reader = &ReadSessionFile);
