#pragma once

#include <QCommandLineParser>
#include <string>

#include "analysis/Sectors.h"
#include "app/CommandLine.h"
#include "app/Language.h"
#include "rundata/Model.h"

// The command line of the lap analysis: sector lines, the gaps' reference, minisectors, the report
// and the plots' picture.

// --sectors, --split, --report, --plot, --plot-size, --delta-ref and --minisectors; --report or
// --plot without --export or --frame makes the mode TMode::Analysis. False with a message on bad
// usage.
bool ParseAnalysisOptions(const QCommandLineParser& parser, TCommandLine& cl, std::string& error);

// The sector lines of --split or --sectors (cut along `first`, the first run), else `given` (the
// session files').
std::vector<TGate> AnalysisSectorLines(const TCommandLine& cl, const TLapDtRec* first,
                                       const std::vector<TGate>& given);

// Once the runs are loaded: the sector lines of --split or --sectors (else those the session files
// gave), the gaps' reference and the minisectors.
void ApplyAnalysisOptions(TModel& model, const TCommandLine& cl);

// A note for each --split line that none of `runs` crosses.
std::vector<std::string> UncrossedSplits(const TAnalysedRuns& runs, const TCommandLine& cl);

// The plots' language: --lang's, else the locale's as the window takes it (LanguageForLocale).
TLanguage PlotLanguage(const TCommandLine& cl, const QString& localeName);

// Writes the --report and --plot files the command line asks for, of `runs` cut at
// `sectorLines` with speeds in `units`, after a note on stderr for each --split line that no run
// crosses; on failure returns the exit status with a message naming the file.
int WriteAnalysisFiles(const TAnalysedRuns& runs, const std::vector<TGate>& sectorLines,
                       TUnits units, const TCommandLine& cl, std::string& error);
// The same of the model's runs, sector lines and unit.
int WriteAnalysisFiles(const TModel& model, const TCommandLine& cl, std::string& error);

// --report / --plot alone: loads every run (any number of them), writes the files and ends.
int RunAnalysis(const TCommandLine& cl, const TEdition& edition);
