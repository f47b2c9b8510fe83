#pragma once

#include <string>
#include <utility>
#include <vector>

// The output rule every writer follows: a file is written under a temporary name beside its
// output and put in the output's place only when complete, so that a failure, a stop or a crash
// leaves an earlier file of that name as it was and never a cut-short file under the final name.

// 0 when a new file may take the place of `path`: nothing is there, or a regular file that this
// process may write. Otherwise the errno value that says why not (a folder, a FIFO, a read-only
// file...).
int ReplaceableError(const std::string& path);
// Empty when a new file may take the place of `path`, else "Could not replace PATH: " and why.
std::string ReplaceRefusal(const std::string& path);

// Creates a new, empty file beside `path` to write it under until it is complete: the output's
// name (shortened where needed to stay within the folder's name length) with a random suffix
// ending in ".part", created exclusively, so that no other writer and no stale leftover ever
// shares it. Returns its name, or empty with errno set. The process keeps it in its list of
// temporary files until PutInPlace or RemoveTemporary.
std::string CreateTemporaryBeside(const std::string& path);

// Removes a temporary file of CreateTemporaryBeside (a failed or stopped write).
void RemoveTemporary(const std::string& temporary);

// Renames each temporary file (first) over its output (second), then removes the `obsolete`
// files, as one step: under a lock of the folder that other exports of this program take too,
// and never cut in two by a stop signal. A temporary that could not be put in place is removed,
// like the ones after it. False with the reason when anything failed (errno: a rename's).
bool PutInPlace(const std::vector<std::pair<std::string, std::string>>& files,
                const std::vector<std::string>& obsolete, std::string& error);
bool PutInPlace(const std::string& temporary, const std::string& path, std::string& error);

// Whether `output` is one of `inputs` (the same file through any path or hard link). Returns that
// input, or empty when none is.
std::string InputNamedBy(const std::string& output, const std::vector<std::string>& inputs);

// From now on SIGINT, SIGTERM and SIGHUP (the terminal closed) stop the process cleanly: the
// temporary files it is writing are removed and it exits with 130, 143 or 129. Call before any
// thread is started.
void StopOnSignals();
