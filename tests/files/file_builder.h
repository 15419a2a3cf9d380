// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Builds curve-file bytes field by field, independently of the readers and writers under test,
// so that a fixture shows exactly the bytes a test is about.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::test {

class Bytes {
  public:
    Bytes& I16(int16_t v) { return Raw(&v, 2); }
    Bytes& I32(int32_t v) { return Raw(&v, 4); }
    Bytes& F32(float v) { return Raw(&v, 4); }
    Bytes& F64(double v) { return Raw(&v, 8); }
    Bytes& Str(const std::string& s) {  // with its NUL
        Raw(s.data(), s.size());
        data.push_back(0);
        return *this;
    }
    Bytes& Fixed(const std::string& s, size_t width) {  // NUL-padded or cut to width
        for (size_t i = 0; i < width; ++i) data.push_back(i < s.size() ? uint8_t(s[i]) : 0);
        return *this;
    }
    Bytes& Append(const std::vector<uint8_t>& more) {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
    Bytes& Raw(const void* p, size_t n) {  // the test host is little-endian, as the files are
        const auto* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
    std::vector<uint8_t> data;
};

inline constexpr int kPointCountSlot = 16;
inline constexpr int kRawFlagSlot = 60;

struct VoltRecordFields {
    std::string name = "k1";  // bytes as stored (Windows-1250)
    std::string comment;
    int32_t slotCount = 64;
    std::array<int32_t, 64> params{};
    std::vector<std::array<double, 3>> points;  // time, potential, current
    std::vector<float> raw;                     // written when params[60] != 0
    std::optional<int32_t> rawCountField;       // overrides raw.size() in the file
    std::optional<int32_t> lengthField;         // overrides the true record length
};

// A record as the format describes it; PointCount is set to the number of points unless the
// caller set slots[16] already.
inline std::vector<uint8_t> VoltRecord(VoltRecordFields fields) {
    if (fields.params[kPointCountSlot] == 0)
        fields.params[kPointCountSlot] = static_cast<int32_t>(fields.points.size());
    Bytes body;
    body.Str(fields.name).Str(fields.comment).I32(fields.slotCount);
    for (int s = 0; s < fields.slotCount && s < 64; ++s) body.I32(fields.params[size_t(s)]);
    for (int s = 64; s < fields.slotCount; ++s) body.I32(0);
    for (const auto& p : fields.points) body.F64(p[0]).F64(p[1]).F64(p[2]);
    if (fields.slotCount > kRawFlagSlot && fields.params[kRawFlagSlot] != 0) {
        body.I32(fields.rawCountField.value_or(static_cast<int32_t>(fields.raw.size())));
        for (float f : fields.raw) body.F32(f);
    }
    Bytes record;
    record.I32(fields.lengthField.value_or(static_cast<int32_t>(body.data.size() + 4)));
    record.Append(body.data);
    return record.data;
}

inline std::vector<uint8_t> VoltFile(const std::vector<std::vector<uint8_t>>& records,
                                     std::optional<int32_t> countField = std::nullopt) {
    Bytes file;
    file.I32(countField.value_or(static_cast<int32_t>(records.size())));
    for (const auto& r : records) file.Append(r);
    return file.data;
}

struct VolRecordFields {
    std::string dirName = "a";  // directory entry name
    std::string name = "a";     // record name
    std::string comment;
    std::vector<std::pair<int16_t, int32_t>> overrides;
    std::vector<double> currents;  // both branches, back to back
    std::optional<int16_t> sizeField;
};

inline std::vector<uint8_t> VolRecord(const VolRecordFields& c) {
    Bytes r;
    r.I16(0).Fixed(c.name, 10).Fixed(c.comment, 50).I16(int16_t(c.overrides.size()));
    for (const auto& [slotNumber, value] : c.overrides) r.I16(slotNumber).I32(value);
    for (double v : c.currents) r.F64(v);
    return r.data;
}

inline std::vector<uint8_t> VolFile(const std::array<int32_t, 60>& shared,
                                    const std::vector<VolRecordFields>& curves,
                                    std::optional<int16_t> countField = std::nullopt) {
    Bytes f;
    f.I16(countField.value_or(int16_t(curves.size())));
    std::vector<std::vector<uint8_t>> records;
    for (const auto& c : curves) records.push_back(VolRecord(c));
    for (size_t k = 0; k < 50; ++k) {
        if (k < curves.size()) {
            f.Fixed(curves[k].dirName, 10)
                .I16(curves[k].sizeField.value_or(int16_t(records[k].size())));
        } else {
            f.Fixed("", 10).I16(0);
        }
    }
    for (int32_t v : shared) f.I32(v);
    for (const auto& r : records) f.Append(r);
    return f.data;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvfiles-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path operator/(const std::string& leaf) const { return path_ / leaf; }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace quorvel::test
