// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary text as a command-line option value: the whole-number parser takes only numbers
// within its bounds, written exactly; the terminal-safe form of a name holds no control byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/option_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvel::cli;
    if (size < 16) return 0;
    int64_t a = 0;
    int64_t b = 0;
    std::memcpy(&a, data, 8);
    std::memcpy(&b, data + 8, 8);
    const int64_t min = a < b ? a : b;
    const int64_t max = a < b ? b : a;
    const std::string_view text(reinterpret_cast<const char*>(data + 16), size - 16);

    if (const auto value = ParseWholeNumber(text, min, max)) {
        if (*value < min || *value > max) __builtin_trap();
        if (text.find_first_not_of("-0123456789") != std::string_view::npos) __builtin_trap();
        if (ParseWholeNumber(std::to_string(*value), min, max) != value) __builtin_trap();
    }
    if (const auto value = ParseInt(text, 1, 604800)) {
        if (*value < 1 || *value > 604800) __builtin_trap();
    }
    const std::string safe = TerminalSafe(text);
    for (const char c : safe) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) __builtin_trap();
    }
    return 0;
}
