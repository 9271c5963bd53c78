#pragma once
// One tab of the what-if pane, as the pane sees it: told of each new case, recomputed when it
// is shown and its figures no longer hold.
//
//   pane.setCase(positions) -> every tab: caseChanged; those that follow the case go stale
//   the shown tab, when stale -> refresh(positions)

#include "model/inputs.h"

namespace varelto {

class WhatIfTab {
  public:
    virtual ~WhatIfTab() = default;

    // The case on screen, after each recalculation (a tab that keeps its own pace takes it here).
    virtual void caseChanged(const BudgetInputs&) {}
    // The ranges the form takes (the window's Today's ranges), before the tab next refreshes.
    virtual void rangesChanged(RangeSet) {}
    // Whether a new case makes the tab's figures stale.
    virtual bool followsCase() const { return true; }
    // Whether the tab can show anything before the first case.
    virtual bool needsCase() const { return true; }
    // Recomputes what the tab shows; inputs is null before the first case.
    virtual void refresh(const BudgetInputs* inputs) = 0;
};

} // namespace varelto
