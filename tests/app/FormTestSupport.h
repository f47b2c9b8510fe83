#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <QWheelEvent>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/MainWindow.h"
#include "app/MainWindowComposite.h"
#include "app/MainWindowOutput.h"
#include "app/MainWindowPlayback.h"
#include "app/MainWindowSessions.h"
#include "rundata/DtbFormat.h"
#include "support/TestSupport.h"

namespace formtest {

inline QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// A turn of the mouse wheel over `target` at `local`.
inline void Wheel(QWidget* target, QPoint local, int delta) {
    const QPointF global = target->mapToGlobal(QPointF(local));
    QWheelEvent event(QPointF(local), global, QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// Answers the window's dialogs from a script and records the error boxes.
class ScriptedDialogs : public TDialogs {
  public:
    std::optional<QString> OpenDtb(QWidget*, const QString&) override { return Next(); }
    std::optional<QString> OpenPth(QWidget*, const QString&) override { return Next(); }
    std::optional<QString> SaveAvi(QWidget*, const QString&) override { return Next(); }
    std::optional<QString> SaveMedia(QWidget*, const QString&, bool) override { return Next(); }
    // Takes MediaAnswer when one is set (else the choice as offered); records what was offered.
    bool MediaOptions(QWidget*, TMediaChoice& choice, TMediaContainer) override {
        ++MediaAsked;
        MediaOffered = choice;
        if (MediaAnswer) choice = *MediaAnswer;
        return MediaAccept;
    }
    std::optional<QString> OpenSession(QWidget*, const QString&) override { return Next(); }
    // The lap list: records what it shows and answers from LapAnswers (none left: cancel).
    std::optional<std::vector<int>> ChooseLaps(QWidget*, const QString&, const QString& report,
                                               const std::vector<TLapListRow>& rows,
                                               TUnits units) override {
        LapLists.push_back(rows);
        LapUnits.push_back(units);
        LapReports << report;
        if (LapAnswers.empty()) return std::nullopt;
        auto answer = LapAnswers.front();
        LapAnswers.erase(LapAnswers.begin());
        return answer;
    }
    void ShowError(QWidget*, const QString& message) override { Errors << message; }
    void ShowInfo(QWidget*, const QString& message) override { Infos << message; }
    // The notice of an export done: recorded, its details as any notice's, answered DoneAnswer.
    TExportDoneChoice ExportDone(QWidget*, const QString& file, const QString& details) override {
        DoneFiles << file;
        if (!details.isEmpty()) Infos << details;
        return DoneAnswer;
    }
    bool Confirm(QWidget*, const QString& question) override {
        Questions << question;
        return ConfirmAnswer;
    }

    QStringList Answers;  // taken from the front; none left, or a null string: cancel
    int Asked = 0;
    QStringList Errors;
    QStringList Infos;
    int MediaAsked = 0;
    TMediaChoice MediaOffered;
    std::optional<TMediaChoice> MediaAnswer;
    bool MediaAccept = true;
    std::vector<std::optional<std::vector<int>>> LapAnswers;
    std::vector<std::vector<TLapListRow>> LapLists;
    std::vector<TUnits> LapUnits;
    QStringList LapReports;
    QStringList Questions;
    bool ConfirmAnswer = true;
    QStringList DoneFiles;
    TExportDoneChoice DoneAnswer = TExportDoneChoice::Close;

  private:
    std::optional<QString> Next() {
        ++Asked;
        const QString answer = Answers.isEmpty() ? QString() : Answers.takeFirst();
        if (answer.isNull()) return std::nullopt;
        return answer;
    }
};

// A straight run heading north from (lat0, lon0): one sample a second at `speed` km/h, with a
// speed change so the speed range is not empty.
inline std::vector<TLapDtSample> StraightRun(long double lat0, long double lon0, int samples,
                                             long double speed = 50) {
    std::vector<TLapDtSample> out;
    for (int i = 0; i < samples; ++i) {
        TLapDtSample s;
        s.ElapsedSec = i;
        s.ElapsedDays = i / 86400.0;
        s.Lat = lat0 + i * 0.0001L;
        s.Lon = lon0;
        s.Speed = speed + i;
        s.Heading = 180;
        s.SatCount = 8;
        out.push_back(s);
    }
    return out;
}

// Runs the event loop while `busy` answers true (at most two minutes).
inline void WaitWhile(const std::function<bool()>& busy) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!busy()) loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the window's export has ended.
inline void WaitForExport(TFormMain& f) {
    WaitWhile([&] { return f.ExportRunning(); });
}

// Whether a temporary file of a writer is left in the folder.
inline bool TemporaryLeftIn(const std::filesystem::path& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".part") return true;
    return false;
}

// A window with its settings and documents in a temporary folder, answering dialogs from a script.
struct Window {
    explicit Window(const TEdition& edition)
        : dialogs(std::make_shared<ScriptedDialogs>()),
          form(edition, dialogs, {Q(dir.Path()), Q(dir.Path())}) {}

    std::filesystem::path WriteRun(const std::string& name, const std::vector<TLapDtSample>& s) {
        auto path = dir / name;
        WriteDtbFile(path.string(), s);
        return path;
    }
    // Loads through the load button with the dialog answering `path`.
    void LoadByButton(const std::filesystem::path& path) {
        dialogs->Answers.push_back(Q(path));
        form.SpeedButtonLoadClick();
    }

    testsupport::TempDir dir;
    std::shared_ptr<ScriptedDialogs> dialogs;
    TFormMain form;
};

}  // namespace formtest
