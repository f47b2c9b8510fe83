#pragma once

#include "app/CommandLine.h"
#include "editions/Edition.h"

// --export OUT.mp4 --onto CAMERA: the runs laid over the camera video without a window. Exit
// status 3 when the camera file cannot be used (or the sync misses it), 4 when the output cannot
// be written.
int RunCompositeExport(const TCommandLine& cl, const TEdition& edition);
