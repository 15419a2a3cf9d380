// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/curve_file_index.h"

namespace quorvel {

namespace {

unsigned char LowerCp1250(unsigned char b) {
    if (b >= 'A' && b <= 'Z') return static_cast<unsigned char>(b + 32);
    switch (b) {
        case 0x8A:  // Š
        case 0x8C:  // Ś
        case 0x8D:  // Ť
        case 0x8E:  // Ž
        case 0x8F:  // Ź
            return static_cast<unsigned char>(b + 0x10);
        case 0xA3:
            return 0xB3;  // Ł
        case 0xA5:
            return 0xB9;  // Ą
        case 0xAA:
            return 0xBA;  // Ş
        case 0xAF:
            return 0xBF;  // Ż
        case 0xBC:
            return 0xBE;  // Ľ
        default:
            break;
    }
    // À..Þ map to à..þ, except the multiplication sign, which has no case.
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<unsigned char>(b + 0x20);
    return b;
}

}  // namespace

std::string FoldCaseCp1250(const std::string& cp1250) {
    std::string out(cp1250);
    for (char& c : out) c = static_cast<char>(LowerCp1250(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace quorvel
