/*
 * Opens user-scope settings under fixed names, whatever the application calls itself.
 */
#include "app/UserPreferences.h"

QSettings UserPreferences() {
    return QSettings(QSettings::UserScope, QStringLiteral("Kestr2Avi"),
                     QStringLiteral("Kestr2Avi"));
}
