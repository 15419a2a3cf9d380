// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/param_file.h"

#include "core/ascii_text.h"
#include "core/byte_io.h"
#include "files/file_io.h"

namespace quorvel {

// Converts a pulse parameter set to and from its fixed 250-byte form and moves that form to and
// from disk. SaveParamFile builds the bytes here and replaces the file through WriteFileSafely,
// while ReadParamFile loads the leading bytes and has ParseParamFile decode them. Both directions
// must keep the same layout.
std::vector<uint8_t> ParamFileBytes(int16_t marker, const CurveParams& pulseSet) {
    std::vector<uint8_t> out;
    out.reserve(kParamFileSize);
    bytes::Put<int16_t>(out, marker);
    for (int s = 0; s < kParamFileSlots; ++s)
        bytes::Put<int32_t>(out, pulseSet[static_cast<size_t>(s)]);
    return out;
}

std::optional<ParamFileContent> ParseParamFile(std::span<const uint8_t> data) {
    if (data.size() < kParamFileSize) return std::nullopt;
    ParamFileContent content;
    content.marker = bytes::Load<int16_t>(data.data());
    for (size_t s = 0; s < content.values.size(); ++s)
        content.values[s] = bytes::Load<int32_t>(data.data() + 2 + 4 * s);
    return content;
}

ParamFileStatus SaveParamFile(const std::string& path, int16_t marker,
                              const CurveParams& pulseSet) {
    return WriteFileSafely(path, ParamFileBytes(marker, pulseSet)) ? ParamFileStatus::Ok
                                                                   : ParamFileStatus::CannotCreate;
}

ParamFileStatus ReadParamFile(const std::string& path, int16_t& marker, CurveParams& pulseSet) {
    const ReadOnlyFile file(path);
    if (!file.IsOpen() || file.Size() < 0) return ParamFileStatus::CannotOpen;
    // Only the first 250 bytes belong to the parameter set; a longer file is read that far.
    uint8_t data[kParamFileSize];
    if (file.Size() < static_cast<int64_t>(kParamFileSize)) return ParamFileStatus::TooShort;
    if (!file.ReadAt(0, data, kParamFileSize)) return ParamFileStatus::CannotOpen;
    const auto content = ParseParamFile(data);
    // The buffer has exactly the size the parser needs, so content holds a value. Outputs are
    // assigned only from here on, after every failure return; later slots of pulseSet keep their
    // values.
    marker = content->marker;
    for (size_t s = 0; s < content->values.size(); ++s) pulseSet[s] = content->values[s];
    return ParamFileStatus::Ok;
}

std::string WithCfgExtension(const std::string& path) {
    return WithExtension(path, ".cfg");
}

}  // namespace quorvel
