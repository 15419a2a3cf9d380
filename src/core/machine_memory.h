// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace quorvel {

// Physical memory of the machine in bytes, or 0 when the system does not tell.
size_t MachineMemoryBytes();

// What the undo history may hold: a quarter of the machine's memory, or a quarter of 2 GiB
// when the size is unknown.
size_t DefaultUndoByteLimit();

}  // namespace quorvel
