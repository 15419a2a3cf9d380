// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/volt_append.h"

#include <algorithm>
#include <limits>
#include <new>
#include <unordered_set>
#include <vector>

#include "core/byte_io.h"
#include "core/formatting.h"
#include "core/text_codec.h"
#include "files/file_io.h"
#include "files/volt_file.h"

namespace quorvel {

namespace {

constexpr size_t kFlushBytes = size_t{8} << 20;
// Read at once for a record's name; a longer name is read in a second step.
constexpr size_t kNameChunk = 256;

struct Planned {
    Curve* curve;
    std::string nameBytes;  // Windows-1250, as stored
    std::string name;       // UTF-8, as the curve will be called
};

// What an existing file holds: its records' names and where the last record ends.
struct Existing {
    int32_t recordCount = 0;
    int64_t end = 4;
    std::unordered_set<std::string> taken;  // names folded to one letter case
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

// Plans the curves in order, as the file would grow with each append; the code tells why the
// plan stopped early (Ok when every curve fits).
int Plan(std::span<Curve* const> curves, Existing& existing, std::vector<Planned>& plan) {
    int64_t size = existing.end;
    for (Curve* curve : curves) {
        if (size > static_cast<int64_t>(kMaxVoltFileSize)) return append_code::BadSize;
        Planned planned{curve, {}, {}};
        if (!ChooseName(*curve, existing.taken, planned)) return append_code::NoFreeName;
        const int64_t length = VoltRecordLength(*curve, planned.nameBytes);
        if (length > std::numeric_limits<int32_t>::max()) return append_code::CheckFailed;
        existing.taken.insert(FoldCaseCp1250(planned.nameBytes));
        size += length;
        plan.push_back(std::move(planned));
    }
    return append_code::Ok;
}

// Builds the planned records and hands them on in pieces of about kFlushBytes.
template <typename Sink>
bool EmitRecords(const std::vector<Planned>& plan, Sink&& sink) {
    std::vector<uint8_t> buffer;
    for (const Planned& p : plan) {
        AppendVoltRecord(buffer, *p.curve, p.nameBytes);
        if (buffer.size() >= kFlushBytes) {
            if (!sink(buffer)) return false;
            buffer.clear();
        }
    }
    return buffer.empty() || sink(buffer);
}

void MarkWritten(const std::vector<Planned>& plan, const std::string& path, AppendResult& result) {
    for (const Planned& p : plan) {
        p.curve->SetName(p.name);
        p.curve->SetFileName(path);
    }
    result.appended = static_cast<int>(plan.size());
}

// Walks the record heads of a locked file; false when they do not walk within it. Each head
// (length and name) is read with one call, so the walk costs a call per record, whatever the
// records' size.
bool ReadExisting(const LockedFile& file, int64_t size, Existing& existing) {
    uint8_t word[4];
    if (!file.ReadAt(0, word, 4)) return false;
    existing.recordCount = bytes::Load<int32_t>(word);
    if (existing.recordCount < 0) return false;
    int64_t pos = 4;
    std::string head;
    for (int32_t k = 0; k < existing.recordCount; ++k) {
        if (size - pos < kMinVoltRecordLength) return false;
        head.resize(static_cast<size_t>(std::min<int64_t>(size - pos, 4 + kNameChunk)));
        if (!file.ReadAt(pos, head.data(), head.size())) return false;
        const int32_t length = bytes::Load<int32_t>(reinterpret_cast<const uint8_t*>(head.data()));
        if (length < kMinVoltRecordLength || length > size - pos) return false;
        head.resize(std::min(head.size(), static_cast<size_t>(length)));
        size_t nul = head.find('\0', 4);
        if (nul == std::string::npos && static_cast<size_t>(length) > head.size()) {
            head.resize(static_cast<size_t>(length));
            if (!file.ReadAt(pos, head.data(), head.size())) return false;
            nul = head.find('\0', 4);
        }
        if (nul == std::string::npos) return false;
        existing.taken.insert(FoldCaseCp1250(head.substr(4, nul - 4)));
        pos += length;
    }
    existing.end = pos;
    return true;
}

// The lengths of the records just written, read back from the disk, must chain to newEnd.
bool NewRecordsWalk(const LockedFile& file, int64_t from, int64_t newEnd, size_t count) {
    int64_t pos = from;
    for (size_t k = 0; k < count; ++k) {
        uint8_t word[4];
        if (newEnd - pos < 4 || !file.ReadAt(pos, word, 4)) return false;
        const int32_t length = bytes::Load<int32_t>(word);
        if (length < kMinVoltRecordLength || length > newEnd - pos) return false;
        pos += length;
    }
    return pos == newEnd;
}

// Appends in place to the locked file. The records are written and flushed before recordCount
// is raised, so the file counts them only once they are on the disk.
AppendResult AppendInPlace(LockedFile& file, const std::string& path,
                           std::span<Curve* const> curves) {
    AppendResult result;
    const int64_t size = file.Size();
    if (size < 4 || size > static_cast<int64_t>(kMaxVoltFileSize)) {
        result.code = size < 0 ? append_code::CannotOpen : append_code::BadSize;
        return result;
    }
    Existing existing;
    if (!ReadExisting(file, size, existing)) {
        result.code = append_code::CheckFailed;
        return result;
    }
    std::vector<Planned> plan;
    const int pendingCode = Plan(curves, existing, plan);
    if (plan.empty()) {
        result.code = pendingCode;
        return result;
    }
    result.lastCurveFileSet = true;
    result.appendName = plan.back().name;

    // Bytes after the counted records are what a crash left of an unfinished append.
    int64_t at = existing.end;
    const bool written = EmitRecords(plan, [&](const std::vector<uint8_t>& piece) {
        if (!file.WriteAt(at, piece.data(), piece.size())) return false;
        at += static_cast<int64_t>(piece.size());
        return true;
    });
    if (!written || (at < size && !file.Truncate(at)) || !file.Sync()) {
        file.Truncate(existing.end);
        result.code = append_code::CannotWriteTemp;
        return result;
    }
    if (!NewRecordsWalk(file, existing.end, at, plan.size())) {
        file.Truncate(existing.end);
        result.code = append_code::CheckFailed;
        return result;
    }
    uint8_t count[4];
    bytes::Store<int32_t>(count, existing.recordCount + static_cast<int32_t>(plan.size()));
    if (!file.WriteAt(0, count, 4) || !file.Sync()) {
        bytes::Store<int32_t>(count, existing.recordCount);
        file.WriteAt(0, count, 4);
        file.Truncate(existing.end);
        result.code = append_code::CannotReplace;
        return result;
    }
    MarkWritten(plan, path, result);
    result.code = pendingCode;
    return result;
}

// Writes a whole new file holding the curves beside the target and puts it in place: over the
// target (replace), or only where no file is (create). `absent` tells that a create found a
// file in its place after all.
AppendResult WriteWholeFile(const std::string& path, std::span<Curve* const> curves, bool replace,
                            bool& absent) {
    AppendResult result;
    absent = true;
    Existing existing;
    std::vector<Planned> plan;
    const int pendingCode = Plan(curves, existing, plan);
    if (plan.empty()) {
        result.code = pendingCode;
        return result;
    }
    result.lastCurveFileSet = true;
    result.appendName = plan.back().name;

    SafeFileWriter writer(path);
    if (!writer.Open()) {
        result.code = replace ? append_code::CannotWriteTemp : append_code::CannotOpen;
        return result;
    }
    uint8_t header[4];
    bytes::Store<int32_t>(header, static_cast<int32_t>(plan.size()));
    const bool written =
        writer.Write(header) &&
        EmitRecords(plan, [&](const std::vector<uint8_t>& piece) { return writer.Write(piece); }) &&
        writer.Finish();
    if (!written) {
        result.code = append_code::CannotWriteTemp;
        return result;
    }
    if (!VerifyVoltFile(writer.TempPath())) {
        result.code = append_code::CheckFailed;
        return result;
    }
    const bool placed = replace ? writer.Replace() : writer.CreateTarget();
    if (!placed) {
        absent = replace || !FileExists(path);
        result.code = append_code::CannotReplace;
        return result;
    }
    MarkWritten(plan, path, result);
    result.code = pendingCode;
    return result;
}

AppendResult AppendUnchecked(const std::string& path, std::span<Curve* const> curves,
                             AppendMode mode, int lockWaitMs) {
    AppendResult busy;
    busy.code = append_code::Busy;
    LockedFile file;
    if (mode == AppendMode::Replace) {
        // Holding the old file's lock keeps an append of another program from going into the
        // version that is about to be replaced; a file that cannot be opened is replaced as is.
        if (file.Open(path, lockWaitMs) == LockStatus::Busy) return busy;
        bool absent = false;
        return WriteWholeFile(path, curves, true, absent);
    }
    // A file that appears between the look and the create is appended to on the next turn.
    for (int turn = 0; turn < 3; ++turn) {
        switch (file.Open(path, lockWaitMs)) {
            case LockStatus::Ok:
                return AppendInPlace(file, path, curves);
            case LockStatus::Busy:
                return busy;
            case LockStatus::CannotOpen: {
                AppendResult result;
                result.code = append_code::CannotOpen;
                return result;
            }
            case LockStatus::NotFound: {
                bool absent = false;
                AppendResult result = WriteWholeFile(path, curves, false, absent);
                if (result.code != append_code::CannotReplace || absent) return result;
                break;
            }
        }
    }
    AppendResult result;
    result.code = append_code::CannotOpen;
    return result;
}

}  // namespace

AppendResult AppendVoltCurves(const std::string& path, std::span<Curve* const> curves,
                              AppendMode mode, int lockWaitMs) {
    try {
        return AppendUnchecked(path, curves, mode, lockWaitMs);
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
