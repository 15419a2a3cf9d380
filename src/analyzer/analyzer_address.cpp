// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyzer/analyzer_address.h"

#include <algorithm>

namespace quorvel {

namespace {

// Splits the text at its last colon, checks the host by length and characters and then the port by
// digits and range, and gives nullopt at the first check that fails.
constexpr size_t kMaxHostLength = 253;

bool HostCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7F && c != ':';
}

}  // namespace

std::optional<AnalyzerAddress> ParseAnalyzerAddress(const std::string& text, uint16_t defaultPort) {
    AnalyzerAddress address;
    address.port = defaultPort;
    // The last colon splits, so "a:b:80" leaves the host "a:b", which HostCharacter then refuses.
    const size_t colon = text.rfind(':');
    address.host = colon == std::string::npos ? text : text.substr(0, colon);
    if (address.host.empty() || address.host.size() > kMaxHostLength ||
        !std::all_of(address.host.begin(), address.host.end(), HostCharacter)) {
        return std::nullopt;
    }
    if (colon != std::string::npos) {
        const std::string portText = text.substr(colon + 1);
        // At most five digits keep the sum below at 99999 or less, so the int cannot overflow
        // before the range check.
        if (portText.empty() || portText.size() > 5 ||
            portText.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        int port = 0;
        for (const char c : portText) port = port * 10 + (c - '0');
        if (port < 1 || port > 65535) return std::nullopt;
        address.port = static_cast<uint16_t>(port);
    }
    return address;
}

}  // namespace quorvel
