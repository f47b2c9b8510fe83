#include "app/Program.h"

#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Unit1.h"

namespace {
enum ExitStatus { ExitDone = 0, ExitUsage = 2, ExitInput = 3, ExitOutput = 4 };

int RunWindow(const TCommandLine& cl, const TEdition& edition) {
    TFormMain form(edition);
    for (const std::string& run : cl.Runs) {
        if (form.Model().LapDtCount >= form.Model().MaxSlots) break;
        form.LoadRun(QString::fromStdString(run));
    }
    form.show();
    return QApplication::exec();
}
}  // namespace

int RunProgram(int argc, char** argv, const TEdition& edition) {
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
        default:
            std::fprintf(stderr, "%s: this mode is not available yet\n", program.c_str());
            return ExitUsage;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestr2Avi"));
    return RunWindow(*cl, edition);
}
