// The Closeout tab's rows, bars and texts as every face draws them.

#include "screen/whatif_closeout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace varelto {
namespace {

NamedCase budgetCase() {
    return {"Steers", defaultCase().inputs};
}

// Sold lower, lighter in, heavier out, with more deaths and cheaper feed.
BudgetInputs mixedActual() {
    BudgetInputs actual = defaultCase().inputs;
    actual[InputId::sellingPrice] = 7285;
    actual[InputId::deathLoss] = 15;
    actual[InputId::endWeight] = 1150;
    actual[InputId::rationCharge] = 11000;
    return actual;
}

TEST(CloseoutRows, TableRowsAndBarsSortedEitherSideOfZero) {
    const CloseoutView view = closeoutView(budgetCase(), true, mixedActual(), usEnglish());
    ASSERT_EQ(view.empty, "");
    EXPECT_EQ(view.budgetName, "Steers");
    EXPECT_EQ(view.sameText, "");
    ASSERT_EQ(view.inputs.size(), std::size_t{kInputCount});
    ASSERT_EQ(view.results.size(), std::size_t{kOutputCount});
    EXPECT_EQ(view.inputs[11].spoken,
              "Selling price ($ per CWT): budget 75, actual 72.85, difference -2.15");
    EXPECT_EQ(view.results[12].row.caption, "Net return");
    EXPECT_EQ(view.chartCaption, "What explains the difference in net return per head");

    ASSERT_EQ(view.bars.size(), std::size_t{kDriverCount});
    // Sorted from the largest gain to the largest loss; each bar runs from zero to its value.
    for (std::size_t i = 1; i < view.bars.size(); ++i)
        EXPECT_GE(view.bars[i - 1].value, view.bars[i].value);
    EXPECT_EQ(view.bars.front().caption, "Ration charge"); // $10 a ton less: $17.20 a head
    EXPECT_EQ(view.bars.back().caption, "Selling price");
    double sum = 0.0;
    for (const CloseoutBarView& bar : view.bars) {
        sum += bar.value;
        EXPECT_LE(bar.from, bar.to);
        EXPECT_GE(bar.from, 0.0);
        EXPECT_LE(bar.to, 1.0);
        if (bar.value > 0) {
            EXPECT_EQ(bar.tone, CellTone::profit);
            EXPECT_EQ(bar.from, view.zeroAt);
            EXPECT_GT(bar.to, view.zeroAt);
        } else if (bar.value < 0) {
            EXPECT_EQ(bar.tone, CellTone::loss);
            EXPECT_EQ(bar.colour, kLossRgb);
            EXPECT_EQ(bar.to, view.zeroAt);
        } else {
            EXPECT_EQ(bar.tone, CellTone::zero);
            EXPECT_EQ(bar.from, bar.to);
            EXPECT_FALSE(bar.changed);
        }
        EXPECT_TRUE(bar.spoken.starts_with(bar.caption + ": ")) << bar.spoken;
    }
    EXPECT_NEAR(sum, view.total.value, 1e-9);
    // The ticks are round amounts across both ends, zero among them at zeroAt.
    ASSERT_GE(view.ticks.size(), 3u);
    EXPECT_EQ(view.ticks.front().at, 0.0);
    EXPECT_EQ(view.ticks.back().at, 1.0);
    // std::any_of, not std::ranges::any_of: emscripten's libc++ 14 has no ranges algorithms.
    EXPECT_TRUE(std::any_of(view.ticks.begin(), view.ticks.end(), [&](const CloseoutTick& tick) {
        return tick.text == "$0.00" && tick.at == view.zeroAt;
    }));
}

TEST(CloseoutRows, PenAmountsAndTheirCaption) {
    const CloseoutView perHead = closeoutView(budgetCase(), true, mixedActual(), usEnglish());
    const CloseoutView pen = closeoutView(budgetCase(), true, mixedActual(), usEnglish(), 100);
    EXPECT_EQ(pen.chartCaption, "What explains the difference in net return, for the pen");
    EXPECT_EQ(pen.total.value, perHead.total.value * 100);
    EXPECT_TRUE(pen.bars.back().spoken.ends_with(" for the pen")) << pen.bars.back().spoken;
}

TEST(CloseoutRows, EmptyTextsSayWhatToDo) {
    const BudgetInputs actual = mixedActual();
    const auto emptyOf = [&](const std::optional<NamedCase>& budget, bool saved) {
        const CloseoutView view = closeoutView(budget, saved, actual, usEnglish());
        EXPECT_TRUE(view.bars.empty());
        EXPECT_TRUE(view.inputs.empty());
        return view.empty;
    };
    EXPECT_EQ(emptyOf(std::nullopt, false), kCloseoutNoCasesText);
    EXPECT_EQ(emptyOf(std::nullopt, true), kCloseoutChooseText);
    NamedCase broken = budgetCase();
    broken.inputs[InputId::dailyGain] = 0; // a raw position no face lets through
    EXPECT_EQ(emptyOf(broken, true), "The budget cannot be computed: Floating point division by "
                                     "zero (Days on feed).");

    // The actual still the budget: the table shows, every bar is zero, and the tab says why.
    const CloseoutView same = closeoutView(budgetCase(), true, defaultCase().inputs, usEnglish());
    EXPECT_EQ(same.sameText, kCloseoutSameText);
    EXPECT_EQ(same.bars.size(), std::size_t{kDriverCount});
    EXPECT_EQ(same.zeroAt, 0.5);
    ASSERT_EQ(same.ticks.size(), 1u);
    for (const CloseoutBarView& bar : same.bars)
        EXPECT_EQ(bar.from, bar.to);
}

TEST(CloseoutRows, HelpSaysHowTheSplitIsMadeAndWhyItIsFair) {
    const std::string_view help = closeoutHelpText();
    for (std::string_view words :
         {"saved case that was the budget", "every order", "512 budgets",
          "the order of the list does not change it", "add up to the whole difference"})
        EXPECT_NE(help.find(words), std::string_view::npos) << words;
    EXPECT_EQ(help.find('\n'), std::string_view::npos); // one line, as the message area shows it
}

} // namespace
} // namespace varelto
