// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/curve_file_loader.h"

#include <algorithm>
#include <filesystem>
#include <new>

#include "core/ascii_text.h"
#include "core/byte_io.h"
#include "files/curve_file_listing.h"
#include "files/file_io.h"
#include "files/file_window.h"
#include "files/point_memory_pool.h"
#include "files/vol_file.h"
#include "files/volt_file.h"

namespace quorvel {

namespace {

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// Counts the curves made and moves the selection as every load does; false when the record
// failed, with the result saying why.
bool TakeRecord(const CurveReadResult& read, CurveStore& store, LoadResult& result) {
    if (read.code <= 0) {
        result.status = LoadResult::Status::ReadFailed;
        result.incompatible = read.incompatible;
        return false;
    }
    result.curvesMade += read.code;
    if (store.CurrentIndex() != CurveStore::AllCurves)
        store.SelectCurve(read.code == 2 ? read.second : read.first);
    return true;
}

// A legacy file is small (its directory has a fixed number of entries) and is read whole.
void LoadVol(const std::string& path, const std::string& fullPath, int selection, CurveStore& store,
             const std::function<void()>& beforeFirstCurve, const LoadProgress& progress,
             LoadResult& result) {
    FileBytes file;
    const ReadStatus status = ReadWholeFile(path, file);
    if (status != ReadStatus::Ok) {
        result.status = status == ReadStatus::NoMemory ? LoadResult::Status::NoMemory
                                                       : LoadResult::Status::CannotOpen;
        return;
    }
    const FileIndex index = ReadVolIndex(file.Span());
    // A file without a whole curve count holds no data at all, which is not the same as a
    // file that says it holds no curves.
    if (file.size < sizeof(int16_t)) {
        result.status = LoadResult::Status::CannotOpen;
        return;
    }
    if (index.fileCurveCount <= 0) {
        result.status = index.fileCurveCount == 0 ? LoadResult::Status::NoCurves
                                                  : LoadResult::Status::ReadFailed;
        return;
    }
    const int from = selection >= 1 ? selection - 1 : 0;
    const int to = selection >= 1 ? selection : index.fileCurveCount;
    if (beforeFirstCurve) beforeFirstCurve();
    for (int k = from; k < to; ++k) {
        if (!TakeRecord(ReadVolEntry(file.Span(), index, k, fullPath, store), store, result))
            return;
        if (progress) progress(k + 1 - from, to - from);
    }
}

// A .volt file is read record by record through a window of the file, so that memory holds the
// new curves and one block of the file, not a copy of the whole file; the checks and results
// are those of the directory walk over the whole file.
void LoadVolt(const std::string& path, const std::string& fullPath, int selection,
              CurveStore& store, const std::function<void()>& beforeFirstCurve,
              const LoadProgress& progress, LoadResult& result) {
    const ReadOnlyFile file(path);
    const int64_t size = file.IsOpen() ? file.Size() : -1;
    FileWindow window(file, size);
    const std::span<const uint8_t> head = size >= 0 ? window.Get(0, 4) : std::span<const uint8_t>{};
    if (head.size() < 4) {
        result.status = LoadResult::Status::CannotOpen;
        return;
    }
    const auto count = bytes::Load<int32_t>(head.data());
    if (count == 0) {
        result.status = LoadResult::Status::NoCurves;
        return;
    }
    if (count < 0) {
        result.status = LoadResult::Status::ReadFailed;
        return;
    }
    const int from = selection >= 1 ? selection - 1 : 0;
    const int to = selection >= 1 ? selection : count;  // one past the last record to read
    if (beforeFirstCurve) beforeFirstCurve();
    // One curve picked from a file is no large read: it takes memory of its own.
    PointMemoryPool pool(selection >= 1 ? 0 : static_cast<uint64_t>(size));
    int64_t pos = 4;
    for (int k = 0; k < to; ++k) {
        // A record past the count, or one whose length or name cannot be read, is damaged.
        std::span<const uint8_t> record;
        const std::span<const uint8_t> word = k < count ? window.Get(pos, 4) : record;
        if (word.size() == 4) {
            const int64_t length = std::max(bytes::Load<int32_t>(word.data()), 4);
            record = window.Get(pos, static_cast<size_t>(length));
            pos += length;
        }
        if (k < from) {
            if (VoltRecordHeadReadable(record, 0)) continue;
            TakeRecord({read_code::Damaged}, store, result);
            return;
        }
        if (!TakeRecord(ReadVoltRecordInto(record, fullPath, store, &pool), store, result)) return;
        if (progress) progress(k + 1 - from, to - from);
    }
}

}  // namespace

CurveFileKind CurveFileKindOf(const std::string& path) {
    const std::string ext = AsciiLower(std::filesystem::path(path).extension().string());
    if (ext == ".volt") return CurveFileKind::Volt;
    if (ext == ".vol") return CurveFileKind::Vol;
    return CurveFileKind::Other;
}

LoadResult LoadCurveFile(const std::string& path, int selection, CurveFileKind kind,
                         CurveStore& store, const std::function<void()>& beforeFirstCurve,
                         const LoadProgress& progress) {
    LoadResult result;
    const std::string fullPath = AbsolutePath(path);
    result.folder = std::filesystem::path(fullPath).parent_path().string();
    try {
        if (kind == CurveFileKind::Vol)
            LoadVol(path, fullPath, selection, store, beforeFirstCurve, progress, result);
        else
            LoadVolt(path, fullPath, selection, store, beforeFirstCurve, progress, result);
    } catch (const std::bad_alloc&) {
        result.status = LoadResult::Status::NoMemory;
    }
    return result;
}

std::optional<FileIndex> ReadCurveFileIndex(const std::string& path, CurveFileKind kind) {
    if (kind == CurveFileKind::Vol) return ReadVolFileIndex(path);
    std::optional<VoltListing> listing = ListVoltFile(path);
    if (!listing) return std::nullopt;
    return std::move(listing->index);
}

std::string CurveFilePath(const std::string& path) {
    return AbsolutePath(path);
}

}  // namespace quorvel
