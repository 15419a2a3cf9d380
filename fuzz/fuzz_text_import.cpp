// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a text file of points: the reader never reads outside them, and what it
// accepts has columns of one length and a fault line only when it refuses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files/text_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvel;
    const auto r = ParseCurveText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (r.potential.size() != r.current.size()) std::abort();
    if (r.hasTime != !r.time.empty() || (r.hasTime && r.time.size() != r.current.size()))
        std::abort();
    if ((r.status == TextImportResult::Status::BadLine) != (r.line > 0)) std::abort();
    return 0;
}
