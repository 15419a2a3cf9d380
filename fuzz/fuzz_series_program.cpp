// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a series program file: the reader never reads outside the bytes, and what it
// accepts keeps to the limits the measurement relies on.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analyzer/series_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvel;
    const SeriesReadResult r =
        ReadSeriesProgram(std::string_view(reinterpret_cast<const char*>(data), size));
    if (r.status != SeriesReadStatus::Ok) {
        if (!r.entries.empty()) __builtin_trap();
        return 0;
    }
    if (r.entries.empty() || r.entries.size() > static_cast<size_t>(kSeriesMaxEntries))
        __builtin_trap();
    if (!r.entries.front().measurementName.empty()) __builtin_trap();
    for (const SeriesEntry& e : r.entries) {
        if (e.repetitions > kSeriesMaxRepetitions || e.firstDelay > kSeriesMaxDelay ||
            e.repetitionDelay > kSeriesMaxDelay ||
            e.potentialProgram.size() > static_cast<size_t>(kSeriesMaxProgramValues))
            __builtin_trap();
    }
    SeriesProgram program;
    program.entries = r.entries;
    // Walking the whole series stays on valid entries and ends.
    if (program.GoToFirstMeasured()) {
        int steps = 0;
        do {
            (void)program.Current();
            if (++steps > kSeriesMaxEntries * (kSeriesMaxRepetitions + 1)) __builtin_trap();
        } while (program.Advance());
    }
    return 0;
}
