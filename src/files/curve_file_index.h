// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// One curve of a file's directory.
struct FileIndexEntry {
    std::string name;      // UTF-8, as shown in the preview list
    std::string rawName;   // the name's bytes in the file (Windows-1250)
    int64_t position = 0;  // .volt: offset of the record; .vol: size of the record in bytes
};

// The directory of a curve file. fileCurveCount is the count stored in the file; entries holds
// the records that could be walked. damaged is set when the directory ends before
// fileCurveCount entries (a length or name runs past the end, or the count is negative).
struct FileIndex {
    int32_t fileCurveCount = 0;
    std::vector<FileIndexEntry> entries;
    bool damaged = false;
};

// Result of reading one record into a curve store.
struct CurveReadResult {
    // Number of curves made (1, or 2 for a cyclic legacy record), or one of read_code.
    int code = 0;
    int first = -1;             // store index of the (first) curve made
    int second = -1;            // store index of the return-sweep curve of a legacy record
    bool incompatible = false;  // the record has more parameter slots than this program
};

namespace read_code {
inline constexpr int NoRecords = -1;  // no records, or an incompatible record
inline constexpr int NotFound = -2;   // no record of that name
inline constexpr int Damaged = -3;    // the record runs past its end or holds absurd counts
}  // namespace read_code

// Windows-1250 text folded to lower case (ASCII and the Central European letters), for the
// name comparisons that ignore case.
std::string FoldCaseCp1250(const std::string& cp1250);

}  // namespace quorvel
