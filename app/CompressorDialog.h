#pragma once

#include <QDialog>

#include "export/CompressorSettings.h"

class QComboBox;
class QLabel;
class QSpinBox;

// A compressor's own settings: rate control or quality, preset, key-frame interval and chroma,
// each shown only where the compressor has it.
class TCompressorDialog : public QDialog {
    Q_OBJECT
  public:
    TCompressorDialog(const TCompressorInfo& info, const TCompressorSettings& settings,
                      QWidget* parent = nullptr);

    TCompressorSettings Settings() const;

    QComboBox* RateControl = nullptr;
    QSpinBox* QualityValue = nullptr;
    QSpinBox* Bitrate = nullptr;
    QComboBox* Preset = nullptr;
    QSpinBox* KeyFrameInterval = nullptr;
    QComboBox* Chroma = nullptr;
    QLabel* FrameOrder = nullptr;  // shown for encoders that could reorder frames

  private:
    void UpdateEnabled();

    TCompressorSettings settings_;
};

// The dialog as the writer's ConfigureCompressor takes it, modal over `parent`.
TCompressorConfigure CompressorDialogFor(QWidget* parent);
