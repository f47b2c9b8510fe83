#pragma once

#include <QObject>

class QAction;
class TFormMain;

// The 出力 menu: an MP4, or a transparent overlay (.mov or .webm), beside the AVI button.
class TOutputController : public QObject {
    Q_OBJECT
  public:
    explicit TOutputController(TFormMain& form);

    QAction* ActionExportMp4 = nullptr;      // 出力 > "MP4 で出力…"
    QAction* ActionExportOverlay = nullptr;  // 出力 > "透過オーバーレイを出力…"
    // A save dialog, the codec, quality and frame-rate dialog, then the export run as the AVI
    // button starts it.
    void ExportMp4Click();
    void ExportOverlayClick();

  private:
    void ExportMedia(bool overlay);
    TFormMain& form_;
};
