#pragma once

#include <QByteArray>
#include <QImage>
#include <string>

#include "app/CommandLine.h"
#include "rundata/Model.h"

// Exit statuses of the program.
enum TExitStatus { ExitDone = 0, ExitUsage = 2, ExitInput = 3, ExitOutput = 4 };

// Empty when `path` names a regular file that a run may be read from; else "<path>: no such
// file", or "<path>: not a regular file" for a FIFO, a folder or a device.
std::string NotARunFile(const std::string& path);

// Loads the runs of the command line into the slots in order, as the load button would, then the
// course map, the zoom and the deceleration switch. On failure returns the exit status and a
// message naming the file and the reason.
TExitStatus LoadInputs(TModel& model, const TCommandLine& cl, std::string& error);

// Reads every run of the command line, any number of them, into `runs` in order (as LoadInputs
// would fill the slots, each session's chosen laps in turn), the first session file's sector lines
// into `fileLines`, and checks the course map. On failure returns the exit status and a message.
TExitStatus LoadAllRuns(TModel& model, const TCommandLine& cl, std::vector<TLapDtRec>& runs,
                        std::vector<TGate>& fileLines, std::string& error);

// --frame: writes the frame the window's view would show, as the picture its extension names.
int RunFrameSnapshot(const TCommandLine& cl, const TEdition& edition);

// Writes the picture in the format of the path's extension (png, jpg, bmp, webp), under a
// temporary name beside it, put in place only once every write succeeded. False with a message
// naming the file and the reason; an earlier file of that name then stays as it was.
bool WriteImageFile(const QImage& image, const std::string& path, std::string& error);

// Writes `bytes` as the file `path` by the same rule: refused when `path` may not be replaced,
// written under a temporary name beside it and put in place only when complete. False with a
// message naming the file and the system's reason (a full disk among them).
bool WriteFileInPlace(const std::string& path, const QByteArray& bytes, std::string& error);

// Whether `output` is one of the command line's inputs (runs, sessions, course map, camera files,
// and the later chapters of a camera recording among them), through any path or hard link: then
// says so on the error output and returns true.
bool RefuseInputAsOutput(const std::string& output, const TCommandLine& cl);

// The same for `output` (none when empty) and the --report and --plot files, and whether two of
// them are one file: then says so on the error output and returns true.
bool RefuseOutputs(const std::string& output, const TCommandLine& cl);

// --export: writes the video without a window, through the same export run as the window.
int RunHeadlessExport(const TCommandLine& cl, const TEdition& edition);

// --write-dtb: writes the chosen laps of each session file as .dtb files into the folder.
int RunWriteDtb(const TCommandLine& cl, const TEdition& edition);

// --list-compressors: prints the compressor list, one item a line.
int RunListCompressors(const TEdition& edition);
