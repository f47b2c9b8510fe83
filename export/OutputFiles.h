#pragma once

#include <string>

// Output files of the writers: written under a temporary name beside the output and put in its
// place only when complete, so that a failure leaves an earlier file of that name as it was.

// 0 when a new file may take the place of `path`: nothing is there, or a regular file that this
// process may write. Otherwise the errno value that says why not (a folder, a read-only file...).
int ReplaceableError(const std::string& path);

// Creates a new, empty file beside `path` to write it under until it is complete ("path.part",
// or "path.part2"... when that name is taken). Returns its name, or empty with errno set.
std::string CreateTemporaryBeside(const std::string& path);
