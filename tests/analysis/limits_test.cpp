// Limit positions against the definition: every position of the input tried in turn, from the
// end of the range that means "always", with R written out again from the target's formula.

#include "analysis/limits.h"
#include "tests/support/random_case.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace varelto {
namespace {

// Gives the net return per head that the target asks for in the budget r. For the two equity modes
// it depends on the capital, and for the per-day and yearly modes on the days, so it has to be
// worked out again for each position tried.
double requiredByFormula(const Target& t, const BudgetResults& r) {
    const double T = t.amount;
    const double N = t.head;
    const double E = t.equityPercent;
    const double noDays = r.value(OutputId::daysOnFeed);
    const double capital = r.value(OutputId::purchaseCost) + r.value(OutputId::totalCosts);
    switch (t.mode) {
    case TargetMode::perHead:
        return T;
    case TargetMode::perDay:
        return T * noDays;
    case TargetMode::pen:
        return T / N;
    case TargetMode::roe:
        // With a target of 5 % and half the money as equity, the bar is 0.05 * 0.5 = 2.5 % of the
        // capital: $20 a head on $800.
        return T / 100 * (E / 100) * capital;
    case TargetMode::annualRoe:
        return T / 100 * (noDays / 365) * (E / 100) * capital;
    }
    // Any comparison with NAN is false, so a mode without a formula above would count as not met
    // at every position.
    return NAN;
}

bool meets(BudgetInputs inputs, InputId input, std::int32_t position, const Target& t) {
    inputs[input] = position;
    const BudgetResults r = computeBudget(inputs, usEnglish());
    // The failure is tested first, so the outputs of a failed budget are not read and such a
    // position counts as missing the target. A return exactly equal to the required one meets it.
    return !r.failure && r.value(OutputId::netReturn) >= requiredByFormula(t, r);
}

Limit bruteForce(const BudgetInputs& inputs, InputId input, const Target& t) {
    const InputDef& s = inputDef(input);
    // The selling price has a smallest acceptable position, the other inputs a largest one. The
    // scan starts at the far end and walks back, so its first hit is the outermost position that
    // qualifies, even if others further in do not.
    const bool largest = input != InputId::sellingPrice;
    const std::int32_t end = largest ? s.maxPos : s.minPos;
    const std::int32_t step = largest ? -1 : 1;
    for (std::int32_t p = end; largest ? p >= s.minPos : p <= s.maxPos; p += step)
        if (meets(inputs, input, p, t))
            return {input, p == end ? LimitStatus::always : LimitStatus::ok, p};
    // The 0 is part of the expected result: describe prints the position for every status, so the
    // fast search must report 0 here as well.
    return {input, LimitStatus::never, 0};
}

std::string describe(const Limit& l) {
    // Indexed by the status value, so these names must stay in the order of LimitStatus.
    static const char* names[] = {"ok", "always", "never"};
    return std::string(inputDef(l.input).id) + " " + names[static_cast<int>(l.status)] + " " +
           std::to_string(l.position);
}

void expectSameAsScan(const BudgetInputs& inputs, const Target& t) {
    const Limits fast = limitPositions(inputs, t);
    // ASSERT_EQ leaves only this helper when it fails, not the test that called it; it keeps a
    // refused target from being compared with a scan that knows no refusals.
    ASSERT_EQ(fast.refusal, TargetRefusal::none);
    for (const Limit& limit : fast.limits)
        EXPECT_EQ(describe(limit), describe(bruteForce(inputs, limit.input, t)));
}

// Takes raw positions and checks no range, which lets the cases below set values such as a weight
// of 0. If an input is listed twice, the later entry wins.
BudgetInputs defaultWith(std::initializer_list<std::pair<InputId, std::int32_t>> changes) {
    BudgetInputs inputs = defaultCase().inputs;
    for (const auto& [id, position] : changes)
        inputs[id] = position;
    return inputs;
}

struct ScanRow {
    const char* name;
    BudgetInputs inputs;
    Target target;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name
// instead of its raw bytes.
void PrintTo(const ScanRow& row, std::ostream* out) {
    *out << row.name;
}

class LimitsMatchScan : public ::testing::TestWithParam<ScanRow> {};

TEST_P(LimitsMatchScan, EveryLimit) {
    expectSameAsScan(GetParam().inputs, GetParam().target);
}

const BudgetInputs kDefault = defaultCase().inputs;
const BudgetInputs kWithoutFeed = defaultWith({{InputId::feedConversion, 0}});
constexpr double kHuge = 1e7;

double ownReturn(const BudgetInputs& inputs) {
    return computeBudget(inputs, usEnglish()).value(OutputId::netReturn);
}
// The next double above the return is the smallest target that the case just misses, so a search
// that lets rounding pass would wrongly accept it.
double justAboveOwnReturn(const BudgetInputs& inputs) {
    return std::nextafter(ownReturn(inputs), 1e9);
}

// The last argument turns each row's name into the test's suffix. GoogleTest needs these names to
// be unique and made of letters, digits and underscores. A row with {} as its target asks only for
// a net return of 0 per head.
INSTANTIATE_TEST_SUITE_P(
    Cases, LimitsMatchScan,
    ::testing::Values(
        ScanRow{"DefaultBreakEven", kDefault, {}},
        ScanRow{"DefaultAtItsOwnReturn", kDefault, {.amount = 16.22767}},
        ScanRow{"DefaultLoss50", kDefault, {.amount = -50}},
        ScanRow{"DefaultGain120", kDefault, {.amount = 120}},
        ScanRow{"NoPositionReaches", kDefault, {.amount = kHuge}},
        ScanRow{"EveryPositionReaches", kDefault, {.amount = -kHuge}},
        // BEpurch divides by the purchase weight: the budget fails wherever the inputs go.
        ScanRow{"ZeroBeginWt", defaultWith({{InputId::beginWeight, 0}}), {.amount = -kHuge}},
        // Sold lighter than bought: negative days turn the ration charge's effect around.
        ScanRow{"NegativeDaysPerHead", defaultWith({{InputId::endWeight, 690}}), {.amount = -60}},
        ScanRow{"NegativeDaysHighInterest",
                defaultWith({{InputId::endWeight, 10},
                             {InputId::dailyGain, 1},
                             {InputId::interestRate, 2500}}),
                {.amount = 0}},
        ScanRow{"PerDay", kDefault, {.mode = TargetMode::perDay, .amount = 0.1}},
        ScanRow{"Pen", kDefault, {.mode = TargetMode::pen, .amount = 1000, .head = 100}},
        ScanRow{
            "RoeHalfEquity", kDefault, {.mode = TargetMode::roe, .amount = 5, .equityPercent = 50}},
        // A negative return on equity lowers the bar as the capital grows.
        ScanRow{"RoeNegative",
                kDefault,
                {.mode = TargetMode::roe, .amount = -20, .equityPercent = 100}},
        // The return at purchase price $80.00 exactly: the margin there is zero, not rounded.
        ScanRow{"TargetMetExactlyAtOnePosition",
                kDefault,
                {.amount = ownReturn(defaultWith({{InputId::purchasePrice, 8000}}))}},
        ScanRow{"AnnualRoe",
                kDefault,
                {.mode = TargetMode::annualRoe, .amount = 12, .equityPercent = 100}},
        // Without feed the ration charge changes nothing; a target a hair above the return
        // leaves only a scan of every position to show that none qualifies.
        ScanRow{"FlatJustOutOfReach", kWithoutFeed, {.amount = justAboveOwnReturn(kWithoutFeed)}}),
    [](const ::testing::TestParamInfo<ScanRow>& row) { return std::string(row.param.name); });

// Random cases within the spinner ranges, targets near each case's own return so that the
// limits land inside the ranges, every mode.
TEST(LimitsRandomSweep, SameAsScan) {
    std::mt19937 random(20261215);
    for (int round = 0; round < 24; ++round) {
        BudgetInputs inputs = testing_support::randomCase(random);
        // The weights are drawn again over a wide range and independently of each other, so the
        // cattle can be sold lighter than bought and the days on feed can be zero or negative.
        inputs[InputId::beginWeight] = std::uniform_int_distribution<std::int32_t>(1, 1000)(random);
        inputs[InputId::endWeight] = std::uniform_int_distribution<std::int32_t>(1, 1500)(random);
        const BudgetResults here = computeBudget(inputs, usEnglish());
        const double net = here.value(OutputId::netReturn);
        Target t;
        // Relies on the five modes having the values 0 to 4. In 24 rounds the first four modes
        // come up five times and the last one four times.
        t.mode = static_cast<TargetMode>(round % 5);
        t.head = std::uniform_int_distribution<std::int32_t>(1, kMaxHead)(random);
        t.equityPercent = std::uniform_int_distribution<int>(1, 100)(random);
        // Puts the target between half and one and a half times what the case itself returns in
        // that mode.
        const double shift = std::uniform_real_distribution<double>(-0.5, 0.5)(random);
        const double noDays = here.value(OutputId::daysOnFeed);
        const double capital =
            here.value(OutputId::purchaseCost) + here.value(OutputId::totalCosts);
        switch (t.mode) {
        case TargetMode::perHead:
            t.amount = net * (1 + shift);
            break;
        case TargetMode::perDay:
            t.amount = net / noDays * (1 + shift);
            break;
        case TargetMode::pen:
            t.amount = net * t.head * (1 + shift);
            break;
        case TargetMode::roe:
            // Solves the formula in requiredByFormula for the target. A net return of $16 on $800
            // of capital with 50 % equity is 16 / 800 * 100 / 0.5 = 4 %, and 0.04 * 0.5 * 800
            // gives back 16.
            t.amount = net / capital * 100 / (t.equityPercent / 100) * (1 + shift);
            break;
        case TargetMode::annualRoe:
            t.amount = net / capital * 100 * 365 / noDays / (t.equityPercent / 100) * (1 + shift);
            break;
        }
        SCOPED_TRACE("round " + std::to_string(round));
        // Zero days make the per-day and yearly amounts above infinite or NaN, which checkTarget
        // turns down; negative days give a finite amount, which limitPositions refuses. Head count
        // and equity were drawn inside their ranges.
        if (checkTarget(t) != TargetRefusal::none ||
            limitPositions(inputs, t).refusal == TargetRefusal::daysNotPositive) {
            // A refusal is accepted only when the days are not positive. Written as a negated
            // comparison, the check also lets a NaN through.
            EXPECT_FALSE(noDays > 0);
            continue;
        }
        expectSameAsScan(inputs, t);
    }
}

TEST(Limits, PurchasePriceLimitForBreakEvenLiesBelowTheBreakEvenPrice) {
    const Limits limits = limitPositions(defaultCase().inputs, Target{});
    ASSERT_EQ(limits.refusal, TargetRefusal::none);
    EXPECT_EQ(limits.limits[0].status, LimitStatus::ok);
    EXPECT_EQ(limits.limits[1].input, InputId::purchasePrice);
    EXPECT_EQ(limits.limits[1].status, LimitStatus::ok);
    EXPECT_EQ(limits.limits[1].position, 8421);
    // A dollar per CWT is worth 1120 / 100 * 0.995 = $11.144 a head. Starting from $16.22767 at
    // $75.00, a price of $73.55 leaves about $0.07 and $73.54 about -$0.04, so 7355 is the
    // smallest position that breaks even.
    EXPECT_EQ(limits.limits[2].position, 7355); // BESell $73.55 is 73.5511...
    // BEpurch ignores that paying more also costs more interest: at $84.32 the return is
    // below zero.
    const BudgetResults shown = computeBudget(defaultCase().inputs, usEnglish());
    EXPECT_EQ(shown.text(OutputId::breakEvenPurchase), "$84.32");
    BudgetInputs atBreakEven = defaultCase().inputs;
    atBreakEven[InputId::purchasePrice] = 8432;
    EXPECT_LT(computeBudget(atBreakEven, usEnglish()).value(OutputId::netReturn), 0.0);
}

TEST(Limits, RefusedTargets) {
    // Three pounds less at sale take one day off, so 693 and 690 lbs give exactly zero and minus
    // one day: the edge of the refusal and a case beyond it.
    const BudgetInputs soldLighter = defaultWith({{InputId::endWeight, 690}});  // noDays -1
    const BudgetInputs noDaysOnFeed = defaultWith({{InputId::endWeight, 693}}); // noDays 0
    struct Row {
        const char* name;
        BudgetInputs inputs;
        Target target;
        TargetRefusal refusal;
    };
    // Each bound is tried on both sides: 0 and 1 head, kMaxHead and one more, 100 and 100.5 %
    // equity. The per-head and plain equity targets do not involve the days, so they are accepted
    // where the per-day and yearly ones are refused.
    const Row rows[] = {
        {"nan", kDefault, {.amount = NAN}, TargetRefusal::amountNotFinite},
        {"infinite", kDefault, {.amount = INFINITY}, TargetRefusal::amountNotFinite},
        {"no head", kDefault, {.mode = TargetMode::pen, .head = 0}, TargetRefusal::headOutOfRange},
        {"too many head",
         kDefault,
         {.mode = TargetMode::pen, .head = kMaxHead + 1},
         TargetRefusal::headOutOfRange},
        {"no equity",
         kDefault,
         {.mode = TargetMode::roe, .equityPercent = 0},
         TargetRefusal::equityOutOfRange},
        {"equity above all",
         kDefault,
         {.mode = TargetMode::annualRoe, .equityPercent = 100.5},
         TargetRefusal::equityOutOfRange},
        {"per day, negative days",
         soldLighter,
         {.mode = TargetMode::perDay},
         TargetRefusal::daysNotPositive},
        {"per year, zero days",
         noDaysOnFeed,
         {.mode = TargetMode::annualRoe, .amount = 10},
         TargetRefusal::daysNotPositive},
        {"per head, negative days", soldLighter, {}, TargetRefusal::none},
        {"roe, zero days", noDaysOnFeed, {.mode = TargetMode::roe}, TargetRefusal::none},
        {"one head", kDefault, {.mode = TargetMode::pen, .head = 1}, TargetRefusal::none},
        {"all head", kDefault, {.mode = TargetMode::pen, .head = kMaxHead}, TargetRefusal::none},
        {"all equity",
         kDefault,
         {.mode = TargetMode::roe, .equityPercent = 100},
         TargetRefusal::none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Limits limits = limitPositions(row.inputs, row.target);
        EXPECT_EQ(limits.refusal, row.refusal);
        // Ties the message to the refusal in both directions: a refused target must have a text to
        // show, and an accepted one must have none.
        EXPECT_EQ(refusalMessage(limits.refusal).empty(), row.refusal == TargetRefusal::none);
    }
}

TEST(Limits, ModeNames) {
    // Each name must lead back to its own mode, which would fail if two modes shared a name.
    for (TargetMode mode : {TargetMode::perHead, TargetMode::perDay, TargetMode::pen,
                            TargetMode::roe, TargetMode::annualRoe})
        EXPECT_EQ(findTargetMode(targetModeName(mode)), mode);
    EXPECT_EQ(targetModeName(TargetMode::annualRoe), "annual-roe");
    // An unknown name gives nothing here; falling back to per-head is left to the code that reads
    // the typed fields.
    EXPECT_FALSE(findTargetMode("per-year"));
}

} // namespace
} // namespace varelto
