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

// The settings file's two places: beside the program, and the user's configuration folder for a
// program folder that takes no files (installed where only the system may write).
struct TSettingsPlaces {
    QString Beside;
    QString User;
    // Where the file is kept: beside the program where that folder takes files, else the user's.
    QString Current() const;
    // Where it is read: the file beside the program when there is one, else the user's.
    QString ToRead() const;
};

// Writes `index` where the file is kept, or into the user's folder (made when missing) when the
// program's folder refuses it. False and the reasons only when neither place takes it.
bool SaveSettings(const TSettingsPlaces& places, int index, QString& error);
