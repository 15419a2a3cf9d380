// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/curve.h"
#include "files/locked_file.h"

namespace quorvel {

// Codes of a failed append; every one but NoMemory is reported as a write error.
namespace append_code {
inline constexpr int Ok = 0;
inline constexpr int CannotOpen = -1;       // the target cannot be opened or created
inline constexpr int BadSize = -2;          // the target is below 4 bytes or above 1 GiB
inline constexpr int CannotWriteTemp = -3;  // the temporary file cannot be created or written
inline constexpr int NoMemory = -5;
inline constexpr int CheckFailed = -6;    // the new file does not walk record by record
inline constexpr int CannotReplace = -7;  // the temporary file cannot take the target's place
inline constexpr int NoFreeName = -8;     // the name and name00 ... name99 are all taken
inline constexpr int Busy = -9;           // another program kept the file locked too long
}  // namespace append_code

inline constexpr uint64_t kMaxVoltFileSize = uint64_t{1} << 30;

enum class AppendMode {
    Append,   // add the records to the file (created when missing)
    Replace,  // the file ends up holding only these records (save as)
};

struct AppendResult {
    int code = append_code::Ok;     // Ok, or the code of the first curve that failed
    int appended = 0;               // the first `appended` curves of the list are in the file
    std::string appendName;         // name under which the last of them was stored
    bool lastCurveFileSet = false;  // some curve got as far as naming the file
};

// Appends the curves to a .volt file as if each were appended on its own, one after another:
// the same names (a name already in the file, compared ignoring case, gets the first free
// suffix 00-99), the same resulting file and the same stop at the first failing curve. Each
// curve written takes its stored name and fileName = path.
//
// The file is changed under its advisory lock (waiting up to lockWaitMs for another program's
// turn), so concurrent appends from several programs all land. An existing file grows in place:
// the new records go after the last one and reach the disk before recordCount counts them, so a
// crash leaves the old records readable, with at most unused bytes after them that the next
// append overwrites. A new file, and the whole file in Replace mode, is written beside the
// target, checked and put in place atomically. A failure leaves the records as they were.
AppendResult AppendVoltCurves(const std::string& path, std::span<Curve* const> curves,
                              AppendMode mode = AppendMode::Append,
                              int lockWaitMs = kFileLockWaitMs);

// Checks a written .volt file on disk: at least 240 bytes, recordCount >= 1, and the records
// walked by their lengths end exactly at its end.
bool VerifyVoltFile(const std::string& path);

}  // namespace quorvel
