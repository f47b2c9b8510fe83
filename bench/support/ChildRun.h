#pragma once

#include <string>
#include <vector>

// A program run as a process of its own, measured alone: its wall time, its CPU time (user and
// system, from wait4: the children's rusage of this one process) and its peak memory.
struct TChildRun {
    int Status = -1;  // exit status, -1 when it did not exit normally
    double WallSeconds = 0;
    double CpuSeconds = 0;
    double PeakMegabytes = 0;
};

// Runs args[0] (searched in PATH) with the arguments, no shell, its output thrown away.
TChildRun RunChild(const std::vector<std::string>& args);

// The program built beside the benchmarks: build/bin/kestr2aviHD2.
std::string ProgramPath();
