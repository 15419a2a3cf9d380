// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary text as the analyzer's address ("HOST[:PORT]"), as typed on the command line or in
// the connection dialog. An accepted address must print back to itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "analyzer/analyzer_address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto address = quorvel::ParseAnalyzerAddress(text, 7001);
    if (!address) return 0;
    if (address->host.empty() || address->port == 0) __builtin_trap();
    if (address->host.find_first_of(": \t\r\n") != std::string::npos) __builtin_trap();
    const auto again =
        quorvel::ParseAnalyzerAddress(address->host + ":" + std::to_string(address->port));
    if (!again || again->host != address->host || again->port != address->port) __builtin_trap();
    return 0;
}
