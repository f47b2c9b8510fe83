#pragma once

#include <QString>
#include <optional>
#include <string>

// The languages of the window. The program's own texts are written in Japanese; English comes
// from its translation, and Qt's own dialogs follow with Qt's translations.
enum class TLanguage { Japanese, English };

// The language of a system locale's name ("ja_JP", "en_US", "C"): Japanese for Japanese and for
// the C/POSIX locale (so a bare system starts as the program always has), English otherwise.
TLanguage LanguageForLocale(const QString& localeName);
// "ja" or "en", as --lang takes them.
std::optional<TLanguage> LanguageByName(const std::string& name);
// The choice of "表示" → "言語 / Language", kept in the user's preferences.
std::optional<TLanguage> SavedLanguage();
void SaveLanguage(TLanguage language);
// The window's language: the command line's for this run, else the saved choice, else the locale.
TLanguage WindowLanguage(std::optional<TLanguage> commandLine, const QString& localeName);
// Installs the program's and Qt's translations of `language` into the application, in place of
// any installed before. False when the program's own could not be loaded.
bool InstallTranslations(TLanguage language);
// The language installed last (Japanese before any).
TLanguage InstalledLanguage();
