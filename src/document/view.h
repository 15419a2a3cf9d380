// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace quorvel {

// What the document and the measurement ask of the windows that show it. Every function has
// an empty default so that the CLI and the tests implement only what they watch.
class View {
  public:
    virtual ~View() = default;
    // The curve list, the graph and the parameter panel follow the store.
    virtual void Refresh() {}
    // The X-axis mode changed: the graph takes the caption and redraws the curves whole.
    virtual void AxisModeChanged(int mode, const std::string& caption) {
        (void)mode;
        (void)caption;
    }
    virtual void SetStatusText(const std::string& text) { (void)text; }
    // Locks the controls while a measurement runs or a marker mode collects markers.
    virtual void LockControls(bool locked) { (void)locked; }
    // Asks for a coalesced repaint of the graph (the view repaints at most every 50 ms).
    virtual void RequestRepaint() {}
};

}  // namespace quorvel
