// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ascii_text.h"

namespace quorvel {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string AsciiLower(std::string text) {
    for (char& c : text) c = Lower(c);
    return text;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() &&
           SameIgnoringCase(text.substr(text.size() - tail.size()), tail);
}

std::string WithExtension(const std::string& path, std::string_view ext) {
    return EndsWithIgnoringCase(path, ext) ? path : path + std::string(ext);
}

}  // namespace quorvel
