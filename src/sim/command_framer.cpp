// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/command_framer.h"

#include <algorithm>

namespace quorvel::sim {

void CommandFramer::Append(const uint8_t* data, size_t size) {
    // The taken bytes are dropped before the buffer grows, so it holds at most one command
    // plus the newest piece.
    if (start_ > 0) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    bytes_.insert(bytes_.end(), data, data + size);
}

bool CommandFramer::Next(protocol::CommandBytes& out) {
    if (Pending() < out.size()) return false;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(start_), out.size(), out.begin());
    start_ += out.size();
    return true;
}

void CommandFramer::Clear() {
    bytes_.clear();
    start_ = 0;
}

}  // namespace quorvel::sim
