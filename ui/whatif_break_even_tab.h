#pragma once
// The what-if pane's Break-even tab: the net return per head against one input across its
// whole range, drawn as a chart with the case on screen and each break-even point marked, and
// told in a note below it (which is also the chart's description to a screen reader).
//
//   refresh(positions) -> breakEvenScan -> chart points, break-evens, the note

#include "model/format.h"
#include "model/inputs.h"
#include "ui/controls.h"
#include "ui/whatif_tab.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;

namespace varelto {

class BreakEvenChart;

class BreakEvenTab : public QWidget, public WhatIfTab {
  public:
    // changed runs at a dispatch point when another input is chosen.
    BreakEvenTab(const LocaleFormat& fmt, Dispatcher& dispatcher, std::function<void()> changed,
                 QWidget* parent = nullptr);

    // Scans the chosen input's range for the case.
    void refresh(const BudgetInputs& inputs);
    void refresh(const BudgetInputs* inputs) override {
        if (inputs) refresh(*inputs);
    }
    void rangesChanged(RangeSet ranges) override { ranges_ = ranges; }

  private:
    LocaleFormat fmt_;
    RangeSet ranges_ = RangeSet::standard;
    Dispatcher& dispatcher_;
    std::function<void()> changed_;
    QComboBox* chartInput_ = nullptr;
    BreakEvenChart* chart_ = nullptr;
    QLabel* chartNote_ = nullptr;
};

} // namespace varelto
