#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>

class QProgressBar;
class QToolButton;
class QUrl;
class TFormMain;

// An export in the status bar: a progress bar with the time left and a stop button while it runs,
// then a notice with "フォルダを開く" and "再生" for the file made.
class TProgressController : public QObject {
    Q_OBJECT
  public:
    explicit TProgressController(TFormMain& form);

    QProgressBar* ProgressExport = nullptr;
    QToolButton* ButtonStop = nullptr;
    // Opens a folder or a video with the desktop's programs (tests record the addresses instead).
    std::function<bool(const QUrl&)> OpenUrl;

    void Started();
    // The share of the export made, 0 to 1.
    void Advanced(double share);
    void Ended();
    // The notice for `file` just made; `details` (the part files, notes) go with it.
    void Done(const QString& file, const QString& details);
    // The time left as the bar shows it, from the time taken so far and the share made.
    static QString TimeLeftText(qint64 elapsedMs, double share);

  private:
    TFormMain& form_;
    QElapsedTimer clock_;
};
