#pragma once

#include <QSettings>

// The user's preferences of the program (output choices, the gap display, the camera video's
// choices), shared by its editions and kept in Qt's standard place for the user's settings: never
// in an edition's settings file. Every reader and writer of a preference opens them here, so that
// they all land in one file whatever the application's names are.
QSettings UserPreferences();

// The folder the last video was written to: the save dialogs start there.
inline constexpr const char* OutputFolderSetting = "Files/OutputFolder";
