// Fuzz target: the TrackAddict and RaceRender CSV session reader, lap splitting at the file's
// start line and lap numbers, and lap runs (checks in SessionInput.h).

#include <cstddef>
#include <cstdint>

#include "SessionInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sessioninput::RunInput(&ReadTrackAddict, data, size);
    return 0;
}
