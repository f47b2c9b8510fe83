/*
 * Chooses and installs the language of the user interface. WindowLanguage takes the command line's
 * choice first, then the value saved under one preferences key, then the locale name.
 * InstallTranslations swaps two translators that it keeps in function statics: Qt's own, and the
 * program's from the resource folder. It also records the requested language in a file-scope
 * variable, which InstalledLanguage reports. Only the codes "ja" and "en" are written and read, so
 * Code and LanguageByName must stay in step.
 */
#include "app/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "app/UserPreferences.h"

namespace {
// Key in the user preferences. SaveLanguage writes "ja" or "en" under it, and SavedLanguage reads
// it back.
const char* const LanguageSetting = "View/Language";

// Set by every InstallTranslations call, even one whose loading fails, so it reports the language
// asked for last.
TLanguage installed = TLanguage::Japanese;

// Every language other than English maps to "ja". A new enum value would need its own code here
// and in LanguageByName.
const char* Code(TLanguage language) { return language == TLanguage::English ? "en" : "ja"; }

// Replaces the translator in `slot` with one loaded from `file` in `folder`.
bool Replace(std::unique_ptr<QTranslator>& slot, const QString& file, const QString& folder) {
    // The old translator is removed from the application before the reassignment below destroys
    // it. After a failed load the slot is left empty, so no translator of that kind stays
    // installed.
    if (slot) QCoreApplication::removeTranslator(slot.get());
    slot = std::make_unique<QTranslator>();
    if (!slot->load(file, folder)) {
        slot.reset();
        return false;
    }
    QCoreApplication::installTranslator(slot.get());
    return true;
}
}  // namespace

// "C" and "POSIX" count as Japanese. Any other name that does not start with "ja", such as "en_US"
// or "de_DE", gives English.
TLanguage LanguageForLocale(const QString& localeName) {
    if (localeName == QLatin1String("C") || localeName == QLatin1String("POSIX") ||
        localeName.startsWith(QLatin1String("ja")))
        return TLanguage::Japanese;
    return TLanguage::English;
}

std::optional<TLanguage> LanguageByName(const std::string& name) {
    if (name == "ja") return TLanguage::Japanese;
    if (name == "en") return TLanguage::English;
    return std::nullopt;
}

std::optional<TLanguage> SavedLanguage() {
    // A missing or unrecognised stored value gives nullopt, so WindowLanguage falls through to the
    // locale.
    return LanguageByName(UserPreferences().value(LanguageSetting).toString().toStdString());
}

void SaveLanguage(TLanguage language) {
    UserPreferences().setValue(LanguageSetting, QString::fromLatin1(Code(language)));
}

TLanguage WindowLanguage(std::optional<TLanguage> commandLine, const QString& localeName) {
    if (commandLine) return *commandLine;
    if (const auto saved = SavedLanguage()) return *saved;
    return LanguageForLocale(localeName);
}

bool InstallTranslations(TLanguage language) {
    // Static, so each call finds and replaces the translators installed by the previous call. Both
    // live until the program exits.
    static std::unique_ptr<QTranslator> own;
    static std::unique_ptr<QTranslator> qt;
    installed = language;
    const QString code = QString::fromLatin1(Code(language));
    // Qt's texts are missing only where Debian's translations are not installed: Qt's English.
    Replace(qt, QStringLiteral("qtbase_") + code,
            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Only the result for the program's own file is returned; Qt's load result above is dropped.
    return Replace(own, QStringLiteral("kestr2avi_") + code, QStringLiteral(":/i18n"));
}

TLanguage InstalledLanguage() { return installed; }
