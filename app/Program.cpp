#include "app/Program.h"

#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "app/CommandLine.h"
#include "app/Headless.h"
#include "app/Unit1.h"

namespace {
int RunWindow(const TCommandLine& cl, const TEdition& edition) {
    TFormMain form(edition);
    for (const std::string& run : cl.Runs) {
        if (form.Model().LapDtCount >= form.Model().MaxSlots) break;
        form.LoadRun(QString::fromStdString(run));
    }
    if (!cl.CourseMap.empty()) form.LoadCourseMapFile(QString::fromStdString(cl.CourseMap));
    form.show();
    return QApplication::exec();
}
}  // namespace

int RunProgram(int argc, char** argv, const TEdition& edition) {
    // The writer reports every failure in its own messages; the library's notes stay quiet.
    av_log_set_level(AV_LOG_ERROR);
    const std::string program(edition.ProgramName);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto cl = ParseCommandLine(args, error);
    if (!cl) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(), UsageText(program).c_str());
        return ExitUsage;
    }
    switch (cl->Mode) {
        case TCommandLine::TMode::Help:
            std::fputs(UsageText(program).c_str(), stdout);
            return ExitDone;
        case TCommandLine::TMode::Version:
            std::printf("%s %s\n", program.c_str(), K2A_VERSION);
            return ExitDone;
        case TCommandLine::TMode::Window:
            break;
        case TCommandLine::TMode::Frame:
        case TCommandLine::TMode::Export:
        case TCommandLine::TMode::ListCompressors:
            // No window: the offscreen platform serves fonts and painting without a display.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            break;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestr2Avi"));
    switch (cl->Mode) {
        case TCommandLine::TMode::Frame:
            return RunFrameSnapshot(*cl, edition);
        case TCommandLine::TMode::Export:
            return RunHeadlessExport(*cl, edition);
        case TCommandLine::TMode::ListCompressors:
            return RunListCompressors(edition);
        default:
            return RunWindow(*cl, edition);
    }
}
