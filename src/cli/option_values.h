// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Strict parsing of command-line option values, without the toolkit so that it can be fuzzed
// on its own. A value is taken only when the whole text is exactly what is asked for: no
// spaces, no sign other than a leading '-', no trailing letters, nothing outside the bounds.
// A refused value ends the command with a message; it is never read as something else.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::cli {

// The longest time limit a command takes: a week, in seconds.
inline constexpr int kMaxTimeoutS = 7 * 24 * 3600;

// A whole number in decimal within [min, max].
std::optional<int64_t> ParseWholeNumber(std::string_view text, int64_t min, int64_t max);
std::optional<int> ParseInt(std::string_view text, int min = INT32_MIN, int max = INT32_MAX);

// The text of a name or path as it may stand in a column of terminal output: bytes below 0x20,
// DEL and backslash are written as \t, \n, \r, \\ or \xHH, so that a name can neither shift the
// columns nor send the terminal a control sequence. Bytes of valid UTF-8 pass unchanged;
// invalid bytes are written as \xHH, and so are the C1 control characters U+0080-U+009F.
std::string TerminalSafe(std::string_view text);

}  // namespace quorvel::cli
