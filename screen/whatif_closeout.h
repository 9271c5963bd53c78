#pragma once
// The Closeout tab as every face shows it: the saved case chosen as the budget beside the
// form's figures (the actual), the rows of the side-by-side table, the nine drivers as bars
// sorted from the largest gain to the largest loss either side of zero, with the chart's
// ticks, the captions, the help text and what the tab says when there is nothing to split.
//
//   budget "Steers" (default case), actual SellPrice 72.85
//     -> closeoutView(...).bars[8] {caption "Selling price", amount "($23.96)", tone loss,
//                                   from 0.0, to 0.5, spoken "Selling price: $2.15 a CWT ..."}

#include "analysis/closeout.h"
#include "model/format.h"
#include "model/inputs.h"
#include "screen/whatif_sensitivity.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelto {

inline constexpr std::string_view kCloseoutBudgetLabel = "Budget (a saved case)";
inline constexpr std::string_view kCloseoutTableCaption = "Budget and actual side by side";
inline constexpr std::string_view kCloseoutChartCaption =
    "What explains the difference in net return per head";
inline constexpr std::string_view kCloseoutPenChartCaption =
    "What explains the difference in net return, for the pen";
inline constexpr std::array<std::string_view, 4> kCloseoutColumnTitles = {"", "Budget", "Actual",
                                                                          "Difference"};
// What the tab says instead of its table and chart.
inline constexpr std::string_view kCloseoutNoCasesText =
    "No saved cases yet: save the case as it was budgeted, then enter the pen's actual figures "
    "in the form.";
inline constexpr std::string_view kCloseoutChooseText =
    "Choose the saved case that was the budget; the form holds the actual figures.";
inline constexpr std::string_view kCloseoutSameText =
    "The form holds the budget's own figures: change them to what the pen really did (days, "
    "weights, gain, prices, charges) to see what explains the difference.";

// The Help text: what the tab compares and how the split is made, and why it is fair.
std::string_view closeoutHelpText();

struct CloseoutRowView {
    CloseoutRow row;
    std::string spoken; // "Selling price ($ per CWT): budget 75, actual 72.85, difference -2.15"
};

struct CloseoutBarView {
    std::string caption; // "Selling price"
    double value = 0.0;
    std::string amount;             // "($23.96)"
    std::string spoken;             // the driver's line in a feeder's words
    CellTone tone = CellTone::zero; // profit a gain, loss a loss
    Rgb colour = kZeroRgb;
    // The bar from zero to its value, as fractions of the chart's width (from <= to).
    double from = 0.0;
    double to = 0.0;
    bool changed = false; // some input of the driver differs
};

struct CloseoutTick {
    double at = 0.0;  // fraction of the chart's width
    std::string text; // "($20.00)"
};

struct CloseoutView {
    // When set, the tab shows this sentence alone: no case chosen, none saved, or a side that
    // cannot be computed.
    std::string empty;
    std::string budgetName; // as shown (visibleName)
    std::string sameText;   // kCloseoutSameText when the actual is the budget, else ""
    std::vector<CloseoutRowView> inputs;
    std::vector<CloseoutRowView> results;
    std::vector<CloseoutBarView> bars; // the nine, the largest gain first, the largest loss last
    double zeroAt = 0.0;               // where zero lies, as a fraction of the chart's width
    std::vector<CloseoutTick> ticks;
    DriverLine total;         // "Net return per head, actual minus budget"
    std::string chartCaption; // per head or for the pen
    CloseoutTexts texts;      // what the printed page (report/closeout_report.h) is made of
};

// `budget` is the chosen saved case (none when nothing is chosen; `casesSaved` says whether
// there were any to choose from); `actual` the form's positions; `head` a pen's head count.
CloseoutView closeoutView(const std::optional<NamedCase>& budget, bool casesSaved,
                          const BudgetInputs& actual, const LocaleFormat& fmt,
                          std::optional<std::int32_t> head = std::nullopt);

} // namespace varelto
