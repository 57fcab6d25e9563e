// The libFuzzer entry of one target, chosen when it is compiled (QUILLET_FUZZ_ENTRY).
#include <cstddef>
#include <cstdint>

#include "targets/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return quillet::fuzz::QUILLET_FUZZ_ENTRY(data, size);
}
