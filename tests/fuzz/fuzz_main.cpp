// libFuzzer entry point of one reader; NEMRIX_FUZZ_TARGET names it ("project", "ini", "library").
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const nemrix::fuzz::TTarget target = nemrix::fuzz::TargetNamed(NEMRIX_FUZZ_TARGET);
    return target(data, size);
}
