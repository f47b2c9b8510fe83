#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "sessions/Session.h"

class QAction;
class TFormMain;
struct TLapChoice;

// Sessions of other loggers in the window: the "ファイル" menu's items, the lap list, and the
// start/finish line set by a click on slot 0's trace.
class TSessionsController : public QObject {
    Q_OBJECT
  public:
    explicit TSessionsController(TFormMain& form);

    QAction* ActionLoadSession = nullptr;  // "他のロガーの記録を読み込む…"
    QAction* ActionSetGate = nullptr;      // the start/finish line by a click on slot 0's trace
    void LoadSessionClick();
    void SetGateClick();
    // A session file as the menu item loads it after its dialog: the lap list, then the chosen
    // laps into the free slots. False when nothing was added.
    bool LoadSessionFile(const QString& path);
    // A session file of the command line: the laps of `choice` without asking. The report line is
    // returned in `report`.
    bool LoadSessionLaps(const QString& path, const TLapChoice& choice, const TGate* gate,
                         QString& report);
    // The start/finish line the user set, if any.
    const std::optional<TGate>& UserGate() const { return userGate_; }
    // The click on the view that sets the start/finish line, when one is awaited: true when it
    // was taken for that.
    bool PickGate(Qt::MouseButton button, int x, int y);

  private:
    TFormMain& form_;
    std::optional<TGate> userGate_;
    bool pickingGate_ = false;
};
