// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/curve.h"

namespace quorvel {

// An open data package of curves: a folder with one UTF-8 CSV per curve (columns time / ms,
// potential / mV, current / µA, '.' decimal separator, LF) and a datapackage.json that
// describes every file with its schema and carries each curve's name, comment, date, file and
// named parameter slots. Described in docs/file-formats.md.
inline constexpr const char* kDataPackageDescriptor = "datapackage.json";

enum class DataPackageStatus {
    Ok,
    NoCurves,
    CannotCreateFolder,
    WriteFailed,
    CannotOpen,  // the descriptor or a resource cannot be read
    Damaged,     // the descriptor is not one we can read, or a CSV line is not a point
};

// The CSV of one curve and the descriptor of a set of curves written to files of those names.
std::string DataPackageCsv(const Curve& curve);
std::string DataPackageDescriptor(std::span<const Curve* const> curves,
                                  std::span<const std::string> fileNames);
// "01_name.csv": the position and the name kept to letters, digits, '-' and '_'.
std::string DataPackageFileName(int position, const std::string& curveName);

// Creates folder when missing and writes the CSVs and the descriptor (each replaced safely).
DataPackageStatus WriteDataPackage(const std::string& folder, std::span<const Curve* const> curves);

struct DataPackageReadResult {
    DataPackageStatus status = DataPackageStatus::Ok;
    std::vector<std::unique_ptr<Curve>> curves;
    std::string file;  // the resource at fault
    int line = 0;      // its line at fault (0: none)
};
// Reads a package from its folder or from the path of its descriptor. Resource paths must be
// plain file names inside the folder: a path that leaves it is refused as damaged.
DataPackageReadResult ReadDataPackage(const std::string& folderOrDescriptor);

}  // namespace quorvel
