// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

// Where the analyzer listens: a host name or IPv4 address and a TCP port.
struct AnalyzerAddress {
    std::string host = "127.0.0.1";
    uint16_t port = 7001;
};

// "HOST" or "HOST:PORT" (port 1-65535 in decimal digits); nullopt for anything else. A host is
// 1-253 printable characters without spaces or colons. A missing port keeps defaultPort.
std::optional<AnalyzerAddress> ParseAnalyzerAddress(const std::string& text,
                                                    uint16_t defaultPort = 7001);

}  // namespace quorvel
