// Fuzz target: a whole frame drawn from a fuzzed run and course map (the input's layout is in
// FrameInput.h).

#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FrameInput.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Lives for the whole process, as the application object of the program does.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::TScratch scratch;
    frameinput::RunInput(data, size, scratch);
    return 0;
}
