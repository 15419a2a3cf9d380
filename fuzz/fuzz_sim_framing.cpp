// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the stream the simulated analyzer's socket receives, delivered in pieces
// of every size: the framing must cut exactly one command per 320 bytes, however they are split,
// and the analyzer must take each of them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/cell_config.h"
#include "sim/command_framer.h"
#include "sim/sim_analyzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvel;
    if (size < 1) return 0;
    sim::CommandFramer framer;
    sim::SimAnalyzer analyzer(sim::DefaultCell(), 1);
    std::vector<protocol::FrameBytes> frames;
    size_t commands = 0;
    size_t at = 0;
    std::vector<uint8_t> stream;  // what the framing has received, to check what it cuts
    while (at < size) {
        // The byte at the cut chooses the length of the piece, 1 to 700 bytes.
        const size_t piece = std::min<size_t>(size - at, 1 + (data[at] * 11u) % 700u);
        framer.Append(data + at, piece);
        stream.insert(stream.end(), data + at, data + at + piece);
        at += piece;
        protocol::CommandBytes bytes{};
        while (framer.Next(bytes)) {
            if (!std::equal(bytes.begin(), bytes.end(),
                            stream.begin() + static_cast<std::ptrdiff_t>(commands * bytes.size())))
                __builtin_trap();
            ++commands;
            analyzer.OnCommand(bytes);
            analyzer.Advance(50, frames);
            if (frames.size() > 100000) frames.clear();
        }
        if (framer.Pending() >= protocol::kCommandSize) __builtin_trap();
    }
    if (commands != size / protocol::kCommandSize) __builtin_trap();
    if (framer.Pending() != size % protocol::kCommandSize) __builtin_trap();
    return 0;
}
