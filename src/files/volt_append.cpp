// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/volt_append.h"

#include <limits>
#include <new>
#include <unordered_set>
#include <vector>

#include "core/byte_io.h"
#include "core/formatting.h"
#include "core/text_codec.h"
#include "files/curve_file_index.h"
#include "files/file_io.h"
#include "files/volt_file.h"

namespace quorvel {

namespace {

constexpr size_t kFlushBytes = size_t{8} << 20;

// Reads the target (creating it with recordCount 0 when it is missing); gives a code.
int ReadTarget(const std::string& path, FileBytes& old) {
    ReadStatus status = ReadWholeFile(path, old, kMaxVoltFileSize);
    if (status == ReadStatus::NotFound) {
        const uint8_t empty[4] = {0, 0, 0, 0};
        if (!WriteFileSafely(path, empty)) return append_code::CannotOpen;
        status = ReadWholeFile(path, old, kMaxVoltFileSize);
    }
    switch (status) {
        case ReadStatus::Ok:
            return old.size < 4 ? append_code::BadSize : append_code::Ok;
        case ReadStatus::TooLarge:
            return append_code::BadSize;
        case ReadStatus::NoMemory:
            return append_code::NoMemory;
        default:
            return append_code::CannotOpen;
    }
}

struct Planned {
    Curve* curve;
    std::string nameBytes;  // Windows-1250, as stored
    std::string name;       // UTF-8, as the curve will be called
};

// The name under which a curve is stored: its own, or the first of name00 ... name99 that no
// record carries, ignoring case.
bool ChooseName(const Curve& curve, const std::unordered_set<std::string>& taken,
                Planned& planned) {
    const std::string base = Utf8ToCp1250(curve.GetName());
    if (!taken.contains(FoldCaseCp1250(base))) {
        planned.nameBytes = base;
        planned.name = curve.GetName();
        return true;
    }
    for (int n = 0; n < 100; ++n) {
        const std::string digits = FormatTwoDigits(n);
        const std::string candidate = base + digits;
        if (!taken.contains(FoldCaseCp1250(candidate))) {
            planned.nameBytes = candidate;
            planned.name = curve.GetName() + digits;
            return true;
        }
    }
    return false;
}

int WriteTemp(SafeFileWriter& writer, const FileBytes& old, const std::vector<Planned>& plan) {
    if (!writer.Open()) return append_code::CannotWriteTemp;
    uint8_t header[4];
    bytes::Store<int32_t>(header,
                          bytes::Load<int32_t>(old.data.get()) + static_cast<int32_t>(plan.size()));
    if (!writer.Write(header) || !writer.Write(old.Span().subspan(4)))
        return append_code::CannotWriteTemp;
    std::vector<uint8_t> buffer;
    for (const Planned& p : plan) {
        AppendVoltRecord(buffer, *p.curve, p.nameBytes);
        if (buffer.size() >= kFlushBytes) {
            if (!writer.Write(buffer)) return append_code::CannotWriteTemp;
            buffer.clear();
        }
    }
    if (!writer.Write(buffer) || !writer.Finish()) return append_code::CannotWriteTemp;
    return append_code::Ok;
}

AppendResult AppendUnchecked(const std::string& path, std::span<Curve* const> curves,
                             AppendMode mode) {
    AppendResult result;
    FileBytes old;
    if (mode == AppendMode::Append) {
        result.code = ReadTarget(path, old);
        if (result.code != append_code::Ok) return result;
    } else {
        old.data = std::make_unique<uint8_t[]>(4);  // recordCount 0
        old.size = 4;
    }
    // A target that does not walk record by record cannot yield a file that does.
    if (WalkVoltRecords(old.Span()) != static_cast<int64_t>(old.size)) {
        result.code = append_code::CheckFailed;
        return result;
    }
    std::unordered_set<std::string> taken;
    for (const FileIndexEntry& entry : ReadVoltIndex(old.Span()).entries)
        taken.insert(FoldCaseCp1250(entry.rawName));

    // Plan the curves in order, as the file would grow with each append.
    std::vector<Planned> plan;
    int pendingCode = append_code::Ok;
    auto size = static_cast<int64_t>(old.size);
    for (Curve* curve : curves) {
        if (size > static_cast<int64_t>(kMaxVoltFileSize)) {
            pendingCode = append_code::BadSize;
            break;
        }
        Planned planned{curve, {}, {}};
        if (!ChooseName(*curve, taken, planned)) {
            pendingCode = append_code::NoFreeName;
            break;
        }
        const int64_t length = VoltRecordLength(*curve, planned.nameBytes);
        if (length > std::numeric_limits<int32_t>::max()) {
            pendingCode = append_code::CheckFailed;
            break;
        }
        taken.insert(FoldCaseCp1250(planned.nameBytes));
        size += length;
        plan.push_back(std::move(planned));
    }
    if (plan.empty()) {
        result.code = pendingCode;
        return result;
    }
    result.lastCurveFileSet = true;
    result.appendName = plan.back().name;

    SafeFileWriter writer(path);
    result.code = WriteTemp(writer, old, plan);
    if (result.code != append_code::Ok) return result;
    old = FileBytes{};
    if (!VerifyVoltFile(writer.TempPath())) {
        result.code = append_code::CheckFailed;
        return result;
    }
    if (!writer.Replace()) {
        result.code = append_code::CannotReplace;
        return result;
    }
    for (const Planned& p : plan) {
        p.curve->SetName(p.name);
        p.curve->SetFileName(path);
    }
    result.appended = static_cast<int>(plan.size());
    result.code = pendingCode;
    return result;
}

}  // namespace

AppendResult AppendVoltCurves(const std::string& path, std::span<Curve* const> curves,
                              AppendMode mode) {
    try {
        return AppendUnchecked(path, curves, mode);
    } catch (const std::bad_alloc&) {
        AppendResult result;
        result.code = append_code::NoMemory;
        return result;
    }
}

bool VerifyVoltFile(const std::string& path) {
    const ReadOnlyFile file(path);
    if (!file.IsOpen()) return false;
    return CheckVoltFile(file.Size(), [&file](int64_t offset, int32_t& word) {
        uint8_t raw[4];
        if (!file.ReadAt(offset, raw, 4)) return false;
        word = bytes::Load<int32_t>(raw);
        return true;
    });
}

}  // namespace quorvel
