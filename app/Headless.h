#pragma once

#include <string>

#include "app/CommandLine.h"
#include "rundata/Model.h"

// Exit statuses of the program.
enum TExitStatus { ExitDone = 0, ExitUsage = 2, ExitInput = 3, ExitOutput = 4 };

// Loads the runs of the command line into the slots in order, as the load button would, then the
// course map, the zoom and the deceleration switch. On failure returns the exit status and a
// message naming the file and the reason.
TExitStatus LoadInputs(TModel& model, const TCommandLine& cl, std::string& error);

// --frame: writes the frame the window's view would show as a PNG.
int RunFrameSnapshot(const TCommandLine& cl, const TEdition& edition);

// --export: writes the video without a window, through the same export run as the window.
int RunHeadlessExport(const TCommandLine& cl, const TEdition& edition);

// --write-dtb: writes the chosen laps of each session file as .dtb files into the folder.
int RunWriteDtb(const TCommandLine& cl, const TEdition& edition);

// --list-compressors: prints the compressor list, one item a line.
int RunListCompressors(const TEdition& edition);
