// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a .volt file on disk: the listing from record headers must give the directory the
// whole-file reader gives, and call the file sound exactly when every record reads in full.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "files/curve_file_listing.h"
#include "files/volt_file.h"

// Writes the input to a file, reads it from memory with ReadVoltIndex and from disk with
// ListVoltFile, and traps on the first difference. Index totals are compared first, then each
// entry's name and position, then the header fields of records that read in full. A record that
// does not read is left out of the header comparison and only clears everyRecordReads, which the
// listing's sound flag must match at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvel;
    // The process id keeps parallel fuzzer processes apart; within one process each input
    // overwrites the last.
    static const std::string path =
        "/tmp/fuzz_volt_listing_" + std::to_string(::getpid()) + ".volt";
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, out);
        std::fclose(out);
    } else {
        return 0;
    }
    const std::span<const uint8_t> file(data, size);
    const FileIndex index = ReadVoltIndex(file);
    const auto listing = ListVoltFile(path);
    if (!listing) __builtin_trap();
    // Equal sizes must be established here, because the loop below indexes both lists with the
    // same k.
    if (listing->index.fileCurveCount != index.fileCurveCount ||
        listing->index.damaged != index.damaged ||
        listing->index.entries.size() != index.entries.size() ||
        listing->headers.size() != index.entries.size())
        __builtin_trap();
    bool everyRecordReads = !index.damaged;
    for (size_t k = 0; k < index.entries.size(); ++k) {
        const FileIndexEntry& a = index.entries[k];
        const FileIndexEntry& b = listing->index.entries[k];
        if (a.rawName != b.rawName || a.name != b.name || a.position != b.position)
            __builtin_trap();
        const VoltRecord record = ReadVoltRecord(file, static_cast<size_t>(a.position));
        if (record.status != RecordStatus::Ok) {
            everyRecordReads = false;
            continue;
        }
        const CurveHeader& header = listing->headers[k];
        if (header.pointCount != record.curve->GetCount() ||
            header.rawCount != record.curve->GetRawCount() ||
            header.params != record.curve->Params())
            __builtin_trap();
    }
    if (listing->sound != everyRecordReads) __builtin_trap();
    return 0;
}
