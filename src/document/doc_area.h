// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/curve_store.h"
#include "document/messages.h"
#include "document/operator.h"
#include "document/view_list.h"

namespace quorvel {

class CQuorvelDoc;

// What every area of the document's commands reaches: the document that owns it, its curve
// store, the operator and the views. The state itself stays in the document; an area only
// groups the commands of one menu and owns that menu's settings.
class DocArea {
  public:
    DocArea(const DocArea&) = delete;
    DocArea& operator=(const DocArea&) = delete;

  protected:
    explicit DocArea(CQuorvelDoc& doc);
    ~DocArea() = default;

    // The document's own commands, which every area's commands use.
    void ArmUndo(const std::string& name);
    void RefreshViews();
    bool RequireActive(const char* message = kNoActiveCurve);

    CQuorvelDoc& doc_;
    CurveStore& store_;
    Operator& op_;
    ViewList* view_;
};

}  // namespace quorvel
