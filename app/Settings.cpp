#include "app/Settings.h"

#include <QFile>
#include <QSaveFile>

namespace {
// A settings line is a few characters; reading stops here so a huge file costs nothing.
constexpr qint64 MaxLineLength = 256;
}  // namespace

int ReadSavedCodecIndex(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;  // missing, a folder, or unreadable
    const QByteArray head = file.read(MaxLineLength + 2);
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
