// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a .volt file: the index, every record by place and by name, and the check.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/curve_store.h"
#include "files/volt_append.h"
#include "files/volt_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvel;
    const std::span<const uint8_t> file(data, size);
    const FileIndex index = ReadVoltIndex(file);
    CurveStore store;
    for (int k = 0; k < static_cast<int>(index.entries.size()); ++k) {
        const CurveReadResult read = ReadVoltEntry(file, index, k, "f.volt", store);
        if (read.code == 1) {
            // A curve that was read must be writable again into a record of its stated size.
            const Curve& curve = *store.At(read.first);
            std::vector<uint8_t> record;
            AppendVoltRecord(record, curve, "x");
            if (static_cast<int64_t>(record.size()) != VoltRecordLength(curve, "x"))
                __builtin_trap();
        }
    }
    if (!index.entries.empty()) ReadVoltCurve(file, index.entries.back().name, "f.volt", store);
    CheckVoltBytes(file);
    return 0;
}
