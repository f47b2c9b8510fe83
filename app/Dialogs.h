#pragma once

#include <QCoreApplication>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "app/LapListDialog.h"
#include "app/OutputChoice.h"
#include "export/CompressorSettings.h"

class QFileDialog;
class QWidget;

// The folder a file dialog starts in: `folder` itself, or the nearest folder above it that exists
// (the dialog would otherwise open one level up with the missing folder's name as the file name).
QString NearestExistingFolder(const QString& folder);

// The dialogs TDialogs shows, before they are shown: in the nearest existing folder, no name.
std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const QString& folder,
                                            const QString& filter);
std::unique_ptr<QFileDialog> MakeSaveAviDialog(QWidget* parent, const QString& folder);
// The file dialogs' filters as the window names them: caption, then pattern (translated).
inline constexpr const char* FilterDtb = QT_TRANSLATE_NOOP("TDialogs", "走行データ|*.dtb");
inline constexpr const char* FilterPth = QT_TRANSLATE_NOOP("TDialogs", "コース図|*.pth");
inline constexpr const char* FilterAvi = QT_TRANSLATE_NOOP("TDialogs", "AVIファイル|*.avi");
// "caption|pattern" as a Qt file-dialog filter.
QString QtFilter(const char* filter);

// What the user chose in the notice of an export done.
enum class TExportDoneChoice { Close, OpenFolder, Play };

// The file dialogs and the error box of the main window, behind one seam so that tests can answer
// them. The default implementation shows the real Qt dialogs.
class TDialogs {
  public:
    virtual ~TDialogs() = default;
    // Each returns the chosen file, or nothing when the user cancels.
    virtual std::optional<QString> OpenDtb(QWidget* parent, const QString& folder);
    virtual std::optional<QString> OpenPth(QWidget* parent, const QString& folder);
    virtual std::optional<QString> SaveAvi(QWidget* parent, const QString& folder);
    // A session file of another logger (any name: the format is told by the content).
    virtual std::optional<QString> OpenSession(QWidget* parent, const QString& folder);
    // The lap list of a session file, its speeds in `units`; the rows picked, or nothing when
    // cancelled.
    virtual std::optional<std::vector<int>> ChooseLaps(QWidget* parent, const QString& fileName,
                                                       const QString& report,
                                                       const std::vector<TLapListRow>& rows,
                                                       TUnits units);
    // The application's general error handler: one message box with the error's text.
    virtual void ShowError(QWidget* parent, const QString& message);
    // A notice that is not an error.
    virtual void ShowInfo(QWidget* parent, const QString& message);
    // The notice of an export done: its file, `details` below it, and "フォルダを開く", "再生"
    // and a close button.
    virtual TExportDoneChoice ExportDone(QWidget* parent, const QString& file,
                                         const QString& details);
    // A yes-or-no question; true for yes.
    virtual bool Confirm(QWidget* parent, const QString& question);
    // The save dialog of an MP4 or a transparent overlay (filter as MediaSaveFilter gives it).
    virtual std::optional<QString> SaveMedia(QWidget* parent, const QString& folder, bool overlay);
    // The small dialog of its codec, quality and frame rate; false when cancelled.
    virtual bool MediaOptions(QWidget* parent, TMediaChoice& choice, TMediaContainer container);
    // The configuration dialog the writer shows for a compressor.
    virtual TCompressorConfigure CompressorDialog(QWidget* parent);
};
