// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The operator's message texts of the processing settings, shown by the program and the
// command line alike.

namespace quorvel {

// Message of the interpretation and spike dialogs' cross-field check.
inline constexpr const char* kInvalidParameters = "Niepoprawne parametry";

}  // namespace quorvel
