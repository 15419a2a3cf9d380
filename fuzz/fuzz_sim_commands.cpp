// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the program's commands to the simulated analyzer (320 bytes each, the last
// one padded with zeros), each followed by a little of its clock; and the same bytes as a cell
// file. Nothing the wire can carry may crash it or make it run away.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/cell_config.h"
#include "sim/sim_analyzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvel;
    (void)sim::ParseCellFile(std::string(reinterpret_cast<const char*>(data), size));

    sim::SimAnalyzer analyzer(sim::DefaultCell(), 1);
    std::vector<protocol::FrameBytes> frames;
    for (size_t at = 0; at < size; at += protocol::kCommandSize) {
        protocol::CommandBytes bytes{};
        for (size_t i = 0; i < bytes.size() && at + i < size; ++i) bytes[i] = data[at + i];
        // Give parameter commands their length field, so that the bytes reach the measurement.
        if (bytes[0] == protocol::command::PulseParams) {
            protocol::PutU16(bytes.data() + 1, protocol::kPulseCommandLength);
        } else if (bytes[0] == protocol::command::LinearParams) {
            protocol::PutU16(bytes.data() + 1, protocol::kLinearCommandLength);
        }
        analyzer.OnCommand(bytes);
        analyzer.Advance(300, frames);
        if (frames.size() > 100000) frames.clear();
    }
    for (const auto& f : frames) {
        if (protocol::DecodeFrame(f).sampleCount > protocol::kMaxPulseSamples) __builtin_trap();
    }
    return 0;
}
