#pragma once

#include <QObject>
#include <QStringList>
#include <string>
#include <vector>

class QMenu;
class TFormMain;

// Files by other ways than their dialogs: dropped on the window, or chosen again from "ファイル" →
// "最近使ったファイル" (the last ten, kept in the user's preferences).
class TFilesController : public QObject {
    Q_OBJECT
  public:
    explicit TFilesController(TFormMain& form);

    QMenu* MenuRecent = nullptr;  // "最近使ったファイル"
    // Opens a file as its button or menu item would after the dialog: a course map (.pth), a run
    // (.dtb), or a session of another logger or a camera clip with GPS. False when nothing was
    // taken.
    bool OpenFile(const QString& path);
    // Files dropped together: each in turn, then one note for those the full slots left out.
    void OpenFiles(const QStringList& paths);
    // The note when the slots ran out: how many runs were loaded, and that `left` more found no
    // free slot.
    void SayLeftOut(int loaded, int left);
    // Puts a file just loaded at the top of the recent files.
    void Remember(const QString& path);
    QStringList RecentFiles() const;
    void RecentClick(const QString& path);
    // Notes a run, session or course map the window has read (Remember does too). While the
    // window is open no export writes over it, even after its runs are cleared.
    void Read(const QString& path);
    // True, with a message in the window, when the export's `output` is a file the window read
    // (with a camera recording's chapters) or one of `inputs` (the export's own, a camera's
    // chapters): then nothing may be written.
    bool RefuseAsOutput(const QString& output, const std::vector<std::string>& inputs = {});

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowRecent();
    TFormMain& form_;
    QStringList read_;  // the files the window has read, each once
};
