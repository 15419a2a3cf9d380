// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analyzer/analyzer_address.h"

namespace quorvel {

// The analyzer's address, kept in the program's settings (QSettings "Quorvel"/"Quorvel", keys
// analyzer/host and analyzer/port).
AnalyzerAddress LoadAnalyzerAddress();
void SaveAnalyzerAddress(const AnalyzerAddress& address);

}  // namespace quorvel
