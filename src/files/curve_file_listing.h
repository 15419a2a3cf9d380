// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/curve.h"
#include "core/curve_params.h"
#include "files/curve_file_index.h"

namespace quorvel {

// A curve of a .volt file as its record header gives it; no point is read.
struct CurveHeader {
    std::string name;      // UTF-8
    std::string comment;   // UTF-8
    CurveParams params{};  // the record's slots; those it does not carry are 0
    int32_t pointCount = 0;
    int32_t rawCount = 0;  // raw samples the record holds (0 without RawDataFlag)
    int64_t length = 0;    // bytes of the whole record
};

// The directory of a .volt file and the header of every record it lists.
struct VoltListing {
    FileIndex index;
    std::vector<CurveHeader> headers;  // one for each entry of index, in order
    // True when the directory is whole and so is every record: its slots, points and raw
    // samples lie inside it and this program knows all its slots. A full read of such a file
    // reads every curve.
    bool sound = false;
};

// Lists a .volt file from its directory and record headers, reading a few hundred bytes of
// each record from disk: time and memory follow the number of curves, not their points.
// nullopt when the file cannot be opened.
std::optional<VoltListing> ListVoltFile(const std::string& path);

// Reads the curves of a listed .volt file one by one, each record on its own from disk, so
// memory holds one curve however large the file; visit gets each in order, its file name set
// to fileName, and returns false to stop. False when a record does not read as it was listed
// (the file changed in between) or visit stopped.
bool ForEachVoltCurve(const std::string& path, const VoltListing& listing,
                      const std::string& fileName, const std::function<bool(const Curve&)>& visit);

// The directory of a legacy .vol file, read from the file's fixed directory block only.
std::optional<FileIndex> ReadVolFileIndex(const std::string& path);

}  // namespace quorvel
