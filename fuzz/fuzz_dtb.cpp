// Fuzz target: the .dtb reader and the state of the runs at times taken from the input (the
// input's layout is in DtbInput.h).

#include <cstddef>
#include <cstdint>

#include "DtbInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::TScratch scratch;
    dtbinput::RunInput(data, size, scratch);
    return 0;
}
