// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Letter case of the names the program itself defines (file extensions, slot names). These are
// ASCII, so only A-Z fold, whatever the process locale.

std::string AsciiLower(std::string text);
bool SameIgnoringCase(std::string_view a, std::string_view b);
bool EndsWithIgnoringCase(std::string_view text, std::string_view tail);

// path with ext appended unless it already ends with ext in any letter case.
std::string WithExtension(const std::string& path, std::string_view ext);

}  // namespace quorvel
