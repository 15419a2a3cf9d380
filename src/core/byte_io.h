// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvel::bytes {

// Little-endian access to the bytes of files and of the analyzer's wire format. The file
// readers take every count from a file through ByteReader, which refuses any read past its end
// instead of trusting the count.

template <typename T>
T FromLittle(T value) {
    if constexpr (std::endian::native == std::endian::little || sizeof(T) == 1) {
        return value;
    } else {
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(raw[i], raw[sizeof(T) - 1 - i]);
        std::memcpy(&value, raw, sizeof(T));
        return value;
    }
}

template <typename T>
T Load(const uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return FromLittle(value);
}

// A bounded cursor over [begin, end) of a byte span.
class ByteReader {
  public:
    ByteReader(std::span<const uint8_t> data, size_t pos = 0, size_t end = SIZE_MAX)
        : data_(data), pos_(pos), end_(end < data.size() ? end : data.size()) {}

    size_t Pos() const { return pos_; }
    size_t End() const { return end_; }
    size_t Remaining() const { return pos_ < end_ ? end_ - pos_ : 0; }
    bool Has(size_t n) const { return n <= Remaining(); }
    const uint8_t* Here() const { return data_.data() + pos_; }

    template <typename T>
    std::optional<T> Read() {
        if (!Has(sizeof(T))) return std::nullopt;
        const T value = Load<T>(Here());
        pos_ += sizeof(T);
        return value;
    }
    bool Skip(size_t n) {
        if (!Has(n)) return false;
        pos_ += n;
        return true;
    }
    // A NUL-terminated string; nullopt when no NUL comes before the end.
    std::optional<std::string> ReadCString() {
        const uint8_t* start = Here();
        const void* nul = std::memchr(start, 0, Remaining());
        if (nul == nullptr) return std::nullopt;
        const auto length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - start);
        std::string text(reinterpret_cast<const char*>(start), length);
        pos_ += length + 1;
        return text;
    }
    // A fixed-width text field: it ends at its first NUL or after all its bytes.
    std::optional<std::string> ReadFixedText(size_t width) {
        if (!Has(width)) return std::nullopt;
        const uint8_t* start = Here();
        const void* nul = std::memchr(start, 0, width);
        const size_t length =
            nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - start) : width;
        std::string text(reinterpret_cast<const char*>(start), length);
        pos_ += width;
        return text;
    }

  private:
    std::span<const uint8_t> data_;
    size_t pos_;
    size_t end_;
};

// Stores a little-endian value at p; the caller keeps sizeof(T) bytes there.
template <typename T>
void Store(uint8_t* p, T value) {
    value = FromLittle(value);
    std::memcpy(p, &value, sizeof(T));
}

// Appends little-endian values to a byte buffer.
template <typename T>
void Put(std::vector<uint8_t>& out, T value) {
    value = FromLittle(value);
    const auto* raw = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), raw, raw + sizeof(T));
}

inline void PutCString(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

}  // namespace quorvel::bytes
