// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text_codec.h"

#include <array>
#include <cstdint>

namespace quorvel {
namespace {

// Unicode code points of Windows-1250 bytes 0x80-0xFF; 0 marks the five unassigned bytes.
constexpr std::array<uint16_t, 128> kHighHalf = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

// Decodes one UTF-8 sequence at s[i]; malformed input yields U+FFFD and advances one byte.
char32_t NextCodePoint(const std::string& s, size_t& i) {
    // The cast to unsigned keeps bytes from 0x80 up positive where char is signed, so the shifts
    // and comparisons below see 0 to 255.
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the length of the sequence: 0xC5 >> 5 is 6, so two
    // bytes. A continuation byte (0x80-0xBF) matches no pattern and gives 0.
    int len = b0 < 0x80           ? 1
              : (b0 >> 5) == 0x6  ? 2
              : (b0 >> 4) == 0xE  ? 3
              : (b0 >> 3) == 0x1E ? 4
                                  : 0;
    // The second test refuses a sequence cut short by the end of the text, which also keeps the
    // loop below from reading past it.
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask drops the length bits of the first byte; each further byte then adds six bits. For
    // C4 85, 0xC4 & 0x1F is 4, and (4 << 6) | 5 gives 0x105.
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        // Only the first byte is given up here, because the byte that broke the sequence may start
        // a character itself: C5 41 yields U+FFFD and then 'A'.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(len);
    return cp;
}

// The reverse of NextCodePoint: takes the shortest form that holds cp and spreads its bits from
// the top, six to each continuation byte. 0x142 becomes 0xC0 | 5 and 0x80 | 2, that is C5 82.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Upper-case partner of a lower-case letter of Latin-1 and Latin Extended-A (the Polish
// letters among them), or 0.
char32_t UpperOf(char32_t cp) {
    if (cp >= 'a' && cp <= 'z') return cp - 0x20;
    // 0xF7 is the division sign, not a letter. 0xFF is left out because its capital, U+0178, does
    // not lie 0x20 below it.
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
    // In these blocks a capital stands right before its small letter, but which of the two is even
    // changes between ranges: 0x105 is odd and maps to 0x104, 0x142 is even and maps to 0x141.
    const bool evenUpper = (cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177);
    const bool oddUpper = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
    if (evenUpper && (cp % 2) == 1) return cp - 1;
    if (oddUpper && (cp % 2) == 0) return cp - 1;
    return 0;
}

char32_t LowerOf(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
    // Asks UpperOf about the next code point instead of repeating the ranges, so a change to them
    // there holds in both directions. 0x104 gives 0x105; 0x105 gives 0, since 0x106 is itself a
    // capital.
    if (cp >= 0x100 && cp < 0x17F && UpperOf(cp + 1) == cp) return cp + 1;
    return 0;
}

// map returns 0 for a character without a partner, which is then copied as it is. Malformed bytes
// come out as U+FFFD, three bytes for one, so the result can be longer than the input.
template <typename Map>
std::string MapCase(const std::string& utf8, Map map) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        const char32_t mapped = map(cp);
        AppendUtf8(out, mapped != 0 ? mapped : cp);
    }
    return out;
}

}  // namespace

// Writes one byte for each decoded character. Malformed input arrives as U+FFFD, which the table
// lacks, so it becomes '?' as well.
std::string Utf8ToCp1250(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        char byte = '?';
        for (size_t k = 0; k < kHighHalf.size(); ++k) {
            if (kHighHalf[k] != 0 && kHighHalf[k] == cp) {
                // The position in the table is the byte less 0x80: 0x0142 stands at index 51,
                // which gives 0xB3.
                byte = static_cast<char>(0x80 + k);
                break;
            }
        }
        out += byte;
    }
    return out;
}

std::string Cp1250ToUtf8(const std::string& cp1250) {
    std::string out;
    // An estimate that leaves room for some letters growing to two or three bytes; the string
    // still grows by itself when it is too small.
    out.reserve(cp1250.size() + cp1250.size() / 4);
    for (const char c : cp1250) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            const uint16_t cp = kHighHalf[b - 0x80];
            // An unassigned byte turns into a plain '?', so converting the text back does not
            // restore it.
            AppendUtf8(out, cp == 0 ? U'?' : cp);
        }
    }
    return out;
}

size_t Utf8Length(const std::string& utf8) {
    size_t n = 0;
    // NextCodePoint moves i while the loop counts, and each malformed byte it skips counts as one
    // character.
    for (size_t i = 0; i < utf8.size(); ++n) NextCodePoint(utf8, i);
    return n;
}

std::string Utf8Truncate(const std::string& utf8, size_t maxChars) {
    size_t i = 0;
    // i stops only between decoded characters, so the cut never splits one. With maxChars at or
    // above the length, i reaches the end and the whole text is returned.
    for (size_t n = 0; n < maxChars && i < utf8.size(); ++n) NextCodePoint(utf8, i);
    return utf8.substr(0, i);
}

std::string ShortenTail(const std::string& utf8, size_t keep) {
    const size_t length = Utf8Length(utf8);
    // Below 3 there is no room for the dots, so the text comes back whole even though it is longer
    // than keep.
    if (length <= keep || keep < 3) return utf8;
    // Skip the first length - keep + 3 characters, then put the dots in front of the rest.
    size_t skip = length - keep + 3;
    size_t i = 0;
    while (skip > 0 && i < utf8.size()) {
        NextCodePoint(utf8, i);
        --skip;
    }
    // With 10 characters and keep 6, 7 were skipped: the 3 left and the 3 dots make 6.
    return "..." + utf8.substr(i);
}

std::string Utf8Lower(const std::string& utf8) {
    return MapCase(utf8, LowerOf);
}

std::string Utf8Upper(const std::string& utf8) {
    return MapCase(utf8, UpperOf);
}

}  // namespace quorvel
