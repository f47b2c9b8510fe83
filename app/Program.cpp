#include "app/Program.h"

#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <string>
#include <vector>

#include "app/AnalysisCommand.h"
#include "app/AnalysisController.h"
#include "app/CommandLine.h"
#include "app/CompositeCommand.h"
#include "app/Headless.h"
#include "app/Language.h"
#include "app/MainWindow.h"
#include "app/MainWindowSessions.h"
#include "app/MainWindowUnits.h"
#include "app/SideBySideCommand.h"
#include "camera/CameraGps.h"
#include "export/OutputFiles.h"
#include "export/VideoServices.h"

namespace {
int RunWindow(const TCommandLine& cl, const TEdition& edition) {
    InstallTranslations(WindowLanguage(LanguageByName(cl.Lang), QLocale::system().name()));
    TFormMain form(edition);
    if (cl.Units) form.Units->Use(*cl.Units);  // for this run, the saved choice kept
    for (const std::string& run : cl.Runs) {
        if (form.Model().LapDtCount >= form.Model().MaxSlots) break;
        if (IsSessionOrCameraFile(run)) {
            QString report;
            form.Sessions->LoadSessionLaps(QString::fromStdString(run), cl.Laps,
                                           cl.Gate ? &*cl.Gate : nullptr, report);
            if (!report.isEmpty()) std::fprintf(stderr, "%s\n", report.toStdString().c_str());
            continue;
        }
        form.LoadRun(QString::fromStdString(run));
    }
    if (!cl.CourseMap.empty()) form.LoadCourseMapFile(QString::fromStdString(cl.CourseMap));
    form.Analysis().TakeCommandLine(cl);
    form.show();
    return QApplication::exec();
}

// Drops what Qt prints that the user cannot act on; everything else goes to Qt's own output.
QtMessageHandler QtDefaultHandler = nullptr;
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Without XDG_RUNTIME_DIR (root, a bare session) Qt uses a private folder of its own.
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    if (QtDefaultHandler) QtDefaultHandler(type, context, message);
}
}  // namespace

int RunProgram(int argc, char** argv, const TEdition& edition) {
    // The writer reports every failure in its own messages; the library's notes stay quiet.
    QuietFfmpegLog();
    QtDefaultHandler = qInstallMessageHandler(QuietMessages);
    const std::string program(edition.ProgramName);
    // No window: the offscreen platform serves fonts and painting without a display.
    if (WantsNoWindow(std::vector<std::string>(argv + 1, argv + argc))) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Ctrl+C or a stop from the system leaves no temporary file behind.
        StopOnSignals();
    }
    // The application takes Qt's own options (-style, -platform, ...) out of the arguments first.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestr2Avi"));
    std::vector<std::string> args;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
    std::string error;
    const auto cl = ParseCommandLine(args, error);
    if (!cl) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(),
                     UsageText(program).c_str());
        return ExitUsage;
    }
    switch (cl->Mode) {
        case TCommandLine::TMode::Help:
            std::fputs(UsageText(program).c_str(), stdout);
            return ExitDone;
        case TCommandLine::TMode::Version:
            std::printf("%s %s\n", program.c_str(), K2A_VERSION);
            return ExitDone;
        case TCommandLine::TMode::Frame:
            return RunFrameSnapshot(*cl, edition);
        case TCommandLine::TMode::Export:
            if (cl->Cameras.size() > 1) return RunSideBySideExport(*cl, edition);
            if (!cl->Onto.empty()) return RunCompositeExport(*cl, edition);
            return RunHeadlessExport(*cl, edition);
        case TCommandLine::TMode::ListCompressors:
            return RunListCompressors(edition);
        case TCommandLine::TMode::WriteDtb:
            return RunWriteDtb(*cl, edition);
        case TCommandLine::TMode::Analysis:
            return RunAnalysis(*cl, edition);
        case TCommandLine::TMode::Window:
            break;
    }
    return RunWindow(*cl, edition);
}
