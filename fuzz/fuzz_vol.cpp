// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a legacy .vol file: the directory and every record by place and by name.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/curve_store.h"
#include "files/vol_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvel;
    const std::span<const uint8_t> file(data, size);
    const FileIndex index = ReadVolIndex(file);
    CurveStore store;
    for (int k = 0; k < static_cast<int>(index.entries.size()); ++k)
        ReadVolEntry(file, index, k, "f.vol", store);
    if (!index.entries.empty()) ReadVolCurve(file, index.entries.back().name, "f.vol", store);
    return 0;
}
