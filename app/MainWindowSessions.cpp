/*
 * Loads sessions of other loggers into free slots and sets a start/finish line. From the menu,
 * LoadSessionClick's dialog leads to LoadSessionFile, which reads the laps with the user's line
 * and slot 0 as reference, shows the lap list and adds each picked lap into the next slot,
 * stopping at the first failure. LoadSessionLaps loads a given choice without dialogs.
 * SetGateClick arms pickingGate_, and the view's next mouse down goes to PickGate. PickGate
 * disarms it and may store the line used by later loads.
 */
#include "app/MainWindowSessions.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>
#include <cstdio>

#include "app/MainWindow.h"
#include "app/MainWindowFiles.h"
#include "app/Messages.h"
#include "camera/CameraGps.h"
#include "coursemap/Viewport.h"
#include "sessions/SessionRuns.h"

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

// The lap list's rows: every lap, or the whole session where it has none; speeds in `units`.
std::vector<TLapListRow> LapRows(const TSessionLaps& laps, TUnits units) {
    // Each speed is converted to `units` and printed with one decimal.
    auto speed = [units](double kmh) {
        return QString::number(static_cast<double>(SpeedIn(units, kmh)), 'f', 1);
    };
    std::vector<TLapListRow> rows;
    const TLapSplit& split = laps.Split;
    // With no laps there is one row for the whole session. Its time is the last sample's elapsed
    // seconds, or 0 with no samples, and its top speed is the highest sample, or 0. It is never
    // marked best.
    if (split.Laps.empty()) {
        const std::vector<TLapDtSample> whole = WholeSessionSamples(laps.Session);
        double top = 0;
        for (const TLapDtSample& s : whole) top = std::max(top, static_cast<double>(s.Speed));
        rows.push_back({QCoreApplication::translate("TSessionsController", "全体"),
                        Text(FormatLapTime(whole.empty() ? 0 : whole.back().ElapsedSec)),
                        speed(top), false});
        return rows;
    }
    for (std::size_t i = 0; i < split.Laps.size(); ++i) {
        const TLap& lap = split.Laps[i];
        rows.push_back({QStringLiteral("L%1").arg(lap.Number), Text(FormatLapTime(lap.Seconds())),
                        speed(lap.MaxSpeed), static_cast<int>(i) == split.Best});
    }
    return rows;
}

}  // namespace

TSessionsController::TSessionsController(TFormMain& form) : QObject(&form), form_(form) {
    ActionLoadSession = form_.MenuFile->addAction(tr("他のロガーの記録を読み込む…"));
    ActionLoadSession->setObjectName(QStringLiteral("ActionLoadSession"));
    ActionSetGate =
        form_.MenuFile->addAction(tr("スタート/フィニッシュラインを設定（走行1の軌跡をクリック）"));
    ActionSetGate->setObjectName(QStringLiteral("ActionSetGate"));
    connect(ActionLoadSession, &QAction::triggered, this, &TSessionsController::LoadSessionClick);
    connect(ActionSetGate, &QAction::triggered, this, &TSessionsController::SetGateClick);
}

void TSessionsController::LoadSessionClick() {
    TModel& model = form_.Model();
    if (form_.ExportRunning()) return;
    // With every slot full there is no dialog; one file is reported as left out.
    if (model.LapDtCount >= model.MaxSlots) {  // as the load button
        form_.Files->SayLeftOut(0, 1);
        return;
    }
    const auto path = form_.Dialogs().OpenSession(&form_, form_.OpenDtbFolder);
    // The dialog was cancelled.
    if (!path) return;
    LoadSessionFile(*path);
    form_.PaintBoxViewPaint();
}

bool TSessionsController::LoadSessionFile(const QString& path) {
    TModel& model = form_.Model();
    TSessionLaps laps;
    std::string error;
    // A null gate when the user has set none.
    const TGate* gate = userGate_ ? &*userGate_ : nullptr;
    // Slot 0's run is passed as a reference only when one is loaded.
    const TLapDtRec* slot0 = model.LapDtCount > 0 ? &model.LapDtRecs[0] : nullptr;
    if (!ReadSessionLaps(path.toStdString(), gate, slot0, laps, error, &ReadSessionOrCameraFile)) {
        form_.ShowError(WindowMessage(error));
        return false;
    }
    const QString report = WindowMessage(laps.Report);
    form_.StatusBar->showMessage(report);
    const auto picked = form_.Dialogs().ChooseLaps(&form_, QFileInfo(path).fileName(), report,
                                                   LapRows(laps, model.Units), model.Units);
    // Cancelled or nothing chosen: nothing added, nothing remembered.
    if (!picked || picked->empty()) return false;
    int added = 0;
    int left = 0;
    for (const int row : *picked) {
        if (model.LapDtCount >= model.MaxSlots) {  // the free slots fill in order
            ++left;
            continue;
        }
        // -1 asks MakeLapRun for the whole session, the lone row shown when there are no laps.
        // Rows past the lap count are skipped.
        const int index = laps.Split.Laps.empty() ? -1 : row;
        if (index >= static_cast<int>(laps.Split.Laps.size())) continue;
        TLapDtRec run;
        TLoadResult r = MakeLapRun(laps, index, model.Edition, run);
        // Read before AddRun, so it is the slot the new run goes into.
        const int slot = model.LapDtCount;
        if (r.Status == TLoadStatus::Added) r = AddRun(model, std::move(run));
        if (r.Status != TLoadStatus::Added) {
            form_.ShowError(r.Message.empty()
                                ? tr("%1: the lap could not be loaded").arg(Text(laps.Path))
                                : WindowMessage(laps.Path + ": " + r.Message));
            // The remaining picks are dropped after the first failure. Laps added before it stay.
            break;
        }
        TakeFileSectorLines(model, laps.Session);
        form_.ShowRunAdded(slot);
        ++added;
    }
    // Only a file that gave at least one run is remembered. The count of picks beyond the free
    // slots is reported either way.
    if (added > 0) form_.Files->Remember(path);
    form_.Files->SayLeftOut(added, left);
    return added > 0;
}

bool TSessionsController::LoadSessionLaps(const QString& path, const TLapChoice& choice,
                                          const TGate* gate, QString& report) {
    TModel& model = form_.Model();
    // Every slot from `first` up to the new LapDtCount was filled by this load, and each is
    // announced.
    const int first = model.LapDtCount;
    const TSessionLoad load =
        LoadSessionRuns(model, path.toStdString(), choice, gate, &ReadSessionOrCameraFile);
    report = WindowMessage(load.Report);
    if (!report.isEmpty()) form_.StatusBar->showMessage(report);
    for (int slot = first; slot < model.LapDtCount; ++slot) form_.ShowRunAdded(slot);
    if (load.Added > 0) form_.Files->Read(path);
    // Laps beyond the free slots are left out, as runs beyond them are.
    if (load.Status == TSessionLoadStatus::Unreadable ||
        load.Status == TSessionLoadStatus::NoSuchLap)
        form_.ShowError(WindowMessage(load.Message));
    return load.Added > 0;
}

void TSessionsController::SetGateClick() {
    TModel& model = form_.Model();
    if (form_.ExportRunning()) return;
    // The line is picked on slot 0's trace, so a run must be there first.
    if (!model.Slots[0].Active) {
        form_.Dialogs().ShowInfo(
            &form_, tr("走行データを読み込んでから、走行1の軌跡をクリックしてください。"));
        return;
    }
    pickingGate_ = true;
    form_.StatusBar->showMessage(
        tr("スタート/フィニッシュラインの位置で走行1の軌跡をクリックしてください"));
}

bool TSessionsController::PickGate(Qt::MouseButton button, int x, int y) {
    TModel& model = form_.Model();
    // When no line is awaited, false lets the view's other handlers take the click.
    if (!pickingGate_) return false;
    // Disarmed at once, so any click, even a cancelling one, ends the wait.
    pickingGate_ = false;
    if (button != Qt::LeftButton || !model.Slots[0].Active) {
        form_.StatusBar->clearMessage();
        return true;
    }
    const TLatLon at =
        PixelToLatLon(model, x, y, form_.PaintBoxView->width(), form_.PaintBoxView->height());
    TGate gate;
    // Fails when no sample of slot 0 can give a line there; the previous line is kept.
    if (!GateAtNearestSample(model.LapDtRecs[0], static_cast<double>(at.Lat),
                             static_cast<double>(at.Lon), gate)) {
        form_.StatusBar->clearMessage();
        return true;
    }
    userGate_ = gate;
    // The message shows the midpoint of the line's two ends to six decimals and the bearing in
    // whole degrees.
    form_.StatusBar->showMessage(tr("スタート/フィニッシュライン: %1, %2 進行方向 %3°")
                                     .arg((gate.Lat1 + gate.Lat2) / 2, 0, 'f', 6)
                                     .arg((gate.Lon1 + gate.Lon2) / 2, 0, 'f', 6)
                                     .arg(gate.Bearing, 0, 'f', 0));
    return true;
}
