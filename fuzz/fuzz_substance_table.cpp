// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as JSON and as a substance table: the parser never reads outside them, what it
// accepts writes back to text that parses to the same text again, and an accepted table
// survives being encoded and decoded unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/json.h"
#include "evaluation/substance_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto parsed = ParseJson(text); parsed.value) {
        const std::string once = WriteJson(*parsed.value);
        const auto again = ParseJson(once);
        if (!again.value || WriteJson(*again.value) != once) std::abort();
    }
    const auto decoded = DecodeSubstanceTable(text);
    if (!decoded.table) return 0;
    const std::string encoded = EncodeSubstanceTable(*decoded.table);
    const auto back = DecodeSubstanceTable(encoded);
    if (!back.table || EncodeSubstanceTable(*back.table) != encoded) std::abort();
    return 0;
}
