/*
 * Checks computeBudget in two ways: against worked examples with fixed values and texts, and
 * against sums redone in 128-bit integers for 200,000 random cases. Inputs start from the default
 * case or from random positions, pass through computeBudget with a locale format, and come back as
 * a computed flag, a value and a text for each output. A step may leave its result empty and let
 * the run go on, or fail and end it; the tests keep the two apart. In the sweep exactSum gives the
 * true sum, nearestDouble rounds it once, and nearMidpoint picks out sums too delicate to compare.
 */
#include "model/budget.h"
#include "tests/support/test_locales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

using namespace varelto;

namespace {

// NaN is not equal even to itself, so a row holding this has to be recognised with std::isnan; a
// comparison with == would never match.
constexpr double kNotComputed = std::numeric_limits<double>::quiet_NaN();

// The value is compared within 1e-6, the text byte for byte, leading blanks included, as in " -1"
// for days.
struct Expected {
    double value; // kNotComputed: no value, empty text
    const char* text;
};

// One worked case. The results stand in the order of outputTable(), because the test pairs row i
// with output i. stepsReached counts completed steps, so a failure belongs to the step after it:
// 14 reached means that step 15 failed.
struct Example {
    const char* name;
    std::vector<std::pair<InputId, std::int32_t>> changes; // from the default case
    std::array<Expected, kOutputCount> results;
    int stepsReached;
    std::optional<FailureKind> failure;
};

// Applies the pairs in order to a copy of the default case, so a later pair for the same input
// wins. The numbers are positions, not shown amounts: a sellingPrice of 6800 is $68.00 per
// hundredweight, and 1120 lb at that price gives the sale value of $761.60 in the second example.
BudgetInputs withChanges(const std::vector<std::pair<InputId, std::int32_t>>& changes) {
    BudgetInputs in = defaultCase().inputs;
    for (const auto& [id, pos] : changes)
        in[id] = pos;
    return in;
}

// Texts under US English settings; values to six decimals. A row beyond stepsReached is
// ignored (its label keeps whatever it showed before).
const Example kExamples[] = {
    {"DefaultCase",
     {},
     {{{142.333333, "142"},
       {194.712000, "$194.71"},
       {1.368000, "$1.37"},
       {0, "$0.00"},
       {31.860330, "$31.86"},
       {245.572330, "$245.57"},
       {46.360000, "$46.36"},
       {59.469602, "$59.47"},
       {840.000000, "$840.00"},
       {574.000000, "$574.00"},
       {4.200000, "$4.20"},
       {261.800000, "$261.80"},
       {16.227670, "$16.23"},
       {73.551101, "$73.55"},
       {84.318239, "$84.32"}}},
     15,
     std::nullopt},
    {"YardagePregHaulAndLowerSellPrice",
     {{InputId::dailyYardage, 35},
      {InputId::pregCheck, 300},
      {InputId::haulToSlaughter, 450},
      {InputId::sellingPrice, 6800}},
     {{{142.333333, "142"},
       {194.712000, "$194.71"},
       {1.368000, "$1.37"},
       {49.816667, "$49.82"},
       {33.201383, "$33.20"},
       {304.230050, "$304.23"},
       {46.360000, "$46.36"},
       {73.342393, "$73.34"},
       {761.600000, "$761.60"},
       {574.000000, "$574.00"},
       {3.808000, "$3.81"},
       {183.792000, "$183.79"},
       {-120.438050, "($120.44)"},
       {78.753397, "$78.75"},
       {64.794564, "$64.79"}}},
     15,
     std::nullopt},
    {"ZeroPurchaseWeightFailsAtBreakEvenPurchase",
     {{InputId::beginWeight, 0}, {InputId::endWeight, 1500}, {InputId::dailyGain, 1}},
     {{{15000, "15,000"},
       {684.000000, "$684.00"},
       {0.045600, "$0.05"},
       {0, "$0.00"},
       {1733.424658, "$1,733.42"},
       {2436.424658, "$2,436.42"},
       {45.600000, "$45.60"},
       {162.803311, "$162.80"},
       {1125.000000, "$1,125.00"},
       {0, "$0.00"},
       {5.625000, "$5.63"},
       {1119.375000, "$1,119.38"},
       {-1317.049658, "($1,317.05)"},
       {162.803311, "$162.80"},
       {kNotComputed, ""}}},
     14,
     FailureKind::divisionByZero},
    // Sold below the shrunk purchase weight: negative days and costs; no gain, so no cost of
    // gain, and the break-even purchase price comes from the returns.
    {"SoldBelowPurchaseWeight",
     {{InputId::endWeight, 690}},
     {{{-1, " -1"},
       {-1.368000, "($1.37)"},
       {1.368000, "$1.37"},
       {-0.0, "$0.00"},
       {-0.191611, "($0.19)"},
       {17.440389, "$17.44"},
       {kNotComputed, ""},
       {kNotComputed, ""},
       {517.500000, "$517.50"},
       {574.000000, "$574.00"},
       {2.587500, "$2.59"},
       {-59.087500, "($59.09)"},
       {-76.527889, "($76.53)"},
       {86.090998, "$86.09"},
       {71.067444, "$71.07"}}},
     15,
     std::nullopt},
};

class ExampleTest : public testing::TestWithParam<Example> {};

TEST_P(ExampleTest, ValuesTextsAndFailure) {
    const Example& ex = GetParam();
    const BudgetResults r = computeBudget(withChanges(ex.changes), usEnglish());
    EXPECT_EQ(r.stepsReached(), ex.stepsReached);
    // ASSERT rather than EXPECT: if just one side holds a failure, the test ends here, before an
    // empty r.failure is dereferenced below.
    ASSERT_EQ(r.failure.has_value(), ex.failure.has_value());
    if (ex.failure) {
        EXPECT_EQ(r.failure->step, ex.stepsReached + 1);
        EXPECT_EQ(r.failure->kind, *ex.failure);
    }
    for (int i = 0; i < kOutputCount; ++i) {
        SCOPED_TRACE(outputTable()[static_cast<std::size_t>(i)].id);
        const Expected& want = ex.results[static_cast<std::size_t>(i)];
        const auto k = static_cast<std::size_t>(i);
        // There are two ways to have no value: the run ended before this step, or the step ran and
        // left its result empty, as the costs of gain do in SoldBelowPurchaseWeight. The first is
        // decided by the index alone, so the table entry of such a row does not matter.
        if (i >= ex.stepsReached || std::isnan(want.value)) {
            EXPECT_FALSE(r.computed[k]);
            EXPECT_EQ(r.texts[k], "");
            continue;
        }
        EXPECT_TRUE(r.computed[k]);
        // The table keeps six decimals, so a correct value can differ from it by up to half a
        // millionth.
        EXPECT_NEAR(r.values[k], want.value, 1e-6);
        EXPECT_EQ(r.texts[k], want.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Budget, ExampleTest, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<Example>& row) {
                             // GoogleTest takes letters, digits and underscores in these names and
                             // needs them to be unique, so the example names are written without
                             // blanks.
                             return std::string(row.param.name);
                         });

// End weight equals purchase weight, so a cost per pound gained would divide by zero. That leaves
// two results empty but is not a failure, and the later steps must still run.
TEST(Budget, NoGainLeavesCostOfGainEmptyAndStillBreaksEven) {
    const BudgetResults r = computeBudget(withChanges({{InputId::endWeight, 700}}), usEnglish());
    ASSERT_FALSE(r.failure);
    // Only the shrink is regained: 700 * 0.01 / 3.
    EXPECT_NEAR(r.value(OutputId::daysOnFeed), 2.333333, 1e-6);
    EXPECT_EQ(r.text(OutputId::daysOnFeed), "  2");
    for (OutputId id : {OutputId::feedCostOfGain, OutputId::totalCostOfGain}) {
        EXPECT_FALSE(r.isComputed(id));
        EXPECT_EQ(r.text(id), "");
    }
    EXPECT_TRUE(r.isComputed(OutputId::breakEvenSelling));
    // What the sale leaves after costs and death loss, spread over the 700 lb bought and scaled to
    // a hundredweight. The sum is made in plain double here, so its last bits may differ from the
    // model's; EXPECT_DOUBLE_EQ allows four units in the last place.
    const double bePurch = (r.value(OutputId::saleValue) - r.value(OutputId::totalCosts) -
                            r.value(OutputId::deathLoss)) /
                           700 * 100;
    EXPECT_DOUBLE_EQ(r.value(OutputId::breakEvenPurchase), bePurch);
}

// At 692 lb the cattle end one pound below the shrunk weight of 693, so the days are -1/3 and the
// ration cost is -0.333333 * 1.368 = -0.456. The sign follows the rounded figure: the days round
// to zero and lose it, the cost rounds to 0.46 and keeps its parentheses.
TEST(Budget, SmallNegativeResultsShowWithoutSign) {
    const BudgetResults r = computeBudget(withChanges({{InputId::endWeight, 692}}), usEnglish());
    EXPECT_NEAR(r.value(OutputId::daysOnFeed), -0.333333, 1e-6);
    EXPECT_EQ(r.text(OutputId::daysOnFeed), "  0");
    EXPECT_NEAR(r.value(OutputId::rationCost), -0.456, 1e-9);
    EXPECT_EQ(r.text(OutputId::rationCost), "($0.46)");
}

// With an end weight of zero, step 14 divides the summed costs by zero. The numerator picks the
// failure kind: zero over zero is an invalid operation, anything else over zero a division by
// zero.
TEST(Budget, ZeroSaleWeightStopsAtBreakEvenSell) {
    struct Row {
        const char* name;
        std::int32_t beginWt;
        bool chargesZero;
        FailureKind kind;
    };
    const Row rows[] = {
        {"nothing over nothing", 0, true, FailureKind::invalidOperation},
        {"charges over nothing", 0, false, FailureKind::divisionByZero},
        {"purchase over nothing", 700, true, FailureKind::divisionByZero},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BudgetInputs in =
            withChanges({{InputId::endWeight, 0}, {InputId::beginWeight, row.beginWt}});
        // Clearing these six charges brings the numerator to zero only if the purchase weight is
        // zero too; with 700 lb bought it stays nonzero.
        if (row.chargesZero)
            for (InputId id :
                 {InputId::processingCharge, InputId::pregCheck, InputId::veterinary,
                  InputId::haulToFeedlot, InputId::haulToSlaughter, InputId::miscellaneous})
                in[id] = 0;
        const BudgetResults r = computeBudget(in, usEnglish());
        ASSERT_TRUE(r.failure);
        EXPECT_EQ(r.failure->step, 14);
        EXPECT_EQ(r.failure->kind, row.kind);
        EXPECT_EQ(r.stepsReached(), 13);
        EXPECT_TRUE(r.isComputed(OutputId::netReturn));
        EXPECT_FALSE(r.isComputed(OutputId::breakEvenSelling));
        // A failure ends the run, so step 15 stays empty even in the third row, where the purchase
        // weight of 700 would allow its own division.
        EXPECT_FALSE(r.isComputed(OutputId::breakEvenPurchase));
        EXPECT_EQ(r.text(OutputId::breakEvenPurchase), "");
    }
    EXPECT_EQ(failureMessage(FailureKind::divisionByZero), "Floating point division by zero");
    EXPECT_EQ(failureMessage(FailureKind::invalidOperation), "Invalid floating point operation");
}

// Uses the inputs of ZeroPurchaseWeightFailsAtBreakEvenPurchase: the failure at step 15 leaves the
// earlier texts in place, and two of those are compared. Groups are split by U+202F, the narrow
// no-break space, and a negative amount has a minus sign in place of the US parentheses.
TEST(Budget, ResultsFollowTheLocale) {
    const LocaleFormat fr = frenchFormat();
    const BudgetResults r = computeBudget(
        withChanges(
            {{InputId::beginWeight, 0}, {InputId::endWeight, 1500}, {InputId::dailyGain, 1}}),
        fr);
    EXPECT_EQ(r.text(OutputId::daysOnFeed), "15\u202f000");
    EXPECT_EQ(r.text(OutputId::netReturn), "-1\u202f317,05 \u20ac");
}

// ---- A sweep over random cases against an exact evaluation of the two wide sums. ----

__extension__ typedef __int128 Int128;
// __extension__ keeps GCC and Clang from warning about the non-standard 128-bit type under
// -pedantic. The unsigned twin serves for magnitudes and shifts.
__extension__ typedef unsigned __int128 UInt128;

// a + b + c exactly, as an integer times 2^scale; false when the span does not fit.
struct ExactSum {
    // After a successful exactSum this is zero exactly when the terms cancel, whatever the scale;
    // the sweep relies on that to tell the failure kinds apart.
    Int128 n = 0;
    int scale = 0;
};

// frexp gives each nonzero term as a fraction below 1 times 2^e, so with 53 significant bits it is
// a whole multiple of 2^(e - 53). The smallest such power becomes the common scale: for 1 and
// 0.75, e is 1 and 0, low is -53, and the integers are 2^53 and 0.75 * 2^53. With a span of at
// most 120 bits, three terms fit a signed 128-bit integer.
bool exactSum(std::array<double, 3> terms, ExactSum& out) {
    int low = std::numeric_limits<int>::max();
    int high = std::numeric_limits<int>::min();
    for (double t : terms) {
        // frexp reports exponent 0 for zero, which could widen the span for a term that adds
        // nothing.
        if (t == 0) continue;
        int e = 0;
        std::frexp(t, &e);
        low = std::min(low, e - 53);
        high = std::max(high, e);
    }
    out = {};
    // All terms were zero. Going on would subtract the largest int from the smallest, which
    // overflows.
    if (low == std::numeric_limits<int>::max()) return true;
    if (high - low > 120) return false;
    for (double t : terms) {
        // t * 2^-low is an integer below 2^120.
        const double scaled = std::ldexp(t, -low);
        // A scaled term can exceed 64 bits, so it is converted in two parts of at most 60 bits.
        // trunc gives both parts the sign of the term, and the upper one is multiplied, not
        // shifted, since it may be negative.
        const double top = std::trunc(std::ldexp(scaled, -60));
        const double rest = scaled - std::ldexp(top, 60); // exact: the low bits
        out.n += static_cast<Int128>(static_cast<std::int64_t>(top)) * (Int128{1} << 60) +
                 static_cast<std::int64_t>(rest);
    }
    out.scale = low;
    return true;
}

// The conversion to double is the one rounding; ldexp then just moves the exponent.
double nearestDouble(const ExactSum& s) {
    return std::ldexp(static_cast<double>(s.n), s.scale);
}

// Whether the exact sum lies so close to (but not on) the midpoint between two doubles that
// rounding it first to a 64-bit significand may land on the midpoint, where the second rounding
// may go the other way.
bool nearMidpoint(const ExactSum& s) {
    // Negated as unsigned, because the most negative Int128 has no positive counterpart.
    const UInt128 mag = s.n < 0 ? -static_cast<UInt128>(s.n) : s.n;
    int bits = 0;
    // The bound is tested first, as a shift by the full 128 bits is undefined.
    while (bits < 128 && (mag >> bits) != 0)
        ++bits;
    // The bits beyond a double's 53. For a sum of 64 bits there are 11, so one unit of the double
    // is 2048, the midpoint is 1024, and remainders within 8 of it count as near.
    const int ulpBits = bits - 53;
    if (ulpBits <= 0) return false; // exact in a double
    const UInt128 ulp = static_cast<UInt128>(1) << ulpBits;
    const UInt128 below = mag % ulp;
    const UInt128 half = ulp / 2;
    const UInt128 off = below > half ? below - half : half - below;
    // A sum exactly on the midpoint is not reported: 54 bits hold it, so the first rounding leaves
    // it alone and both ways agree. The margin of 1/256 of a unit is eight times what the last bit
    // of a 64-bit significand is worth.
    return off != 0 && off <= (ulp >> 8);
}

// Gives each end of the range about one draw in eight, and otherwise a position from the whole
// range, both ends included.
std::int32_t randomPosition(std::mt19937_64& rng, const InputDef& s) {
    std::uniform_int_distribution<std::int32_t> pick(s.minPos, s.maxPos);
    // Zeros and range ends are where divisions and signs change.
    switch (rng() % 8) {
    case 0:
        return s.minPos;
    case 1:
        return s.maxPos;
    default:
        return pick(rng);
    }
}

TEST(Budget, WideSumsRoundOnceOverRandomCases) {
    // The fixed seed repeats the cases, but the standard leaves the algorithm of
    // uniform_int_distribution open, so another standard library may draw different ones for the
    // same n.
    std::mt19937_64 rng(20240305);
    int checked = 0;
    int plainDoubleWrong = 0;
    // Indexed by whether the cost sum was zero: 0 counts divisions by zero, 1 invalid operations.
    int failures[2] = {0, 0};
    for (int n = 0; n < 200000; ++n) {
        BudgetInputs in;
        for (int i = 0; i < kInputCount; ++i)
            in.positions[static_cast<std::size_t>(i)] =
                randomPosition(rng, inputTable()[static_cast<std::size_t>(i)]);
        // Often no per-head charges: zero over zero is then within reach.
        if (rng() % 4 == 0)
            for (InputId id :
                 {InputId::processingCharge, InputId::pregCheck, InputId::veterinary,
                  InputId::haulToFeedlot, InputId::haulToSlaughter, InputId::miscellaneous})
                in[id] = 0;
        const BudgetResults r = computeBudget(in, usEnglish());
        // These four come from steps before 14, the earliest at which the sweep expects a failure,
        // so they can be read before the failure is looked at.
        const double saleval = r.value(OutputId::saleValue);
        const double purchCost = r.value(OutputId::purchaseCost);
        const double deathLoss = r.value(OutputId::deathLoss);
        const double tvc = r.value(OutputId::totalCosts);

        ExactSum gret, costs;
        // Subtractions are passed as negated terms, which is exact. A span too wide for exactSum
        // ends the test instead of comparing against an empty sum.
        ASSERT_TRUE(exactSum({saleval, -purchCost, -deathLoss}, gret));
        ASSERT_TRUE(exactSum({tvc, purchCost, deathLoss}, costs));
        if (!nearMidpoint(gret)) {
            ++checked;
            EXPECT_EQ(r.value(OutputId::grossReturns), nearestDouble(gret)) << n;
            if (saleval - purchCost - deathLoss != nearestDouble(gret)) ++plainDoubleWrong;
        }

        const std::int32_t endWt = in[InputId::endWeight];
        const std::int32_t beginWt = in[InputId::beginWeight];
        if (endWt == 0) {
            ASSERT_TRUE(r.failure);
            EXPECT_EQ(r.failure->step, 14);
            EXPECT_EQ(r.failure->kind,
                      costs.n == 0 ? FailureKind::invalidOperation : FailureKind::divisionByZero);
            ++failures[costs.n == 0];
            continue;
        }
        if (!nearMidpoint(costs)) {
            // Compared bit for bit, so the order counts: one rounded sum, then the division by the
            // weight, then the factor 100.
            EXPECT_EQ(r.value(OutputId::breakEvenSelling), nearestDouble(costs) / endWt * 100) << n;
        }
        // Step 15 divides by the purchase weight, so it fails here although step 14 has passed.
        if (beginWt == 0) {
            ASSERT_TRUE(r.failure);
            EXPECT_EQ(r.failure->step, 15);
            continue;
        }
        EXPECT_FALSE(r.failure);
        // Equal weights leave the cost of gain empty just as a loss of weight does.
        EXPECT_EQ(r.isComputed(OutputId::totalCostOfGain), endWt > beginWt);
    }
    // The sweep must be able to tell a plain double evaluation from a wide one, and must have
    // reached both failure kinds.
    EXPECT_GT(checked, 190000);
    EXPECT_GT(plainDoubleWrong, 100);
    EXPECT_GT(failures[0], 100);
    // An invalid operation needs a zero cost sum together with a zero end weight, which is rarer
    // than a zero end weight alone, so the floor is lower.
    EXPECT_GT(failures[1], 10);
}

} // namespace
