#include "app/Program.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <string>

int RunProgram(int argc, char** argv, const TEdition& edition) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", std::string(edition.ProgramName).c_str(), K2A_VERSION);
            return 0;
        }
    }
    QApplication app(argc, argv);
    return 0;
}
