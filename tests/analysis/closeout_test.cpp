/*
 * Splits the gap in net return between a budgeted and an actual case among nine drivers, then
 * checks the amounts and the sentences made from them. Each test builds two sets of input
 * positions, passes them to closeout for the numbers, and hands those numbers with the same two
 * sets, in the same order, to closeoutTexts for the rows. Hand-worked figures pin the default
 * case, and seeded random pairs check that the drivers add up and change sign when the sides are
 * swapped. Other tests cover pen totals and cases that cannot be computed.
 */
#include "analysis/closeout.h"
#include "tests/support/test_locales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace varelto {
namespace {

double netReturn(const BudgetInputs& inputs) {
    return budgetValues(inputs).value(OutputId::netReturn);
}

// The drivers array is indexed by the enum's own value, so the order of Driver fixes which amount
// is read here; the text rows below rely on the same order.
double driver(const Closeout& numbers, Driver which) {
    return numbers.drivers[static_cast<std::size_t>(which)];
}

// The default case sold $2.15 a CWT lower with a death loss of 1.5 % instead of 0.5 %.
BudgetInputs lowerPriceMoreDeaths() {
    BudgetInputs actual = defaultCase().inputs;
    actual[InputId::sellingPrice] = 7285;
    actual[InputId::deathLoss] = 15;
    return actual;
}

// By hand, the two orders: price then deaths, deaths then price.
//   price first:  (-0.0215 * 1120) * 0.995 = -23.9596, then deaths -0.7285 * 1120 * 0.01 = -8.1592
//   deaths first: -0.75 * 1120 * 0.01 = -8.40, then price (-0.0215 * 1120) * 0.985 = -23.7188
// Each driver is the mean of its two steps: price -23.8392, deaths -8.2796; together -32.1188.
TEST(Closeout, TwoDriversSplitAsTheMeanOfBothOrders) {
    const BudgetInputs budget = defaultCase().inputs;
    const BudgetInputs actual = lowerPriceMoreDeaths();
    const Closeout numbers = closeout(budget, actual);
    // A refusal ends the test here, because the amounts compared below mean something only when
    // both sides could be computed.
    ASSERT_FALSE(numbers.refusal);
    EXPECT_NEAR(driver(numbers, Driver::sellingPrice), -23.8392, 1e-9);
    EXPECT_NEAR(driver(numbers, Driver::deathLoss), -8.2796, 1e-9);
    EXPECT_NEAR(numbers.difference, -32.1188, 1e-9);

    // The same from the four budgets, taking the two orders in turn: the order does not count.
    BudgetInputs priceOnly = budget;
    priceOnly[InputId::sellingPrice] = actual[InputId::sellingPrice];
    BudgetInputs deathsOnly = budget;
    deathsOnly[InputId::deathLoss] = actual[InputId::deathLoss];
    // The same price change is worth less once the deaths have changed: -23.9596 with 99.5 % of
    // the cattle sold, -23.7188 with 98.5 %. That gap is why neither order alone gives the driver.
    const double priceFirst = netReturn(priceOnly) - netReturn(budget);
    const double priceSecond = netReturn(actual) - netReturn(deathsOnly);
    EXPECT_NEAR(driver(numbers, Driver::sellingPrice), (priceFirst + priceSecond) / 2, 1e-12);
    const double deathsFirst = netReturn(deathsOnly) - netReturn(budget);
    const double deathsSecond = netReturn(actual) - netReturn(priceOnly);
    EXPECT_NEAR(driver(numbers, Driver::deathLoss), (deathsFirst + deathsSecond) / 2, 1e-12);

    for (const DriverDef& def : kDrivers) {
        if (def.driver != Driver::sellingPrice && def.driver != Driver::deathLoss) {
            // Compared exactly, without a tolerance: a driver whose inputs are equal on both sides
            // must come out as zero, not as a rounding residue.
            EXPECT_EQ(driver(numbers, def.driver), 0.0) << def.caption;
        }
    }

    const CloseoutTexts texts = closeoutTexts(numbers, budget, actual, usEnglish());
    ASSERT_EQ(texts.drivers.size(), 9u);
    EXPECT_EQ(texts.drivers[2].caption, "Selling price");
    // US money text puts a negative amount in brackets, so -23.8392 reads ($23.84). The sentence
    // carries the sign in its words instead, "lower" and "cost", and shows the bare amount.
    EXPECT_EQ(texts.drivers[2].amount, "($23.84)");
    EXPECT_EQ(texts.drivers[2].words,
              "Selling price: $2.15 a CWT lower than budgeted cost $23.84 a head");
    // Death loss is held in tenths of a percent: 15 against the budgeted 5 is 10 tenths, written
    // as 1 %.
    EXPECT_EQ(texts.drivers[6].words, "Death loss: 1 % more than budgeted cost $8.28 a head");
    EXPECT_EQ(texts.drivers[5].words, "Yardage: as budgeted");
    EXPECT_FALSE(texts.drivers[5].changed);
    EXPECT_EQ(texts.total.caption, "Net return per head, actual minus budget");
    EXPECT_EQ(texts.total.amount, "($32.12)");
}

TEST(Closeout, FeedersWordsForGroupsAndGains) {
    const BudgetInputs budget = defaultCase().inputs;
    BudgetInputs actual = budget;
    // Positions count in each input's smallest step: whole pounds for the weights, cents for the
    // two charges, tenths of a pound for the daily gain. So +300 and -100 cents net to the $2.00 a
    // head expected below, and +2 reads as 0.2 lbs.
    actual[InputId::beginWeight] -= 20;
    actual[InputId::endWeight] += 30;
    actual[InputId::processingCharge] += 300;
    actual[InputId::veterinary] -= 100;
    actual[InputId::dailyGain] += 2;
    const CloseoutTexts texts =
        closeoutTexts(closeout(budget, actual), budget, actual, usEnglish());
    const auto words = [&](Driver which) {
        return texts.drivers[static_cast<std::size_t>(which)].words;
    };
    // Only the start of each sentence is compared, up to the currency sign; the amount after it
    // has not been worked out by hand. The message after << prints the whole sentence when the
    // check fails.
    EXPECT_TRUE(words(Driver::weightsAndShrink)
                    .starts_with("Weights and shrink: in 20 lbs lighter, out 30 lbs heavier than "
                                 "budgeted gained $"))
        << words(Driver::weightsAndShrink);
    EXPECT_TRUE(words(Driver::perHeadCharges)
                    .starts_with("Per-head charges: $2.00 a head more than budgeted cost $"))
        << words(Driver::perHeadCharges);
    EXPECT_TRUE(words(Driver::gainAndConversion)
                    .starts_with("Daily gain and feed conversion: daily gain 0.2 lbs more than "
                                 "budgeted gained $"))
        << words(Driver::gainAndConversion);
    // The input rows show signed differences, unlike the driver sentences, which say "lighter" or
    // "heavier" for the same two weights.
    EXPECT_EQ(texts.inputs[2].difference, "-20");
    EXPECT_EQ(texts.inputs[3].difference, "+30");
    EXPECT_TRUE(texts.inputs[3].changed);
    EXPECT_FALSE(texts.inputs[0].changed);
}

BudgetInputs randomCase(std::mt19937& random) {
    BudgetInputs inputs;
    for (std::size_t i = 0; i < kInputCount; ++i) {
        const InputDef& def = inputTable()[i];
        // Both ends of the range are included, so an input can land exactly on its smallest or
        // largest position.
        inputs.positions[i] =
            std::uniform_int_distribution<std::int32_t>(def.minPos, def.maxPos)(random);
    }
    return inputs;
}

// Sums of many terms of either sign: each driver within a few units in the last place of the
// largest budget of the 512.
double tolerance(const BudgetInputs& budget, const BudgetInputs& actual) {
    // 512 is 2 to the 9th, one budget for each way of setting nine drivers to either side. With a
    // largest return of $1,000 the limit is 1e-12 * 1000 * 512 = 5.12e-7. The 1.0 keeps the limit
    // from shrinking to nothing when both returns lie near zero.
    return 1e-12 * std::max({1.0, std::abs(netReturn(budget)), std::abs(netReturn(actual))}) * 512;
}

TEST(Closeout, DriversAddUpToTheWholeDifferenceAndSwapNegatesThem) {
    std::mt19937 random(41);
    for (int pair = 0; pair < 300; ++pair) {
        const BudgetInputs budget = randomCase(random);
        // Half the pairs change a few inputs, half every input.
        BudgetInputs actual = budget;
        if (pair % 2 == 0) {
            const BudgetInputs other = randomCase(random);
            for (int k = 0; k < 3; ++k) {
                // The same index can be drawn twice, and the other case may hold the same
                // position, so three is the upper bound on changed inputs. These pairs leave some
                // drivers untouched, which the exact zero check below needs.
                const std::size_t i = random() % kInputCount;
                actual.positions[i] = other.positions[i];
            }
        } else {
            actual = randomCase(random);
        }
        const Closeout numbers = closeout(budget, actual);
        ASSERT_FALSE(numbers.refusal) << pair;
        const double limit = tolerance(budget, actual);
        double sum = 0.0;
        for (double amount : numbers.drivers)
            sum += amount;
        EXPECT_NEAR(sum, numbers.difference, limit) << "pair " << pair;
        // Exact, because the whole difference must be the plain subtraction of the two returns and
        // not the sum of the drivers, which carries rounding.
        EXPECT_EQ(numbers.difference, netReturn(actual) - netReturn(budget));

        const Closeout swapped = closeout(actual, budget);
        // Negation is exact here as well: in floating point a - b and b - a differ only in sign.
        // The single drivers get the tolerance, since they are sums that may round differently.
        EXPECT_EQ(swapped.difference, -numbers.difference) << "pair " << pair;
        for (std::size_t d = 0; d < kDriverCount; ++d) {
            EXPECT_NEAR(swapped.drivers[d], -numbers.drivers[d], limit) << "pair " << pair;
            // A driver whose inputs did not change has nothing to explain.
            if (!closeoutTexts(numbers, budget, actual, usEnglish()).drivers[d].changed) {
                EXPECT_EQ(numbers.drivers[d], 0.0) << "pair " << pair << " driver " << d;
            }
        }
    }
}

TEST(Closeout, SwappedTextsAreTheNegatedAmounts) {
    const BudgetInputs budget = defaultCase().inputs;
    const BudgetInputs actual = lowerPriceMoreDeaths();
    const CloseoutTexts forward =
        closeoutTexts(closeout(budget, actual), budget, actual, usEnglish());
    const CloseoutTexts back = closeoutTexts(closeout(actual, budget), actual, budget, usEnglish());
    EXPECT_EQ(back.drivers[2].amount, "$23.84");
    // Swapping the sides must turn both words, "lower" into "higher" and "cost" into "gained",
    // while the two figures stay as they were.
    EXPECT_EQ(back.drivers[2].words,
              "Selling price: $2.15 a CWT higher than budgeted gained $23.84 a head");
    EXPECT_EQ(back.total.amount, "$32.12");
    for (std::size_t r = 0; r < forward.results.size(); ++r) {
        EXPECT_EQ(forward.results[r].budget, back.results[r].actual);
        EXPECT_EQ(forward.results[r].actual, back.results[r].budget);
    }
}

TEST(Closeout, PenAmountsAreThePerHeadValuesTimesTheHeadCount) {
    const BudgetInputs budget = defaultCase().inputs;
    const BudgetInputs actual = lowerPriceMoreDeaths();
    const Closeout numbers = closeout(budget, actual);
    const CloseoutTexts perHead = closeoutTexts(numbers, budget, actual, usEnglish());
    const CloseoutTexts pen = closeoutTexts(numbers, budget, actual, germanFormat(), 100);
    // The exact comparison shows that the unrounded value is multiplied. -23.8392 * 100 gives
    // -2.383,92; multiplying the rounded -23.84 would give -2.384,00.
    for (std::size_t d = 0; d < kDriverCount; ++d)
        EXPECT_EQ(pen.drivers[d].value, perHead.drivers[d].value * 100);
    EXPECT_EQ(pen.drivers[2].amount, "-2.383,92 \u20ac");
    // The head count scales the amount and changes "a head" to "for the pen", but the price
    // difference stays per CWT. The locale sets only how the numbers are written; the words stay
    // English.
    EXPECT_EQ(
        pen.drivers[2].words,
        "Selling price: 2,15 \u20ac a CWT lower than budgeted cost 2.383,92 \u20ac for the pen");
    EXPECT_EQ(pen.total.amount, "-3.211,88 \u20ac");
    // Per-head money results are for the pen; days, prices per CWT and break-evens are not.
    const auto row = [&](const CloseoutTexts& texts, OutputId id) {
        return texts.results[static_cast<std::size_t>(id)];
    };
    EXPECT_EQ(row(pen, OutputId::saleValue).budget, "84.000,00 \u20ac");
    EXPECT_EQ(row(pen, OutputId::netReturn).difference, "-3.211,88 \u20ac");
    EXPECT_EQ(row(pen, OutputId::breakEvenSelling).budget, "73,55 \u20ac");
    // One text is in the German format and the other in the US one, so this holds only while the
    // days contain nothing that the two locales write differently.
    EXPECT_EQ(row(pen, OutputId::daysOnFeed).budget, row(perHead, OutputId::daysOnFeed).budget);
    // Amounts per head here.
    EXPECT_EQ(row(perHead, OutputId::saleValue).budget, "$840.00");
}

TEST(Closeout, RefusesASideWhoseNetReturnFailsAndMarksResultsNotComputed) {
    const BudgetInputs good = defaultCase().inputs;
    BudgetInputs noGain = good;
    noGain[InputId::dailyGain] = 0; // below the spinner's range: only raw positions get here
    // The same failing case is tried on either side, to show that the refusal names the side that
    // failed and carries the output where the calculation stopped.
    for (const auto& [budget, actual, side, text] :
         {std::tuple{noGain, good, CloseoutSide::budget,
                     "The budget cannot be computed: Floating point division by zero "
                     "(Days on feed)."},
          std::tuple{good, noGain, CloseoutSide::actual,
                     "The actual cannot be computed: Floating point division by zero "
                     "(Days on feed)."}}) {
        const Closeout numbers = closeout(budget, actual);
        ASSERT_TRUE(numbers.refusal);
        EXPECT_EQ(numbers.refusal->side, side);
        const CloseoutTexts texts = closeoutTexts(numbers, budget, actual, usEnglish());
        EXPECT_EQ(texts.refusal, text);
        // A refusal leaves out the driver rows altogether, so they must not be indexed in that
        // case; the total and the result rows are still there and say "not computed".
        EXPECT_TRUE(texts.drivers.empty());
        EXPECT_EQ(texts.total.amount, "not computed");
        EXPECT_EQ(texts.results[0].difference, "not computed");
    }

    // An ending weight of 0 stops only the break-even selling price and what follows it: the
    // split is still made, those rows say they were not computed.
    BudgetInputs noEndWeight = good;
    noEndWeight[InputId::endWeight] = 0;
    const Closeout numbers = closeout(good, noEndWeight);
    // Only a failing net return refuses the split. The break-even selling price divides by the
    // ending weight, but the net return does not.
    EXPECT_FALSE(numbers.refusal);
    const CloseoutTexts texts = closeoutTexts(numbers, good, noEndWeight, usEnglish());
    const CloseoutRow& beSell = texts.results[static_cast<std::size_t>(OutputId::breakEvenSelling)];
    EXPECT_EQ(beSell.budget, "$73.55");
    EXPECT_EQ(beSell.actual, "not computed");
    EXPECT_EQ(beSell.difference, "not computed");
    // A row with one side missing counts as changed, although there is no difference to show.
    EXPECT_TRUE(beSell.changed);
}

} // namespace
} // namespace varelto
