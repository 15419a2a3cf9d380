// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

namespace quorvel {

// Text is UTF-8 inside the program and single-byte Windows-1250 in files; these convert at the
// file boundary. A character that Windows-1250 lacks is written as '?'.
std::string Utf8ToCp1250(const std::string& utf8);
std::string Cp1250ToUtf8(const std::string& cp1250);

// Length in characters (code points), and the first maxChars characters of a UTF-8 text.
size_t Utf8Length(const std::string& utf8);
std::string Utf8Truncate(const std::string& utf8, size_t maxChars);

// The last keep characters of a UTF-8 text longer than keep, the first three of them replaced
// by "..."; a text of at most keep characters is returned whole.
std::string ShortenTail(const std::string& utf8, size_t keep);

// Lower and upper case of a UTF-8 text, Polish letters included.
std::string Utf8Lower(const std::string& utf8);
std::string Utf8Upper(const std::string& utf8);

}  // namespace quorvel
