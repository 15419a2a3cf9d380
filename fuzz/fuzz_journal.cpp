// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a recovery journal: what is read must be consistent, and every prefix of the
// bytes (a torn tail) must read as a prefix of the whole.
#include <cstddef>
#include <cstdint>
#include <span>

#include "files/measurement_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvel;
    const std::span<const uint8_t> bytes(data, size);
    const auto all = ReadJournal(bytes);
    for (const JournalCurve& c : all) {
        if (c.time.size() != c.current.size() || c.potential.size() != c.current.size())
            __builtin_trap();
    }
    const auto torn = ReadJournal(bytes.first(size / 2));
    if (torn.size() > all.size()) __builtin_trap();
    for (size_t k = 0; k < torn.size(); ++k) {
        if (torn[k].params != all[k].params || torn[k].current.size() > all[k].current.size())
            __builtin_trap();
    }
    return 0;
}
