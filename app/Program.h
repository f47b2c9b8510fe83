#pragma once

#include "editions/Edition.h"

// Program start shared by the three editions: the command line, the headless modes and the window.
int RunProgram(int argc, char** argv, const TEdition& edition);
