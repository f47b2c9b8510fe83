/*
 * Opens files dropped on the window or picked from the recent-files menu, and keeps two lists. The
 * recent files live in the user's preferences, newest first and at most RecentCount. Every file
 * read is kept in memory, and RefuseAsOutput checks an export's name against it. Drops come in
 * through the event filter on the form, go through OpenFiles and OpenFile, and end in the form's
 * loaders. ShowRecent rebuilds the menu whenever the stored list changes.
 */
#include "app/MainWindowFiles.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "app/MainWindow.h"
#include "app/MainWindowSessions.h"
#include "app/UserPreferences.h"
#include "camera/CameraGps.h"
#include "export/OutputFiles.h"

namespace {
const char* const RecentSetting = "Files/Recent";
constexpr int RecentCount = 10;

QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    // A null or URL-less payload gives an empty list, which the event filter treats as nothing to
    // accept; non-local URLs are skipped.
    if (data == nullptr || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}
}  // namespace

TFilesController::TFilesController(TFormMain& form) : QObject(&form), form_(form) {
    MenuRecent = form_.MenuFile->addMenu(tr("最近使ったファイル(&M)"));
    MenuRecent->setObjectName(QStringLiteral("MenuRecent"));
    ShowRecent();
    form_.setAcceptDrops(true);
    form_.installEventFilter(this);
}

QStringList TFilesController::RecentFiles() const {
    return UserPreferences().value(RecentSetting).toStringList();
}

void TFilesController::Read(const QString& path) {
    // Paths are kept absolute and each only once, so a relative and a full name of one file match.
    const QString full = QFileInfo(path).absoluteFilePath();
    if (!read_.contains(full)) read_ << full;
}

bool TFilesController::RefuseAsOutput(const QString& output,
                                      const std::vector<std::string>& inputs) {
    std::vector<std::string> files = inputs;
    // Each file read adds its recording's files, so an output named like a camera chapter is
    // refused too.
    for (const QString& path : read_) {
        const std::vector<std::string> recording = RecordingFiles(path.toStdString());
        files.insert(files.end(), recording.begin(), recording.end());
    }
    const std::string input = InputNamedBy(output.toStdString(), files);
    // An empty result from InputNamedBy means the output matches none of the files, and the export
    // may go on.
    if (input.empty()) return false;
    form_.ShowError(tr("%1 は入力のファイル %2 です。出力には別の名前を付けてください。")
                        .arg(output, QString::fromStdString(input)));
    return true;
}

void TFilesController::Remember(const QString& path) {
    Read(path);
    const QString full = QFileInfo(path).absoluteFilePath();
    QStringList list = RecentFiles();
    // Removing before prepending moves a file already listed to the top instead of listing it
    // twice.
    list.removeAll(full);
    list.prepend(full);
    while (list.size() > RecentCount) list.removeLast();
    UserPreferences().setValue(RecentSetting, list);
    // The menu is rebuilt on each change, so its items always match the stored list.
    ShowRecent();
}

void TFilesController::ShowRecent() {
    MenuRecent->clear();
    const QStringList list = RecentFiles();
    for (int i = 0; i < list.size(); ++i) {
        const QString& path = list[i];
        // "&1 name" ... "1&0 name": the first nine and the tenth by their digit.
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
        // Doubling '&' keeps a file name's own ampersands from becoming menu accelerators.
        QAction* a = MenuRecent->addAction(number + QStringLiteral("  ") +
                                           QFileInfo(path).fileName().replace('&', "&&"));
        a->setToolTip(path);
        // The lambda keeps its own copy of the path, so the item opens the file it was made for
        // even after the menu changes.
        connect(a, &QAction::triggered, this, [this, path] { RecentClick(path); });
    }
    // An empty list leaves the submenu disabled rather than opening an empty menu.
    MenuRecent->setEnabled(!list.isEmpty());
}

void TFilesController::RecentClick(const QString& path) {
    // A missing file is dropped from the stored list and the menu before the user is told.
    if (!QFileInfo(path).isFile()) {
        QStringList list = RecentFiles();
        list.removeAll(path);
        UserPreferences().setValue(RecentSetting, list);
        ShowRecent();
        form_.Dialogs().ShowInfo(
            &form_, tr("%1 が見つからないため、最近使ったファイルから外しました。").arg(path));
        return;
    }
    OpenFile(path);
}

bool TFilesController::OpenFile(const QString& path) {
    // Nothing opens while an export runs, because the export is still reading the loaded runs.
    if (form_.ExportRunning()) return false;
    const QString suffix = QFileInfo(path).suffix().toLower();
    bool taken = false;
    // Course maps take no slot, so full slots refuse only runs and sessions.
    if (suffix == QLatin1String("pth")) {
        taken = form_.LoadCourseMapFile(path);
    } else {
        TModel& model = form_.Model();
        if (model.LapDtCount >= model.MaxSlots) return false;
        // A ".dtb" always loads as a run; any other file that IsSessionOrCameraFile recognises
        // loads as a session, and the rest load as a run.
        taken = suffix != QLatin1String("dtb") && IsSessionOrCameraFile(path.toStdString())
                    ? form_.Sessions->LoadSessionFile(path)
                    : form_.LoadRun(path);
    }
    // The view is repainted even when nothing was taken.
    form_.PaintBoxViewPaint();
    return taken;
}

void TFilesController::OpenFiles(const QStringList& paths) {
    int loaded = 0;
    int left = 0;
    for (const QString& path : paths) {
        const TModel& model = form_.Model();
        // The slot check is made again for each file, because each loaded run takes a slot; maps
        // are never counted or left out.
        const bool map =
            QFileInfo(path).suffix().compare(QLatin1String("pth"), Qt::CaseInsensitive) == 0;
        if (!map && model.LapDtCount >= model.MaxSlots) {
            ++left;
            continue;
        }
        // Maps do not count towards loaded, so the note speaks of runs only.
        if (OpenFile(path) && !map) ++loaded;
    }
    SayLeftOut(loaded, left);
}

void TFilesController::SayLeftOut(int loaded, int left) {
    // No file left out means no note; with loaded 2 and left 3 the note says 2 were read and 3
    // were not.
    if (left <= 0) return;
    form_.Dialogs().ShowInfo(
        &form_, loaded > 0 ? tr("%1 個の走行を読み込みました。空きスロットがないため、残りの "
                                "%2 個は読み込んでいません。")
                                 .arg(loaded)
                                 .arg(left)
                           : tr("空きスロットがないため、走行を読み込んでいません。走行を削除"
                                "してから読み込んでください。"));
}

bool TFilesController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &form_ && event->type() == QEvent::DragEnter) {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        // A drag is accepted only with local files and no export running; the event is consumed
        // either way.
        if (!LocalFiles(drag->mimeData()).isEmpty() && !form_.ExportRunning())
            drag->acceptProposedAction();
        return true;
    }
    if (watched == &form_ && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = LocalFiles(drop->mimeData());
        // A drop with no local files is consumed without being accepted.
        if (files.isEmpty()) return true;
        drop->acceptProposedAction();
        OpenFiles(files);
        return true;
    }
    // Every other event, and every other object, goes on to the base filter.
    return QObject::eventFilter(watched, event);
}
