#include "analysis/pen.h"
#include "tests/support/test_locales.h"

#include <gtest/gtest.h>

#include <string>

namespace varelto {
namespace {

std::string text(const PenTotals& totals, PenTotal which) {
    return totals[which] ? totals[which]->text : "(none)";
}

TEST(PenTotals, PerHeadValuesTimesTheHeadCount) {
    const BudgetResults perHead = computeBudget(defaultCase().inputs, usEnglish());
    const PenTotals pen = penTotals(perHead, 100, usEnglish());
    ASSERT_TRUE(pen.headInRange);
    EXPECT_EQ(text(pen, PenTotal::variableCosts), "$24,557.23");
    EXPECT_EQ(text(pen, PenTotal::purchaseCost), "$57,400.00");
    EXPECT_EQ(text(pen, PenTotal::grossReturns), "$26,180.00");
    EXPECT_EQ(text(pen, PenTotal::netReturn), "$1,622.77");
    EXPECT_EQ(text(pen, PenTotal::capital), "$81,957.23");
    EXPECT_EQ(pen[PenTotal::capital]->value,
              (perHead.value(OutputId::purchaseCost) + perHead.value(OutputId::totalCosts)) * 100);
}

// From the unrounded value per head: 16.2276699 a head, not the $16.23 shown, times 100,000.
TEST(PenTotals, LargestPenUsesUnroundedValuesAndTheLocale) {
    const BudgetResults perHead = computeBudget(defaultCase().inputs, usEnglish());
    const PenTotals pen = penTotals(perHead, kMaxHead, germanFormat());
    EXPECT_EQ(text(pen, PenTotal::netReturn), "1.622.766,99 \u20ac");
}

TEST(PenTotals, HeadCountOutsideTheRangeGivesNothing) {
    const BudgetResults perHead = computeBudget(defaultCase().inputs, usEnglish());
    for (std::int32_t head : {0, -1, kMaxHead + 1}) {
        const PenTotals pen = penTotals(perHead, head, usEnglish());
        EXPECT_FALSE(pen.headInRange);
        EXPECT_FALSE(pen[PenTotal::netReturn]);
    }
    EXPECT_TRUE(penTotals(perHead, 1, usEnglish()).headInRange);
}

// BEpurch fails on a zero purchase weight; the totals come from steps before it.
TEST(PenTotals, FailureAfterTheTotalsKeepsThem) {
    BudgetInputs inputs = defaultCase().inputs;
    inputs[InputId::beginWeight] = 0;
    const BudgetResults perHead = computeBudget(inputs, usEnglish());
    ASSERT_TRUE(perHead.failure);
    const PenTotals pen = penTotals(perHead, 10, usEnglish());
    EXPECT_EQ(text(pen, PenTotal::purchaseCost), "$0.00");
    EXPECT_EQ(pen[PenTotal::netReturn]->value, perHead.value(OutputId::netReturn) * 10);
}

} // namespace
} // namespace varelto
