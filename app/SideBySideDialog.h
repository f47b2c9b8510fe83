#pragma once

#include <QDialog>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MainWindowComposite.h"
#include "composite/SideBySide.h"
#include "rundata/Model.h"

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class TFormMain;
class TSideBySideDialog;

// The side-by-side's dialogs behind one seam, so that tests can answer them: the camera and save
// dialogs and the sync dialog of the composite, and the side-by-side dialog itself.
class TSideBySideDialogs : public TCompositeDialogs {
  public:
    // Shows the dialog; true when the user goes on.
    virtual bool RunSideBySideDialog(TSideBySideDialog& dialog);
};

// The loaded runs, each with a camera file and its sync (found from the camera's GPS where it
// can be, else set in the composite's sync dialog or typed), the alignment and the size.
class TSideBySideDialog : public QDialog {
    Q_OBJECT
  public:
    TSideBySideDialog(const TModel& model, std::shared_ptr<TSideBySideDialogs> dialogs,
                      QString cameraFolder, QWidget* parent = nullptr);
    ~TSideBySideDialog() override;

    struct TRow {
        QLabel* Name = nullptr;
        QLabel* Camera = nullptr;       // the file's name, or "なし"
        QPushButton* Choose = nullptr;  // "映像…"
        QPushButton* Clear = nullptr;   // "外す"
        QDoubleSpinBox* Sync = nullptr;
        QPushButton* SyncButton = nullptr;  // "同期…": the composite's sync dialog
        QLabel* How = nullptr;              // how the sync was found
        QString File;
        std::vector<std::string> Chapters;  // File's recording, File first
    };
    std::vector<TRow> Rows;  // one per loaded run, in slot order
    QComboBox* AlignChoice = nullptr;
    QComboBox* SizeChoice = nullptr;
    QLabel* Hint = nullptr;
    QPushButton* OkButton = nullptr;

    // The camera of run `slot` from the camera dialog (its sync found when the camera's GPS
    // tells it); the sync dialog for it; no camera for it.
    void ChooseCamera(int slot);
    void SetCamera(int slot, const QString& file);
    void SyncCamera(int slot);
    void ClearCamera(int slot);
    QString CameraFolder() const { return cameraFolder_; }

    // The job as chosen (without its output and quality).
    TSideBySideJob Job() const;

  private:
    void UpdateHint();
    const TModel& model_;
    std::shared_ptr<TSideBySideDialogs> dialogs_;
    QString cameraFolder_;
};

// A side-by-side on a thread of its own, reporting to the main thread.
class TSideBySideExport : public TBackgroundRun {
    Q_OBJECT
  public:
    using TBackgroundRun::TBackgroundRun;

    // Starts on a copy of the model; returns at once.
    void Start(const TModel& model, const TSideBySideJob& job);
    const TSideBySideResult& Result() const { return result_; }

  private:
    TSideBySideResult result_;
};

// "出力" → "車載映像を並べて比較…": its dialogs and its export.
class TSideBySideController : public QObject {
    Q_OBJECT
  public:
    explicit TSideBySideController(TFormMain& form);

    QAction* ActionSideBySide = nullptr;
    void SideBySideClick();
    bool Running() const { return export_->Running(); }
    TSideBySideExport& Export() { return *export_; }
    void SetDialogs(std::shared_ptr<TSideBySideDialogs> dialogs);

  private:
    void Finished();
    TFormMain& form_;
    std::shared_ptr<TSideBySideDialogs> dialogs_;
    QString output_;                       // the file the running export makes
    TSideBySideExport* export_ = nullptr;  // owned as a child object
};
