// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/curve_store.h"
#include "files/curve_file_index.h"

namespace quorvel {

// Which reader a path needs, by its extension compared ignoring case.
enum class CurveFileKind { Volt, Vol, Other };
CurveFileKind CurveFileKindOf(const std::string& path);

struct LoadResult {
    enum class Status {
        Done,        // every requested curve was read
        CannotOpen,  // the file cannot be opened, is not a regular file, or is too short to
                     // hold its header
        NoCurves,    // the file holds no curves: nothing to report
        ReadFailed,  // a record could not be read; curves read before it stay in the store
        NoMemory,
    };
    Status status = Status::Done;
    int curvesMade = 0;
    bool incompatible = false;  // the failing record had more slots than this program knows
    std::string folder;         // the file's folder, the new working folder
};

// Loads curves of a .volt or .vol file (any kind but Vol is read as .volt) into the store:
// selection 0 every curve of the directory in order, k >= 1 the k-th one. Each curve read becomes
// current unless all curves are active. Records are taken by their place in the directory, so two
// records of one name each load their own data. beforeFirstCurve runs once, just before the first
// record is read into the store (the document saves its undo step there). progress, when given,
// runs after every record with the records read so far and the records to read, so a window can
// show a long load and keep its events flowing in between.
using LoadProgress = std::function<void(int done, int total)>;
LoadResult LoadCurveFile(const std::string& path, int selection, CurveFileKind kind,
                         CurveStore& store, const std::function<void()>& beforeFirstCurve = nullptr,
                         const LoadProgress& progress = nullptr);

// The directory of a curve file for the preview list, read from the directory and record
// headers only; nullopt when the file cannot be opened.
std::optional<FileIndex> ReadCurveFileIndex(const std::string& path, CurveFileKind kind);

// The file name a loaded curve carries for path: absolute and normalised.
std::string CurveFilePath(const std::string& path);

}  // namespace quorvel
