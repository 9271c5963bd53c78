#include "analysis/pen.h"
#include "tests/support/test_locales.h"

#include <gtest/gtest.h>

#include <array>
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

// Hand-computed rows: r = net / money, a year simple r * 365 / days, compounded
// (1 + r)^(365 / days) - 1.
TEST(MoneyReturn, ForTheDaysAndAYearSimpleAndCompounded) {
    struct Row {
        const char* name;
        double net;
        double money;
        double days;
        std::array<std::string, 3> texts;
    };
    const Row rows[] = {
        // 50 / 1000 = 5 %; 5 % * 2 = 10 %; 1.05^2 - 1 = 10.25 %
        {"half a year", 50, 1000, 182.5, {"5.00 %", "10.00 %", "10.25 %"}},
        // 10 / 1000 = 1 % over a year: all three the same
        {"a whole year", 10, 1000, 365, {"1.00 %", "1.00 %", "1.00 %"}},
        // -30 / 600 = -5 % over 73 days (a fifth of a year): -25 %; 0.95^5 - 1 = -22.62 %
        {"a loss over a fifth of a year", -30, 600, 73, {"-5.00 %", "-25.00 %", "-22.62 %"}},
        // 6 / 800 = 0.75 % over 146.5 days (not 146 or 147): 1.8686 %; 1.0075^2.49147 - 1 =
        // 1.8791 %
        {"days unrounded", 6, 800, 146.5, {"0.75 %", "1.87 %", "1.88 %"}},
        // -1,200 / 1,000: the loss beyond the money has no compounded rate
        {"more than the money lost", -1200, 1000, 100, {"-120.00 %", "-438.00 %", "not defined"}},
        {"no days on feed", 10, 1000, 0, {"1.00 %", "not defined", "not defined"}},
        {"no money put in", 10, 0, 100, {"not defined", "not defined", "not defined"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(moneyReturnTexts(moneyReturn(r.net, r.money, r.days), usEnglish()), r.texts);
    }
    EXPECT_EQ(moneyReturnTexts(moneyReturn(50, 1000, 182.5), germanFormat())[2], "10,25 %");
}

// From the budget: capital = purchase cost + variable costs, equity a share of it.
TEST(MoneyReturn, OnCapitalAndOnEquityOfACase) {
    const BudgetResults perHead = computeBudget(defaultCase().inputs, usEnglish());
    const double net = perHead.value(OutputId::netReturn);
    const double capital =
        perHead.value(OutputId::purchaseCost) + perHead.value(OutputId::totalCosts);
    const double days = perHead.value(OutputId::daysOnFeed);
    EXPECT_DOUBLE_EQ(*returnOnCapital(perHead).forDays, net / capital);
    EXPECT_DOUBLE_EQ(*returnOnCapital(perHead, 40.0).forDays, net / (0.4 * capital));
    EXPECT_DOUBLE_EQ(*returnOnCapital(perHead, 40.0).simpleYear,
                     net / (0.4 * capital) * 365 / days);
    EXPECT_FALSE(returnOnCapital(perHead, 0.0).forDays);
    EXPECT_FALSE(returnOnCapital(perHead, 100.5).forDays);
    BudgetInputs failing = defaultCase().inputs;
    failing[InputId::dailyGain] = 0; // the budget stops at the days on feed
    EXPECT_FALSE(returnOnCapital(computeBudget(failing, usEnglish())).forDays);
}

} // namespace
} // namespace varelto
