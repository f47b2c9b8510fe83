/*
 * Loads and stores the window's export choice (codec, quality index and frame rate) in the user's
 * preferences, with a separate group for MP4 and for overlays. It also supplies the names, filters
 * and file name that the save and options dialogs show. LoadMediaChoice starts from the defaults
 * and takes a stored value only after checking it, so an unknown or out-of-range entry never
 * reaches the dialogs. Frame rates pass between text and value through FrameRateFromName and
 * ParseFrameRate, and "66 ms" is handled apart from the numeric rates.
 */
#include "app/OutputChoice.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "app/UserPreferences.h"

namespace {

// Separate groups keep the MP4 choice and the overlay choice apart, so saving one never overwrites
// the other.
QString Group(bool overlay) {
    return overlay ? QStringLiteral("Output/Overlay") : QStringLiteral("Output/Mp4");
}

// Must equal the number of names QualityNames returns, since a stored index is accepted only below
// it.
constexpr int QualityNamesCount = 5;

}  // namespace

TMediaChoice LoadMediaChoice(bool overlay) {
    TMediaChoice choice;
    choice.Overlay = overlay;
    choice.Codec = overlay ? TMediaCodec::QtRle : TMediaCodec::H264;
    QSettings settings = UserPreferences();
    settings.beginGroup(Group(overlay));
    // Whatever is stored is checked: a value from elsewhere falls back to the default.
    if (const auto codec = MediaCodecByName(settings.value("Codec").toString().toStdString());
        codec && IsTransparentCodec(*codec) == overlay) {
        choice.Codec = *codec;
    }
    bool ok = false;
    const int quality = settings.value("Quality").toInt(&ok);
    // A stored quality of 5 or -1, or text that is no number, leaves index 0, the top quality.
    if (ok && quality >= 0 && quality < QualityNamesCount) choice.QualityIndex = quality;
    // A missing or unreadable FrameRate keeps MediaDefaultRate.
    if (const auto rate = ParseFrameRate(settings.value("FrameRate").toString().toStdString()))
        choice.Rate = *rate;
    return choice;
}

void SaveMediaChoice(const TMediaChoice& choice) {
    QSettings settings = UserPreferences();
    settings.beginGroup(Group(choice.Overlay));
    settings.setValue("Codec", QString::fromLatin1(MediaCodecName(choice.Codec)));
    settings.setValue("Quality", choice.QualityIndex);
    settings.setValue("FrameRate", QString::fromStdString(FrameRateText(choice.Rate)));
}

QString MediaFileName(const QString& chosen, bool overlay) {
    const QFileInfo info(chosen);
    const QString suffix = info.suffix().toLower();
    QString kept = QStringLiteral("mp4");
    if (overlay)
        kept = suffix == QLatin1String("webm") ? QStringLiteral("webm") : QStringLiteral("mov");
    // Examples: overlay "clip.MP4" strips "MP4" and gives "clip.mov"; overlay "a.WEBM" gives
    // "a.webm"; "run" has no suffix and gives "run.mp4"; ".hidden" starts with a dot, is kept
    // whole, and gives ".hidden.mp4".
    const QString base = info.suffix().isEmpty() || info.fileName().startsWith('.')
                             ? chosen
                             : chosen.left(chosen.size() - info.suffix().size() - 1);
    return base + '.' + kept;
}

QString MediaSaveFilter(bool overlay) {
    return overlay ? QCoreApplication::translate("TOutputChoice",
                                                 "透過 MOV (*.mov);;透過 WebM (*.webm)")
                   : QStringLiteral("MP4 (*.mp4)");
}

QStringList QualityNames() {
    return {QCoreApplication::translate("TOutputChoice", "最高画質"),
            QCoreApplication::translate("TOutputChoice", "高画質"),
            QCoreApplication::translate("TOutputChoice", "標準画質"),
            QCoreApplication::translate("TOutputChoice", "低画質"),
            QCoreApplication::translate("TOutputChoice", "最低画質")};
}

QStringList FrameRateChoices() {
    return {QStringLiteral("66 ms"), QStringLiteral("23.976"), QStringLiteral("24"),
            QStringLiteral("25"),    QStringLiteral("29.97"),  QStringLiteral("30"),
            QStringLiteral("50"),    QStringLiteral("59.94"),  QStringLiteral("60")};
}

QString FrameRateName(TFrameRate rate) {
    // "66 ms" is checked first. Any other rate equal to an offered choice shows as that choice
    // (for example "29.97"), and the rest show as FrameRateText.
    if (rate == Rate66ms) return QStringLiteral("66 ms");
    for (const QString& name : FrameRateChoices()) {
        if (FrameRateFromName(name) == rate) return name;
    }
    return QString::fromStdString(FrameRateText(rate));
}

std::optional<TFrameRate> FrameRateFromName(const QString& name) {
    const QString text = name.trimmed();
    // "66 ms" is recognised here before ParseFrameRate sees the text. The trimming lets " 66 ms "
    // match as well.
    if (text == QLatin1String("66 ms")) return Rate66ms;
    return ParseFrameRate(text.toStdString());
}

QString CodecCaption(TMediaCodec codec) {
    switch (codec) {
        case TMediaCodec::H264:
            return QStringLiteral("H.264");
        case TMediaCodec::Hevc:
            return QStringLiteral("HEVC (H.265)");
        case TMediaCodec::QtRle:
            return QStringLiteral("QuickTime Animation (.mov)");
        case TMediaCodec::ProRes:
            return QStringLiteral("ProRes 4444 (.mov)");
        case TMediaCodec::Png:
            return QStringLiteral("PNG (.mov)");
        case TMediaCodec::Vp9:
            // Breaking out lets the return after the switch serve both VP9 and any value outside
            // the listed cases.
            break;
    }
    return QStringLiteral("VP9 (.webm)");
}
