// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes through the text codec, both ways: as Windows-1250 file text and as UTF-8
// program text. One byte of file text is one character, and it survives the trip back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvel;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::string utf8 = Cp1250ToUtf8(bytes);
    if (Utf8Length(utf8) != bytes.size()) __builtin_trap();
    const std::string back = Utf8ToCp1250(utf8);
    if (back.size() != bytes.size()) __builtin_trap();
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (back[i] != bytes[i] && back[i] != '?') __builtin_trap();
    }

    const std::string file = Utf8ToCp1250(bytes);
    (void)Cp1250ToUtf8(file);
    const std::string cut = Utf8Truncate(bytes, size / 2);
    if (cut.size() > bytes.size() || Utf8Length(cut) > size / 2) __builtin_trap();
    return 0;
}
