// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/curve_file_loader.h"

#include <filesystem>
#include <new>

#include "core/ascii_text.h"
#include "files/curve_file_listing.h"
#include "files/file_io.h"
#include "files/vol_file.h"
#include "files/volt_file.h"

namespace quorvel {

namespace {

// The curve count at the start of the file: int16 in a legacy file, int32 in a .volt file.
size_t HeaderSize(CurveFileKind kind) {
    return kind == CurveFileKind::Vol ? sizeof(int16_t) : sizeof(int32_t);
}

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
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
    const bool legacy = kind == CurveFileKind::Vol;
    try {
        FileBytes file;
        const ReadStatus status = ReadWholeFile(path, file);
        if (status == ReadStatus::NoMemory) {
            result.status = LoadResult::Status::NoMemory;
            return result;
        }
        if (status != ReadStatus::Ok) {
            result.status = LoadResult::Status::CannotOpen;
            return result;
        }
        const FileIndex index = legacy ? ReadVolIndex(file.Span()) : ReadVoltIndex(file.Span());
        // A file without a whole curve count holds no data at all, which is not the same as a
        // file that says it holds no curves.
        if (file.size < HeaderSize(kind)) {
            result.status = LoadResult::Status::CannotOpen;
            return result;
        }
        if (index.fileCurveCount == 0) {
            result.status = LoadResult::Status::NoCurves;
            return result;
        }
        if (index.fileCurveCount < 0) {
            result.status = LoadResult::Status::ReadFailed;
            return result;
        }
        int from = 0;
        int to = index.fileCurveCount;  // one past the last entry to read
        if (selection >= 1) {
            from = selection - 1;
            to = selection;
        }
        if (beforeFirstCurve) beforeFirstCurve();
        for (int k = from; k < to; ++k) {
            const CurveReadResult read =
                legacy ? ReadVolEntry(file.Span(), index, k, fullPath, store)
                       : ReadVoltEntry(file.Span(), index, k, fullPath, store);
            if (read.code <= 0) {
                result.status = LoadResult::Status::ReadFailed;
                result.incompatible = read.incompatible;
                return result;
            }
            result.curvesMade += read.code;
            if (store.CurrentIndex() != CurveStore::AllCurves)
                store.SelectCurve(read.code == 2 ? read.second : read.first);
            if (progress) progress(k + 1 - from, to - from);
        }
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
