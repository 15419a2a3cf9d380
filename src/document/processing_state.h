// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "processing/background.h"
#include "processing/interpretation_settings.h"
#include "processing/peak_search.h"

namespace quorvel {

// What the document keeps for curve processing: the interpretation settings (defaults of a new
// document), the one background, and the extrema of the last peak search while their marks are
// on the graph.
struct ProcessingState {
    InterpretationSettings settings;
    BackgroundModel background;
    // Set by the peak search; the main form draws `peaks` while it is set and clears it on its
    // next refresh.
    bool peakMarks = false;
    std::vector<Extremum> peaks;
};

}  // namespace quorvel
