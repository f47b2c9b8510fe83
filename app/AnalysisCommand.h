#pragma once

#include <QCommandLineParser>
#include <string>

#include "app/CommandLine.h"
#include "rundata/Model.h"

// The command line of the lap analysis: sector lines, the gaps' reference, minisectors, the report
// and the plots' picture.

// --sectors, --split, --report, --plot, --plot-size, --delta-ref and --minisectors; --report or
// --plot without --export or --frame makes the mode TMode::Analysis. False with a message on bad
// usage.
bool ParseAnalysisOptions(const QCommandLineParser& parser, TCommandLine& cl, std::string& error);

// Once the runs are loaded: the sector lines of --split or --sectors (else those the session files
// gave), the gaps' reference and the minisectors.
void ApplyAnalysisOptions(TModel& model, const TCommandLine& cl);

// Writes the --report and --plot files the command line asks for; on failure returns the exit
// status with a message naming the file.
int WriteAnalysisFiles(const TModel& model, const TCommandLine& cl, std::string& error);

// --report / --plot alone: loads the runs, writes the files and ends.
int RunAnalysis(const TCommandLine& cl, const TEdition& edition);
