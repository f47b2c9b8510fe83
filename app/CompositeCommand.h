#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "editions/Edition.h"
#include "rundata/Model.h"

// --export OUT.mp4 --onto CAMERA: the runs laid over the camera video without a window. Exit
// status 3 when the camera file cannot be used (or the sync misses it), 4 when the output cannot
// be written.
int RunCompositeExport(const TCommandLine& cl, const TEdition& edition);

// What every camera export does first: the output checked against the inputs, the runs and the
// course loaded, the analysis files written. ExitDone, or the exit status with its message said.
int LoadCompositeInputs(TModel& model, const TCommandLine& cl);

// The share done as a percentage rewritten in place on the terminal (with --progress).
std::function<void(double share)> TerminalProgress(bool shown);

// The end of a camera export made: its warnings, then the file, its pictures, its sound and the
// chapters read when there were several.
void PrintWritten(const std::string& output, const std::vector<std::string>& warnings,
                  std::int64_t pictures, bool hasAudio, bool audioCopied,
                  const std::vector<std::string>& chapters = {});
