#pragma once

#include <QString>
#include <optional>

#include "app/OutputChoice.h"
#include "export/CompressorSettings.h"

class QWidget;

// The file dialogs and the error box of the main window, behind one seam so that tests can answer
// them. The default implementation shows the real Qt dialogs.
class TDialogs {
  public:
    virtual ~TDialogs() = default;
    // Each returns the chosen file, or nothing when the user cancels.
    virtual std::optional<QString> OpenDtb(QWidget* parent, const QString& folder);
    virtual std::optional<QString> OpenPth(QWidget* parent, const QString& folder);
    virtual std::optional<QString> SaveAvi(QWidget* parent, const QString& folder);
    // The application's general error handler: one message box with the error's text.
    virtual void ShowError(QWidget* parent, const QString& message);
    // A notice that is not an error.
    virtual void ShowInfo(QWidget* parent, const QString& message);
    // The save dialog of an MP4 or a transparent overlay (filter as MediaSaveFilter gives it).
    virtual std::optional<QString> SaveMedia(QWidget* parent, const QString& folder, bool overlay);
    // The small dialog of its codec, quality and frame rate; false when cancelled.
    virtual bool MediaOptions(QWidget* parent, TMediaChoice& choice, TMediaContainer container);
    // The configuration dialog the writer shows for a compressor.
    virtual TCompressorConfigure CompressorDialog(QWidget* parent);
};
