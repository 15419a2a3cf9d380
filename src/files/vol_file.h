// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/curve_store.h"
#include "files/curve_file_index.h"

namespace quorvel {

// The legacy .vol curve file (read only): int16 curveCount, a directory of 50 entries
// (char[10] name, int16 record size), 60 int32 slots shared by every curve, then the records
// in directory order. A record holds its name and comment, slot overrides and PointCount
// currents of the first branch, and for a cyclic sweep the currents of the return branch.

inline constexpr int kVolDirectoryEntries = 50;
inline constexpr size_t kVolSharedSlotsOffset = 602;
inline constexpr size_t kVolRecordsOffset = 842;
inline constexpr int kVolSharedSlots = 60;

// The directory: curveCount and the first curveCount entries (position = record size).
FileIndex ReadVolIndex(std::span<const uint8_t> file);

// Reads the record of the first entry whose name equals name ignoring case: one curve, or two
// for a cyclic sweep (the return branch, its times falling from 2N steps). Times and
// potentials are rebuilt from the slots; fileName becomes path.
CurveReadResult ReadVolCurve(std::span<const uint8_t> file, const std::string& name,
                             const std::string& path, CurveStore& store);
// The same for entry k of an index read from the same bytes.
CurveReadResult ReadVolEntry(std::span<const uint8_t> file, const FileIndex& index, int entry,
                             const std::string& path, CurveStore& store);

}  // namespace quorvel
