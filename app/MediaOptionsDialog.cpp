/*
 * Shows a modal dialog that edits a TMediaChoice for one output container, and writes the choice
 * back only when the user accepts it. The codec list offers only the codecs CodecFits allows for
 * the container. The quality list is enabled only while the current codec has a quality scale. The
 * editable rate box turns OK off while its text does not parse as a rate. After exec, the rate
 * text is parsed again, and the codec, quality and rate are written together.
 */
#include "app/MediaOptionsDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

namespace {
// The order in which codecs are offered. The loop below drops each one CodecFits rejects for the
// container.
constexpr TMediaCodec AllCodecs[] = {TMediaCodec::H264,   TMediaCodec::Hevc, TMediaCodec::QtRle,
                                     TMediaCodec::ProRes, TMediaCodec::Png,  TMediaCodec::Vp9};
}  // namespace

bool ShowMediaOptionsDialog(QWidget* parent, TMediaChoice& choice, TMediaContainer container) {
    QDialog dialog(parent);
    dialog.setWindowTitle(
        choice.Overlay
            ? QCoreApplication::translate("TMediaOptionsDialog", "透過オーバーレイを出力")
            : QCoreApplication::translate("TMediaOptionsDialog", "MP4 で出力"));
    auto* codec = new QComboBox(&dialog);
    codec->setObjectName(QStringLiteral("ComboCodec"));
    // choice.Codec may be missing from the fitting codecs. Then no setCurrentIndex call runs, and
    // the first item added stays current, because QComboBox makes the first item of an empty list
    // current.
    for (TMediaCodec c : AllCodecs) {
        if (!CodecFits(c, container)) continue;
        // The enum goes in as the item's data, so the codec is read back from currentData rather
        // than from the row index, which changes with the container.
        codec->addItem(CodecCaption(c), static_cast<int>(c));
        if (c == choice.Codec) codec->setCurrentIndex(codec->count() - 1);
    }
    auto* quality = new QComboBox(&dialog);
    quality->setObjectName(QStringLiteral("ComboQuality"));
    quality->addItems(QualityNames());
    quality->setCurrentIndex(choice.QualityIndex);
    auto* rate = new QComboBox(&dialog);
    rate->setObjectName(QStringLiteral("ComboFrameRate"));
    rate->setEditable(true);
    rate->addItems(FrameRateChoices());
    rate->setCurrentText(FrameRateName(choice.Rate));
    rate->setToolTip(QCoreApplication::translate(
        "TMediaOptionsDialog", "1〜240 フレーム／秒（例: 25, 29.97, 30000/1001）"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // A rate that is not one is not accepted.
    QObject::connect(rate, &QComboBox::currentTextChanged, ok, [ok](const QString& text) {
        // OK follows only changes to the text. The starting text is never checked here, so the
        // rate is parsed again after exec.
        ok->setEnabled(FrameRateFromName(text).has_value());
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout(&dialog);
    form->addRow(QCoreApplication::translate("TMediaOptionsDialog", "コーデック"), codec);
    form->addRow(QCoreApplication::translate("TMediaOptionsDialog", "画質"), quality);
    form->addRow(QCoreApplication::translate("TMediaOptionsDialog", "フレームレート"), rate);
    form->addRow(buttons);
    // The quality list has no meaning for the lossless codecs and ProRes.
    auto showQuality = [&] {
        quality->setEnabled(
            CrfForQuality(static_cast<TMediaCodec>(codec->currentData().toInt()), 10000) >= 0);
    };
    // The lambda captures the local pointers by reference. The dialog is the context object, so
    // the connection lives no longer than the dialog.
    QObject::connect(codec, &QComboBox::currentIndexChanged, &dialog, showQuality);
    // currentIndexChanged fires only on later changes, so the state for the first codec is set
    // here by hand.
    showQuality();
    // exec runs a local event loop until OK or Cancel. A cancelled dialog leaves choice as it was.
    if (dialog.exec() != QDialog::Accepted) return false;
    const auto chosenRate = FrameRateFromName(rate->currentText());
    // Covers an unparsable rate that was never edited, and so never turned OK off. The dialog then
    // counts as cancelled and choice stays unchanged.
    if (!chosenRate) return false;
    // The fields are written only once every value is known, so choice changes all at once or not
    // at all.
    choice.Codec = static_cast<TMediaCodec>(codec->currentData().toInt());
    choice.QualityIndex = quality->currentIndex();
    choice.Rate = *chosenRate;
    return true;
}
