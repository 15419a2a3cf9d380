// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a parameter file: parsed, written back and parsed again unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "files/param_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvel;
    const auto content = ParseParamFile(std::span<const uint8_t>(data, size));
    if (!content) {
        if (size >= kParamFileSize) __builtin_trap();
        return 0;
    }
    CurveParams set{};
    for (size_t s = 0; s < content->values.size(); ++s) set[s] = content->values[s];
    const std::vector<uint8_t> again = ParamFileBytes(content->marker, set);
    if (again.size() != kParamFileSize || !std::equal(again.begin(), again.end(), data))
        __builtin_trap();
    return 0;
}
