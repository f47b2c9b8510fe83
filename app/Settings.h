#pragma once

#include <QString>

// The settings file: one line holding the compressor list position chosen when the window was last
// closed, as a decimal integer followed by CR LF.

// The saved position: 0 when the file is missing, unreadable, empty, or its first line is not a
// 32-bit decimal integer. Only the first line counts. A file that is there but cannot be read (a
// folder is no file) also sets `error` to the system's reason.
int ReadSavedCodecIndex(const QString& path, QString* error = nullptr);

// The list entry to select for a saved position in a list of `count` entries.
int RestoredIndex(int saved, int count);

// Replaces the file with the single line `index`. Returns false and the system's reason on failure;
// an existing file is then left as it was.
bool WriteSettingsFile(const QString& path, int index, QString& error);
