// The break-even scan against the definition: at each position it reports, the net return
// breaks even and one step further it does not; and its note for a person.

#include "analysis/break_even.h"
#include "tests/support/test_locales.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace varelto {
namespace {

std::optional<double> netReturnAt(BudgetInputs inputs, InputId input, std::int32_t position) {
    inputs[input] = position;
    const BudgetResults r = computeBudget(inputs, usEnglish());
    if (!r.isComputed(OutputId::netReturn)) return std::nullopt;
    return r.value(OutputId::netReturn);
}

TEST(BreakEven, EachReportedPositionIsWhereTheSignChanges) {
    const BudgetInputs base = defaultCase().inputs;
    int found = 0;
    for (int i = 0; i < kInputCount; ++i) {
        const auto input = static_cast<InputId>(i);
        const BreakEvenScan scan = breakEvenScan(base, input);
        EXPECT_EQ(scan.current, base[input]);
        EXPECT_EQ(scan.currentReturn, netReturnAt(base, input, base[input]));
        for (std::size_t k = 1; k < scan.samples.size(); ++k)
            ASSERT_LT(scan.samples[k - 1].position, scan.samples[k].position);
        for (std::int32_t p : scan.breakEvens) {
            ++found;
            const auto here = netReturnAt(base, input, p);
            ASSERT_TRUE(here && *here >= 0.0) << i << " at " << p;
            // One side of the position no longer breaks even.
            const auto below = netReturnAt(base, input, p - 1);
            const auto above = netReturnAt(base, input, p + 1);
            EXPECT_TRUE((below && *below < 0.0) || (above && *above < 0.0)) << i << " at " << p;
        }
    }
    EXPECT_GT(found, 3); // the default case breaks even along several inputs
}

TEST(BreakEven, SellingPriceOfTheDefaultCaseAndItsNote) {
    const BudgetInputs base = defaultCase().inputs;
    const BreakEvenScan scan = breakEvenScan(base, InputId::sellingPrice);
    ASSERT_EQ(scan.breakEvens.size(), 1U);
    const std::string at =
        displayText(inputDef(InputId::sellingPrice), scan.breakEvens[0], usEnglish());
    EXPECT_EQ(at, "73.55"); // the break-even selling price BESell, to the cent
    EXPECT_EQ(breakEvenNote(scan, germanFormat()).find("This case: Selling price at "), 0U);
    EXPECT_NE(breakEvenNote(scan, usEnglish()).find(", net return $16.23. Breaks even at 73.55."),
              std::string::npos)
        << breakEvenNote(scan, usEnglish());

    BreakEvenScan flat = scan;
    flat.breakEvens.clear();
    flat.currentReturn.reset();
    EXPECT_NE(breakEvenNote(flat, usEnglish())
                  .find("net return \u2014. The net return keeps one sign across the whole range."),
              std::string::npos);
}

} // namespace
} // namespace varelto
