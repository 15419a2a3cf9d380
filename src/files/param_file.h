// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/curve_params.h"

namespace quorvel {

// The parameter file (.cfg), 250 bytes little-endian: int16 marker, then slots 0-61 of the
// pulse parameter set as int32. Slots 62 and 63 and the linear set are never stored.

inline constexpr int16_t kDefaultParamFileMarker = 2016;
inline constexpr int kParamFileSlots = 62;
inline constexpr size_t kParamFileSize = 2 + 4 * kParamFileSlots;

struct ParamFileContent {
    int16_t marker = 0;
    std::array<int32_t, kParamFileSlots> values{};
};

std::vector<uint8_t> ParamFileBytes(int16_t marker, const CurveParams& pulseSet);
// nullopt for fewer than 250 bytes; bytes beyond the 250th are ignored.
std::optional<ParamFileContent> ParseParamFile(std::span<const uint8_t> bytes);

enum class ParamFileStatus { Ok, CannotCreate, CannotOpen, TooShort };

// Writes the file in place of any existing one (through a flushed temporary file).
ParamFileStatus SaveParamFile(const std::string& path, int16_t marker, const CurveParams& pulseSet);
// Takes the marker and slots 0-61 into pulseSet; on any failure both stay as they were.
ParamFileStatus ReadParamFile(const std::string& path, int16_t& marker, CurveParams& pulseSet);

// ".cfg" added unless the last four characters, in lower case, are ".cfg".
std::string WithCfgExtension(const std::string& path);

}  // namespace quorvel
