// Fuzz target: the .pth reader and its text helpers (what is checked is in PthInput.h).

#include <cstddef>
#include <cstdint>

#include "PthInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::TScratch scratch;
    pthinput::RunInput(data, size, scratch);
    return 0;
}
