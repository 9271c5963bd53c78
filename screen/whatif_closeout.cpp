/*
 * Turns a saved budget and the form's figures into what the Closeout tab draws. The closeout
 * numbers become texts, the texts become table rows, and the drivers' values set one horizontal
 * scale that zero, the ticks and the bars share as fractions of the width. With no budget chosen,
 * or a refusal from the texts, the view carries one sentence and its caption but no rows or bars.
 */
#include "screen/whatif_closeout.h"

#include "interchange/case_record.h"
#include "screen/chart_ticks.h"

#include <algorithm>

namespace varelto {

namespace {

// The 512 follows from the nine drivers: each stands at budget or at actual, 2^9 combinations. A
// change in the number of drivers changes both figures in this text.
constexpr std::string_view kHelp =
    "Closeout: choose the saved case that was the budget, and enter in the form what the pen "
    "really did (the actual). The table sets every input and result of the budget beside the "
    "actual, and the chart splits the difference in net return per head among nine drivers, "
    "gains right of zero and losses left. Each driver's amount is the change in the net return "
    "when its inputs go from budget to actual, averaged over every order in which the nine could "
    "be changed one after another (512 budgets in all). Taken one order alone, the driver "
    "changed first or last would get more or less of what two changes do together (a lower "
    "price on heavier cattle); averaged over every order, each driver gets its fair share, the "
    "order of the list does not change it, and the nine add up to the whole difference.";

CloseoutRowView rowView(const CloseoutRow& row) {
    return {row, row.caption + ": budget " + row.budget + ", actual " + row.actual +
                     ", difference " + row.difference};
}

} // namespace

std::string_view closeoutHelpText() {
    return kHelp;
}

CloseoutView closeoutView(const std::optional<NamedCase>& budget, bool casesSaved,
                          const BudgetInputs& actual, const LocaleFormat& fmt,
                          std::optional<std::int32_t> head) {
    CloseoutView view;
    view.chartCaption = head ? kCloseoutPenChartCaption : kCloseoutChartCaption;
    if (!budget) {
        view.empty = casesSaved ? kCloseoutChooseText : kCloseoutNoCasesText;
        return view;
    }
    view.budgetName = visibleName(budget->name);
    const Closeout numbers = closeout(budget->inputs, actual);
    view.texts = closeoutTexts(numbers, budget->inputs, actual, fmt, head);
    if (view.texts.refusal) {
        view.empty = *view.texts.refusal;
        return view;
    }
    // No return here: equal inputs still get their rows and bars, with this sentence beside them.
    if (budget->inputs == actual) view.sameText = kCloseoutSameText;
    for (const CloseoutRow& row : view.texts.inputs)
        view.inputs.push_back(rowView(row));
    for (const CloseoutRow& row : view.texts.results)
        view.results.push_back(rowView(row));
    view.total = view.texts.total;

    // Both ends start at zero, so zero stays on the scale even when every driver is a gain or
    // every one a loss.
    double lo = 0.0;
    double hi = 0.0;
    for (const DriverLine& driver : view.texts.drivers) {
        lo = std::min(lo, driver.value);
        hi = std::max(hi, driver.value);
    }
    // Nothing to split: zero in the middle, alone.
    const std::vector<double> ticks = hi > lo ? niceTicks(lo, hi, 5) : std::vector<double>{0.0};
    // The scale reaches past the outer ticks where a bar does. With no spread it runs from -1 to
    // 1, which puts zero at 0.5 and keeps the span from being a zero divisor.
    const double first = hi > lo ? std::min(ticks.front(), lo) : -1.0;
    const double last = hi > lo ? std::max(ticks.back(), hi) : 1.0;
    const double span = last - first;
    const auto at = [&](double value) { return (value - first) / span; };
    view.zeroAt = at(0.0);
    for (double tick : ticks)
        view.ticks.push_back({at(tick), formatMoney(tick, fmt, Padding::none)});
    for (const DriverLine& driver : view.texts.drivers) {
        // Filled by position: caption, value, amount, spoken. The last two are both strings, so
        // swapping them in the struct would still compile.
        CloseoutBarView bar{driver.caption, driver.value, driver.amount, driver.words};
        bar.tone = driver.value > 0.0   ? CellTone::profit
                   : driver.value < 0.0 ? CellTone::loss
                                        : CellTone::zero;
        bar.colour = driver.value > 0.0 ? kProfitRgb : driver.value < 0.0 ? kLossRgb : kZeroRgb;
        // Zero is always one end, which keeps from <= to. On a scale from -20 to 30, a loss of 20
        // runs from 0.0 to 0.4 and a gain of 30 from 0.4 to 1.0.
        bar.from = at(std::min(0.0, driver.value));
        bar.to = at(std::max(0.0, driver.value));
        bar.changed = driver.changed;
        view.bars.push_back(std::move(bar));
    }
    // The largest gain first; equal amounts keep the drivers' own order.
    std::stable_sort(
        view.bars.begin(), view.bars.end(),
        [](const CloseoutBarView& a, const CloseoutBarView& b) { return a.value > b.value; });
    return view;
}

} // namespace varelto
