// Fuzz target: the FIT session reader, lap splitting and lap runs (checks in SessionInput.h).

#include <cstddef>
#include <cstdint>

#include "SessionInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sessioninput::RunInput(&ReadFit, data, size);
    return 0;
}
