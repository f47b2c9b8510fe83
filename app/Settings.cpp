#include "app/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// A settings line is a few characters; reading stops here so a huge file costs nothing.
constexpr qint64 MaxLineLength = 256;
}  // namespace

int ReadSavedCodecIndex(const QString& path, QString* error) {
    QFile file(path);
    const auto unreadable = [&] {
        if (error != nullptr) *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return 0;
    };
    if (!file.open(QIODevice::ReadOnly)) {
        // Missing or a folder: no settings yet. Anything else is worth saying.
        const QFileInfo info(path);
        if (!info.exists() || info.isDir()) return 0;
        return unreadable();
    }
    const QByteArray head = file.read(MaxLineLength + 2);
    if (head.isEmpty() && file.error() != QFileDevice::NoError) return unreadable();
    qsizetype end = head.indexOf('\n');
    const qsizetype cr = head.indexOf('\r');
    if (cr >= 0 && (end < 0 || cr < end)) end = cr;
    if (end < 0) {
        // No line break within the first bytes: the line is either the whole short file or longer
        // than any number can be.
        if (head.size() > MaxLineLength) return 0;
        end = head.size();
    }
    bool ok = false;
    const int value = head.left(end).trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

int RestoredIndex(int saved, int count) { return saved >= 0 && saved < count ? saved : 0; }

bool WriteSettingsFile(const QString& path, int index, QString& error) {
    // Written aside and renamed over the old file, so a failed write never leaves a broken file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    file.write(QByteArray::number(index) + "\r\n");
    if (!file.commit()) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString TSettingsPlaces::Current() const {
    const QFileInfo folder(QFileInfo(Beside).path());
    return folder.isDir() && folder.isWritable() ? Beside : User;
}

QString TSettingsPlaces::ToRead() const { return QFileInfo(Beside).isFile() ? Beside : User; }

bool SaveSettings(const TSettingsPlaces& places, int index, QString& error) {
    const bool beside = places.Current() != places.User;
    if (beside && WriteSettingsFile(places.Beside, index, error)) return true;
    QString userError;
    QDir().mkpath(QFileInfo(places.User).path());
    if (WriteSettingsFile(places.User, index, userError)) return true;
    error = beside ? error + QLatin1Char('\n') + userError : userError;
    return false;
}
