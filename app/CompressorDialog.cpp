/*
 * Builds a form dialog for one encoder's settings, adding only the rows its capabilities allow and
 * filling each from the settings given. The pointer to each row's widget stays null when that row
 * is not built. UpdateEnabled and Settings check every pointer, so a field without a row keeps the
 * value passed in. UpdateEnabled is connected to the rate control choice, so the quality and bit
 * rate boxes are editable only in their own mode. CompressorDialogFor wraps the dialog in a
 * callback that writes back the settings only when OK is pressed.
 */
#include "CompressorDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

constexpr int MaxBitrateKbps = 1'000'000;
constexpr int MaxKeyFrameInterval = 10'000;

}  // namespace

TCompressorDialog::TCompressorDialog(const TCompressorInfo& info,
                                     const TCompressorSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setWindowTitle(QString::fromStdString(info.Code + " " + info.Name));
    auto* form = new QFormLayout(this);
    const TCompressorCaps& caps = info.Caps;

    // Lossless encoders get no rate control, quality or bit rate row; a lossy one gets a rate
    // choice when it has a quality scale, a bit rate, or both.
    if (!caps.Lossless && (caps.HasQualityScale || caps.HasBitrate)) {
        RateControl = new QComboBox(this);
        if (caps.HasQualityScale) {
            RateControl->addItem(tr("Export quality"), int(TRateControl::FollowQuality));
            RateControl->addItem(tr("Constant quality"), int(TRateControl::ConstantQuality));
        }
        if (caps.HasBitrate) {
            RateControl->addItem(tr("Average bit rate"), int(TRateControl::AverageBitrate));
        }
        const int index = RateControl->findData(int(settings.RateControl));
        // If the saved mode is not offered, findData gives -1 and the first item is used. For
        // example, AverageBitrate saved for an encoder without HasBitrate falls back to "Export
        // quality".
        RateControl->setCurrentIndex(index >= 0 ? index : 0);
        form->addRow(tr("Rate control"), RateControl);
        connect(RateControl, &QComboBox::currentIndexChanged, this,
                &TCompressorDialog::UpdateEnabled);
    }
    if (!caps.Lossless && caps.HasQualityScale) {
        QualityValue = new QSpinBox(this);
        QualityValue->setRange(caps.Scale.Min, caps.Scale.Max);
        QualityValue->setValue(settings.QualityValue);
        // %1 is the scale's name, %2 its value that looks like the source, and %3 the direction in
        // which it improves.
        QualityValue->setToolTip(tr("%1: %2 looks like the source; %3 is better")
                                     .arg(QString::fromStdString(caps.Scale.Name))
                                     .arg(caps.Scale.VisuallyLossless)
                                     .arg(caps.Scale.LowerIsBetter ? tr("lower") : tr("higher")));
        form->addRow(QString::fromStdString(caps.Scale.Name), QualityValue);
    }
    if (!caps.Lossless && caps.HasBitrate) {
        Bitrate = new QSpinBox(this);
        Bitrate->setRange(1, MaxBitrateKbps);
        Bitrate->setSuffix(tr(" kbit/s"));
        Bitrate->setValue(settings.BitrateKbps);
        form->addRow(tr("Bit rate"), Bitrate);
    }
    if (!caps.Presets.empty()) {
        Preset = new QComboBox(this);
        for (const auto& p : caps.Presets) Preset->addItem(QString::fromStdString(p));
        // An empty saved preset falls back to the encoder's default. If the text matches no item,
        // the non-editable combo keeps its current index, which is the first preset.
        const std::string& current = settings.Preset.empty() ? caps.DefaultPreset : settings.Preset;
        Preset->setCurrentText(QString::fromStdString(current));
        form->addRow(tr("Preset"), Preset);
    }
    if (caps.HasKeyFrameInterval) {
        KeyFrameInterval = new QSpinBox(this);
        KeyFrameInterval->setRange(0, MaxKeyFrameInterval);
        // The special text replaces the minimum, so a value of 0 is shown as "One a second".
        KeyFrameInterval->setSpecialValueText(tr("One a second"));
        KeyFrameInterval->setSuffix(tr(" frames"));
        KeyFrameInterval->setValue(settings.KeyFrameInterval);
        form->addRow(tr("Key frame every"), KeyFrameInterval);
    }
    // A chroma row appears only when there is a choice; with one chroma or none, the saved value
    // is kept unchanged.
    if (caps.Chromas.size() > 1) {
        Chroma = new QComboBox(this);
        for (TChroma c : caps.Chromas) Chroma->addItem(ChromaName(c), int(c));
        const int index = Chroma->findData(int(settings.Chroma));
        Chroma->setCurrentIndex(index >= 0 ? index : 0);
        Chroma->setToolTip(tr("Thin coloured lines keep their colour only with 4:4:4 or RGB"));
        form->addRow(tr("Chroma"), Chroma);
    }
    // This row is only a label: Settings reads nothing from it.
    if (caps.CanReorder) {
        FrameOrder = new QLabel(tr("None: an AVI keeps no display times, so frames are stored in "
                                   "the order they are shown"),
                                this);
        FrameOrder->setWordWrap(true);
        form->addRow(tr("B-frames"), FrameOrder);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // Called once after building so the enabled state matches the starting mode before any change
    // signal.
    UpdateEnabled();
}

void TCompressorDialog::UpdateEnabled() {
    // Without a rate combo, the mode comes from the saved settings. In "Export quality" mode both
    // the quality and bit rate boxes are disabled, though their values are still returned.
    const auto mode =
        RateControl ? TRateControl(RateControl->currentData().toInt()) : settings_.RateControl;
    if (QualityValue) QualityValue->setEnabled(mode == TRateControl::ConstantQuality);
    if (Bitrate) Bitrate->setEnabled(mode == TRateControl::AverageBitrate);
}

TCompressorSettings TCompressorDialog::Settings() const {
    // Starting from the given settings keeps every field that has no row in this dialog.
    TCompressorSettings s = settings_;
    if (RateControl) s.RateControl = TRateControl(RateControl->currentData().toInt());
    if (QualityValue) s.QualityValue = QualityValue->value();
    if (Bitrate) s.BitrateKbps = Bitrate->value();
    if (Preset) s.Preset = Preset->currentText().toStdString();
    if (KeyFrameInterval) s.KeyFrameInterval = KeyFrameInterval->value();
    if (Chroma) s.Chroma = TChroma(Chroma->currentData().toInt());
    return s;
}

TCompressorConfigure CompressorDialogFor(QWidget* parent) {
    return [parent](const TCompressorInfo& info, TCompressorSettings& settings) {
        // The dialog runs modally. On cancel, settings is left untouched and false is returned.
        TCompressorDialog dialog(info, settings, parent);
        if (dialog.exec() != QDialog::Accepted) return false;
        settings = dialog.Settings();
        return true;
    };
}
