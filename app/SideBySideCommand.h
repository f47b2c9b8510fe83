#pragma once

#include "app/CommandLine.h"
#include "editions/Edition.h"

// --export OUT.mp4 with two or more --onto: the runs' camera videos side by side, the overlay of
// all runs over them. Exit status as for a single --onto.
int RunSideBySideExport(const TCommandLine& cl, const TEdition& edition);
