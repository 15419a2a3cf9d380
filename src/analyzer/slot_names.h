// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

namespace quorvel {

// The name of a parameter slot as the code knows it ("StartPotential"); pause slots carry their
// number ("PauseMinutes1" ... "PauseMinutes7", the first also as "PauseMinutes"). "" for the
// unused slots and outside 0-63.
std::string_view SlotName(int slotIndex);
// The slot of a name (compared ignoring case) or of a decimal number 0-63.
std::optional<int> SlotFromText(std::string_view text);

}  // namespace quorvel
