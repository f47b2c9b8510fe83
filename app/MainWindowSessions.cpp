// Sessions of other loggers in the window: the "ファイル" menu's items, the lap list, and the
// start/finish line set by a click on slot 0's trace.
#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>
#include <cstdio>

#include "app/MainWindow.h"
#include "coursemap/Viewport.h"
#include "sessions/SessionRuns.h"

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

// The lap list's rows: every lap, or the whole session where it has none.
std::vector<TLapListRow> LapRows(const TSessionLaps& laps) {
    std::vector<TLapListRow> rows;
    const TLapSplit& split = laps.Split;
    if (split.Laps.empty()) {
        const std::vector<TLapDtSample> whole = WholeSessionSamples(laps.Session);
        double top = 0;
        for (const TLapDtSample& s : whole) top = std::max(top, static_cast<double>(s.Speed));
        rows.push_back({QStringLiteral("全体"),
                        Text(FormatLapTime(whole.empty() ? 0 : whole.back().ElapsedSec)),
                        QString::number(top, 'f', 1), false});
        return rows;
    }
    for (std::size_t i = 0; i < split.Laps.size(); ++i) {
        const TLap& lap = split.Laps[i];
        rows.push_back({QStringLiteral("L%1").arg(lap.Number), Text(FormatLapTime(lap.Seconds())),
                        QString::number(lap.MaxSpeed, 'f', 1), static_cast<int>(i) == split.Best});
    }
    return rows;
}

}  // namespace

void TFormMain::CreateSessionMenu() {
    ActionLoadSession = MenuFile->addAction(QStringLiteral("他のロガーの記録を読み込む…"));
    ActionLoadSession->setObjectName(QStringLiteral("ActionLoadSession"));
    ActionSetGate = MenuFile->addAction(
        QStringLiteral("スタート/フィニッシュラインを設定（走行1の軌跡をクリック）"));
    ActionSetGate->setObjectName(QStringLiteral("ActionSetGate"));
    connect(ActionLoadSession, &QAction::triggered, this, &TFormMain::LoadSessionClick);
    connect(ActionSetGate, &QAction::triggered, this, &TFormMain::SetGateClick);
}

void TFormMain::LoadSessionClick() {
    if (ExportRunning() || model_.LapDtCount >= model_.MaxSlots) return;  // as the load button
    const auto path = dialogs_->OpenSession(this, OpenDtbFolder);
    if (!path) return;
    LoadSessionFile(*path);
    PaintBoxViewPaint();
}

bool TFormMain::LoadSessionFile(const QString& path) {
    TSessionLaps laps;
    std::string error;
    const TGate* gate = userGate_ ? &*userGate_ : nullptr;
    const TLapDtRec* slot0 = model_.LapDtCount > 0 ? &model_.LapDtRecs[0] : nullptr;
    if (!ReadSessionLaps(path.toStdString(), gate, slot0, laps, error)) {
        ShowError(Text(error));
        return false;
    }
    StatusBar->showMessage(Text(laps.Report));
    const auto picked =
        dialogs_->ChooseLaps(this, QFileInfo(path).fileName(), Text(laps.Report), LapRows(laps));
    if (!picked || picked->empty()) return false;
    bool added = false;
    for (const int row : *picked) {
        if (model_.LapDtCount >= model_.MaxSlots) break;  // the free slots fill in order
        const int index = laps.Split.Laps.empty() ? -1 : row;
        if (index >= static_cast<int>(laps.Split.Laps.size())) continue;
        TLapDtRec run;
        TLoadResult r = MakeLapRun(laps, index, model_.Edition, run);
        const int slot = model_.LapDtCount;
        if (r.Status == TLoadStatus::Added) r = AddRun(model_, std::move(run));
        if (r.Status != TLoadStatus::Added) {
            ShowError(Text(laps.Path + ": " +
                           (r.Message.empty() ? "the lap could not be loaded" : r.Message)));
            break;
        }
        TakeFileSectorLines(model_, laps.Session);
        ShowRunAdded(slot);
        added = true;
    }
    return added;
}

bool TFormMain::LoadSessionLaps(const QString& path, const TLapChoice& choice, const TGate* gate,
                                QString& report) {
    const int first = model_.LapDtCount;
    const TSessionLoad load = LoadSessionRuns(model_, path.toStdString(), choice, gate);
    report = Text(load.Report);
    if (!report.isEmpty()) StatusBar->showMessage(report);
    for (int slot = first; slot < model_.LapDtCount; ++slot) ShowRunAdded(slot);
    // Laps beyond the free slots are left out, as runs beyond them are.
    if (load.Status == TSessionLoadStatus::Unreadable ||
        load.Status == TSessionLoadStatus::NoSuchLap)
        ShowError(Text(load.Message));
    return load.Added > 0;
}

void TFormMain::SetGateClick() {
    if (ExportRunning()) return;
    if (!model_.Slots[0].Active) {
        dialogs_->ShowInfo(
            this,
            QStringLiteral("走行データを読み込んでから、走行1の軌跡をクリックしてください。"));
        return;
    }
    pickingGate_ = true;
    StatusBar->showMessage(
        QStringLiteral("スタート/フィニッシュラインの位置で走行1の軌跡をクリックしてください"));
}

bool TFormMain::PickGate(Qt::MouseButton button, int x, int y) {
    if (!pickingGate_) return false;
    pickingGate_ = false;
    if (button != Qt::LeftButton || !model_.Slots[0].Active) {
        StatusBar->clearMessage();
        return true;
    }
    const TLatLon at = PixelToLatLon(model_, x, y, PaintBoxView->width(), PaintBoxView->height());
    TGate gate;
    if (!GateAtNearestSample(model_.LapDtRecs[0], static_cast<double>(at.Lat),
                             static_cast<double>(at.Lon), gate)) {
        StatusBar->clearMessage();
        return true;
    }
    userGate_ = gate;
    StatusBar->showMessage(QStringLiteral("スタート/フィニッシュライン: %1, %2 進行方向 %3°")
                               .arg((gate.Lat1 + gate.Lat2) / 2, 0, 'f', 6)
                               .arg((gate.Lon1 + gate.Lon2) / 2, 0, 'f', 6)
                               .arg(gate.Bearing, 0, 'f', 0));
    return true;
}
