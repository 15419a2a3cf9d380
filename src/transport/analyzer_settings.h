// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

// The analyzer's address, kept in the program's settings (QSettings "Quorvel"/"Quorvel", keys
// analyzer/host and analyzer/port).
struct AnalyzerAddress {
    std::string host = "127.0.0.1";
    uint16_t port = 7001;
};

AnalyzerAddress LoadAnalyzerAddress();
void SaveAnalyzerAddress(const AnalyzerAddress& address);

// "HOST" or "HOST:PORT" (port 1-65535); nullopt for anything else. A missing port keeps
// defaultPort.
std::optional<AnalyzerAddress> ParseAnalyzerAddress(const std::string& text,
                                                    uint16_t defaultPort = 7001);

}  // namespace quorvel
