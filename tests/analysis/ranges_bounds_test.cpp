// The what-if analyses over today's ranges: each searches, scans or lays its axis out over the
// range set it is given, so a case priced beyond the default ranges gets its answers there.

#include "analysis/break_even.h"
#include "analysis/limits.h"
#include "analysis/sensitivity.h"
#include "analysis/target_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace varelto {
namespace {

// Cattle bought at $310 per CWT: the break-even selling price lies far above $150.
BudgetInputs dearCase() {
    BudgetInputs inputs = defaultCase().inputs;
    inputs[InputId::purchasePrice] = 31000;
    inputs[InputId::sellingPrice] = 23500;
    inputs[InputId::endWeight] = 1500;
    return inputs;
}

std::vector<std::int32_t> positionsOf(const SensitivityAxis& axis) {
    std::vector<std::int32_t> out;
    for (const auto& p : axis.positions)
        out.push_back(p.value_or(-1));
    return out;
}

TEST(RangesBounds, BreakEvenScansTheRangesGiven) {
    const BreakEvenScan narrow = breakEvenScan(dearCase(), InputId::sellingPrice);
    const BreakEvenScan wide = breakEvenScan(dearCase(), InputId::sellingPrice, RangeSet::today);
    EXPECT_EQ(narrow.samples.back().position, 23500); // the case itself, beyond the range
    EXPECT_EQ(wide.samples.back().position, 100000);
    EXPECT_EQ(wide.ranges, RangeSet::today);
    ASSERT_EQ(wide.breakEvens.size(), 1U);
    EXPECT_GT(wide.breakEvens[0], 15000);
    EXPECT_LT(wide.breakEvens[0], 23500);
    // The lowest price that still breaks even: one cent less does not.
    BudgetInputs at = dearCase();
    at[InputId::sellingPrice] = wide.breakEvens[0];
    EXPECT_GE(budgetValues(at).value(OutputId::netReturn), 0.0);
    at[InputId::sellingPrice] -= 1;
    EXPECT_LT(budgetValues(at).value(OutputId::netReturn), 0.0);
}

TEST(RangesBounds, LimitsAreSoughtToTheEndOfTheRangesGiven) {
    const Target zero;
    const Limit narrow = limitPosition(dearCase(), InputId::purchasePrice, zero);
    const Limit wide = limitPosition(dearCase(), InputId::purchasePrice, zero, RangeSet::today);
    EXPECT_EQ(narrow.status, LimitStatus::always);
    EXPECT_EQ(narrow.position, 15000);
    EXPECT_EQ(wide.status, LimitStatus::ok);
    EXPECT_GT(wide.position, 15000);
    EXPECT_LT(wide.position, 100000);
    // The limit is the last price that still breaks even: one cent more does not.
    BudgetInputs at = dearCase();
    at[InputId::purchasePrice] = wide.position;
    EXPECT_GE(budgetValues(at).value(OutputId::netReturn), 0.0);
    at[InputId::purchasePrice] = wide.position + 1;
    EXPECT_LT(budgetValues(at).value(OutputId::netReturn), 0.0);

    const Limits all = limitPositions(dearCase(), zero, RangeSet::today);
    EXPECT_EQ(all.limits[1].position, wide.position);
    EXPECT_EQ(all.limits[2].ranges, RangeSet::today);

    // The words quote the range searched.
    const Target unreachable{TargetMode::perHead, 1e9};
    const Limit never =
        limitPosition(dearCase(), InputId::sellingPrice, unreachable, RangeSet::today);
    EXPECT_EQ(limitText(never, LimitWording::sentence, usEnglish()),
              "no value from $0.00 to $1,000.00 meets the target");
    EXPECT_EQ(limitText(limitPosition(dearCase(), InputId::sellingPrice, unreachable),
                        LimitWording::sentence, usEnglish()),
              "no value from $0.00 to $150.00 meets the target");
}

TEST(RangesBounds, SensitivityAxesKeepWithinTheRangesGiven) {
    EXPECT_EQ(positionsOf(axisAround(InputId::sellingPrice, 15000, 100, 5)),
              (std::vector<std::int32_t>{14600, 14700, 14800, 14900, 15000}));
    EXPECT_EQ(positionsOf(axisAround(InputId::sellingPrice, 15000, 100, 5, RangeSet::today)),
              (std::vector<std::int32_t>{14800, 14900, 15000, 15100, 15200}));
    EXPECT_EQ(positionsOf(axisAround(InputId::endWeight, 2500, 10, 3, RangeSet::today)),
              (std::vector<std::int32_t>{2480, 2490, 2500}));
}

} // namespace
} // namespace varelto
