// Fuzz target: the GPMF payload parser and the camera session it makes (checks in GpmfInput.h).

#include <cstddef>
#include <cstdint>

#include "GpmfInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gpmfinput::RunInput(data, size);
    return 0;
}
