// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analyzer/protocol.h"

namespace quorvel::sim {

// Cuts the byte stream the program sends into 320-byte commands, whatever pieces the socket
// delivers it in: bytes beyond the last whole command wait for the next piece.
class CommandFramer {
  public:
    void Append(const uint8_t* data, size_t size);
    // Takes the next whole command; false when fewer than 320 bytes wait.
    bool Next(protocol::CommandBytes& out);
    size_t Pending() const { return bytes_.size() - start_; }
    void Clear();

  private:
    std::vector<uint8_t> bytes_;
    size_t start_ = 0;  // the first byte not yet taken
};

}  // namespace quorvel::sim
