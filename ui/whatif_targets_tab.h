#pragma once
// The what-if pane's Targets tab: for a target (a net return per head, per day, for the pen,
// or a return on the equity put in), the limit of the ration charge, the purchase price and the
// selling price that still reaches it with the case's other inputs; the interest note; and the
// pen's totals for the head count with the returns on the capital and, when the kind of target
// counts an equity share, on the equity. The head count, the kind of target and the equity
// share are remembered between runs.
//
//   refresh(positions) + the fields -> targetsView -> the texts

#include "model/format.h"
#include "model/inputs.h"
#include "ui/controls.h"
#include "ui/whatif_tab.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QSettings;

namespace varelto {

class TargetsTab : public QWidget, public WhatIfTab {
  public:
    // settings may be null: defaults then, and nothing remembered. changed runs at a dispatch
    // point when a field changes.
    TargetsTab(const LocaleFormat& fmt, QSettings* settings, Dispatcher& dispatcher,
               std::function<void()> changed, QWidget* parent = nullptr);

    // Works out the limits and totals for the case.
    void refresh(const BudgetInputs& inputs);
    void refresh(const BudgetInputs* inputs) override {
        if (inputs) refresh(*inputs);
    }
    void rangesChanged(RangeSet ranges) override { ranges_ = ranges; }

  private:
    void targetsChanged();
    std::optional<std::int32_t> headCount() const;
    std::string formatNumberText(double value) const;

    LocaleFormat fmt_;
    RangeSet ranges_ = RangeSet::standard;
    QSettings* settings_;
    Dispatcher& dispatcher_;
    std::function<void()> changed_;
    QLineEdit* targetAmount_ = nullptr;
    QComboBox* targetMode_ = nullptr;
    QLineEdit* headCount_ = nullptr;
    QLineEdit* equity_ = nullptr;
    QLabel* targetProblem_ = nullptr;
    std::array<QLabel*, 3> limitTexts_{};
    QLabel* interestNote_ = nullptr;
    QLabel* penHeading_ = nullptr;
    std::array<QLabel*, 5> penTexts_{};
    // [capital, equity][the days on feed, a year simple, a year compounded], with the captions.
    std::array<QLabel*, 2> returnCaptions_{};
    std::array<std::array<QLabel*, 3>, 2> returnTexts_{};
};

} // namespace varelto
