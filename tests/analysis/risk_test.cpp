// Price risk against closed forms (lognormal quantiles, the Black put) and, where the basis
// varies, against a brute-force integration over a fine grid of the futures price.

#include "analysis/risk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varelto {
namespace {

// Probabilities are held to a tenth of a percentage point and amounts to five cents a head. The
// tests whose expected value is exact under the model compare with EXPECT_EQ or 1e-6 instead.
constexpr double kProbabilityTolerance = 0.001;
constexpr double kAmountTolerance = 0.05;

// The standard normal distribution function. erfc gives the lower tail directly, so small
// probabilities are not lost to a subtraction from 1. An infinite x gives exactly 1, which
// partialMean(HUGE_VAL) needs.
double phi(double x) {
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

// The default case with some inputs replaced. Positions are the inputs' integer steps, not display
// values: a selling price of 9000 is $90.00 and a death loss of 30 is 3.0 %. If an id is listed
// twice the later pair wins.
BudgetInputs caseWith(std::vector<std::pair<InputId, std::int32_t>> positions) {
    BudgetInputs inputs = defaultCase().inputs;
    for (auto [id, position] : positions)
        inputs[id] = position;
    return inputs;
}

// What the budget says, and the model's parameters written out from their definitions.
struct Written {
    double net;   // GretMV at the case's selling price
    double price; // $ per CWT
    double w;     // EndWt / 100
    // Dollars per head that the net return moves for each $1 per CWT of cash price, since only the
    // survivors are sold. Futures gains, premiums and commissions go by w instead. At 1,120 lb and
    // a 0.5 % death loss, w is 11.2 and slope 11.144.
    double slope; // w * (1 - death loss)
    double s;     // sigma * sqrt(days / 365)
};

// Only the net return and the days on feed are taken from the budget; the rest is worked out from
// the raw inputs, apart from the code under test. The days must be positive for s to be usable:
// 146 days at 15 % give 0.15 * sqrt(0.4) = 0.0949.
Written written(const BudgetInputs& inputs, double volatilityPercent) {
    const BudgetResults r = computeBudget(inputs, usEnglish());
    const double w = inputs[InputId::endWeight] / 100.0;
    return {r.value(OutputId::netReturn), inputs[InputId::sellingPrice] / 100.0, w,
            w * (1.0 - inputs[InputId::deathLoss] / 1000.0),
            volatilityPercent / 100.0 * std::sqrt(r.value(OutputId::daysOnFeed) / 365.0)};
}

// Looks the strategy up by its tag, so the tests do not depend on the order of the rows. The
// reference points into risk.strategies, so the PriceRisk has to outlive it; a caller that passes
// a temporary must copy the result.
const StrategyRisk& row(const PriceRisk& risk, Strategy strategy) {
    for (const StrategyRisk& r : risk.strategies)
        if (r.strategy == strategy) return r;
    // A missing row ends the test with the strategy's name instead of returning a reference to
    // nothing.
    throw std::logic_error("no row for " + std::string(strategyName(strategy)));
}

// In the same order as StrategyRisk::percentiles, so one index serves both. A change to the
// percentiles reported has to be made here too.
constexpr double kZ[] = {-1.6448536269514722, -0.6744897501960817, 0.0, 0.6744897501960817,
                         1.6448536269514722}; // standard normal at 5, 25, 50, 75, 95 %

struct ClosedFormCase {
    const char* name;
    BudgetInputs inputs;
    double volatility;
    double futures;
};

// Each row gives the futures price outright, so the basis is whatever is left of the selling
// price: 0 in the default case at $75, -1.50 at $90.00 against no less than 88.5 turned round to
// +1.50, and 0 at $60.00 against 60.
const std::vector<ClosedFormCase> kCases = {
    {"default case", defaultCase().inputs, 15.0, 75.0},
    {"death loss, futures above cash", caseWith({{InputId::deathLoss, 30}}), 25.0, 80.0},
    {"long feeding, high volatility",
     caseWith({{InputId::dailyGain, 15}, {InputId::sellingPrice, 9000}}), 120.0, 88.5},
    {"a loss expected", caseWith({{InputId::sellingPrice, 6000}}), 10.0, 60.0},
};

TEST(PriceRisk, CashWithoutBasisRiskIsTheLognormalOfTheFutures) {
    for (const ClosedFormCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Written k = written(c.inputs, c.volatility);
        const PriceRisk risk =
            priceRisk(c.inputs, {.volatilityPercent = c.volatility, .futures = c.futures});
        ASSERT_EQ(risk.refusal, RiskRefusal::none);
        const StrategyRisk& cash = row(risk, Strategy::cash);
        const double basis = k.price - c.futures;
        // The mean of the log price is lowered by half the variance so that the expected futures
        // price is c.futures itself: exp(m + s^2 / 2) = c.futures. Without that term the mean net
        // return would drift upward with volatility.
        const double m = std::log(c.futures) - 0.5 * k.s * k.s;
        // The expected cash price is the case's selling price: the mean is its net return.
        EXPECT_NEAR(cash.mean, k.net, kAmountTolerance);
        // Net is linear in the cash price, so it reaches zero net / slope below the case's price;
        // taking off the basis turns that into a futures price. In the default case: 75 - 16.23 /
        // 11.144 = 73.54 with a basis of 0. A loss is then a futures price below this one.
        const double breakEvenFutures = k.price - k.net / k.slope - basis;
        EXPECT_NEAR(cash.probabilityOfLoss, phi((std::log(breakEvenFutures) - m) / k.s),
                    kProbabilityTolerance);
        // Net rises with the futures price, so each percentile of net is the net at the same
        // percentile of the futures.
        for (int i = 0; i < 5; ++i) {
            const double cashPrice = std::exp(m + k.s * kZ[i]) + basis;
            EXPECT_NEAR(cash.percentiles[i], k.net + k.slope * (cashPrice - k.price),
                        kAmountTolerance)
                << "percentile " << i;
        }
    }
}

TEST(PriceRisk, HedgeWithoutBasisRiskOrDeathLossLocksThePrice) {
    // Without a death loss slope equals w, and the futures gain w * (80 - F) cancels the cash
    // price's movement entirely. Any death loss would leave part of F in the result and the net
    // would not be locked.
    const BudgetInputs inputs = caseWith({{InputId::deathLoss, 0}});
    const Written k = written(inputs, 15.0);
    // The target lies $2.00 under the unhedged net. The commission takes 0.1 * 11.2 = $1.12, so
    // the locked net still clears it by $0.88 and the chance of reaching it must be 1.
    const PriceRisk risk =
        priceRisk(inputs, {.futures = 80.0, .commission = 0.1, .target = k.net - 2.0});
    const StrategyRisk& hedge = row(risk, Strategy::hedge);
    // Sold at 80 futures plus a basis of price - 80: the case's own price, less commission.
    const double locked = k.net - 0.1 * k.w;
    EXPECT_NEAR(hedge.mean, locked, kAmountTolerance);
    EXPECT_NEAR(hedge.worstFivePercentMean, locked, kAmountTolerance);
    for (double p : hedge.percentiles)
        EXPECT_NEAR(p, locked, kAmountTolerance);
    // All the probability sits on one value, so both chances are exactly 0 or 1 and are compared
    // without a tolerance.
    EXPECT_EQ(hedge.probabilityOfLoss, locked < 0 ? 1.0 : 0.0);
    EXPECT_EQ(hedge.probabilityOfTarget, 1.0);
}

TEST(PriceRisk, ZeroStrikeOrCoverageIsCashLessThePremium) {
    const BudgetInputs inputs = defaultCase().inputs;
    const Written k = written(inputs, 15.0);
    // A lognormal futures price is above zero, so a floor at 0 pays nothing and only its cost
    // remains. The basis is left uncertain to show that the whole distribution, noise included,
    // shifts by that constant.
    const PriceRisk risk = priceRisk(inputs, {.basisSd = 1.5,
                                              .commission = 0.25,
                                              .put = PriceFloor{0.0, 2.0},
                                              .lrp = PriceFloor{0.0, 3.0}});
    const StrategyRisk& cash = row(risk, Strategy::cash);
    // The put bears the commission and the LRP does not: at 11.2 CWT they cost 2.25 * 11.2 =
    // $25.20 and 3 * 11.2 = $33.60 a head.
    for (auto [strategy, cost] :
         {std::pair{Strategy::put, (2.0 + 0.25) * k.w}, std::pair{Strategy::lrp, 3.0 * k.w}}) {
        SCOPED_TRACE(std::string(strategyName(strategy)));
        const StrategyRisk& floored = row(risk, strategy);
        EXPECT_NEAR(floored.mean, cash.mean - cost, kAmountTolerance);
        EXPECT_NEAR(floored.worstFivePercentMean, cash.worstFivePercentMean - cost,
                    kAmountTolerance);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(floored.percentiles[i], cash.percentiles[i] - cost, kAmountTolerance);
    }
}

TEST(PriceRisk, PutMeanFollowsTheBlackFormula) {
    struct Row {
        const char* name;
        double strike;
        double volatility;
    };
    const Row rows[] = {{"at the money", 75.0, 15.0},
                        {"out of the money", 68.0, 15.0},
                        {"deep in the money", 95.0, 30.0},
                        {"volatile", 75.0, 150.0}};
    const BudgetInputs inputs = caseWith({{InputId::deathLoss, 15}});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Written k = written(inputs, r.volatility);
        const PriceRisk risk = priceRisk(inputs, {.volatilityPercent = r.volatility,
                                                  .basisSd = 0.8,
                                                  .put = PriceFloor{r.strike, 1.2},
                                                  .lrp = PriceFloor{r.strike, 0.7}});
        // No futures price is given, so the model expects the futures at the case's selling price.
        // The basis deviation of 0.8 has a mean of zero and does not enter the expected means.
        const double f0 = k.price;
        const double d1 = (std::log(f0 / r.strike) + 0.5 * k.s * k.s) / k.s;
        // The undiscounted Black put, K * phi(-d2) - F * phi(-d1) with d2 = d1 - s. It is in
        // dollars per CWT and is multiplied by w, not slope, because the floor covers the ending
        // weight before deaths.
        const double black = r.strike * phi(-(d1 - k.s)) - f0 * phi(-d1);
        const double cashMean = row(risk, Strategy::cash).mean;
        EXPECT_NEAR(row(risk, Strategy::put).mean, cashMean + (black - 1.2) * k.w,
                    kAmountTolerance);
        EXPECT_NEAR(row(risk, Strategy::lrp).mean, cashMean + (black - 0.7) * k.w,
                    kAmountTolerance);
    }
}

// P(net <= x) and E[net; net <= x] by the midpoint rule over 400,000 steps of the futures
// price's normal score, the basis in closed form.
struct Reference {
    std::function<double(double)> netAt; // net for a futures price, at the mean basis
    // Standard deviation of net that comes from the basis, in dollars per head: slope * basisSd,
    // or 11.088 * 4 = 44.35 in the wide row below. It must be above zero, because cdf and
    // partialMean divide by it.
    double noiseSd;
    double logMean;
    double logSd;

    // Averages inner over the futures price: each score z becomes a price, the price a net return,
    // and inner's value is weighted by the normal density. The density's constant factor is
    // applied once, after the loop.
    template <class F> double sum(F inner) const {
        // The mean of F comes from around z = logSd: the grid reaches that far further.
        constexpr int kSteps = 400000;
        constexpr double kFrom = -10.0;
        const double kStep = (20.0 + logSd) / kSteps;
        double total = 0.0;
        for (int i = 0; i < kSteps; ++i) {
            const double z = kFrom + (i + 0.5) * kStep;
            total += inner(netAt(std::exp(logMean + logSd * z))) * std::exp(-0.5 * z * z);
        }
        return total * kStep / std::sqrt(2.0 * M_PI);
    }
    // For a given futures price the net is normal around y, so the chance of staying at or below x
    // is known exactly; sum then averages it over the prices.
    double cdf(double x) const {
        return sum([&](double y) { return phi((x - y) / noiseSd); });
    }
    // For a normal with mean y, the expectation over outcomes up to x is y * phi(u) less noiseSd
    // times the density at u. With x = HUGE_VAL the density term vanishes and phi is 1, which
    // leaves the plain mean.
    double partialMean(double x) const {
        return sum([&](double y) {
            const double u = (x - y) / noiseSd;
            return y * phi(u) - noiseSd * std::exp(-0.5 * u * u) / std::sqrt(2.0 * M_PI);
        });
    }
};

TEST(PriceRisk, BasisRiskAgreesWithAFineIntegration) {
    struct Row {
        const char* name;
        double basisSd; // wide, and narrow beside the spread of the futures
        double strike;
        double volatility;
        BudgetInputs inputs;
    };
    const Row rows[] = {
        {"wide basis", 4.0, 74.0, 20.0, caseWith({{InputId::deathLoss, 10}})},
        {"narrow basis", 0.05, 72.5, 20.0, caseWith({{InputId::deathLoss, 10}})},
        {"years on feed, wild prices", 2.0, 70.0, 200.0,
         caseWith({{InputId::deathLoss, 50}, {InputId::dailyGain, 2}})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const BudgetInputs& inputs = r.inputs;
        const Written k = written(inputs, r.volatility);
        // Futures and basis are both given and do not add up to the selling price: 76 - 1.5 =
        // 74.50 against $75.00. The cash mean therefore lies half a dollar times slope, $5.54 a
        // head in the first two rows, under the budget's net return.
        const double f0 = 76.0;
        const double basis = -1.5;
        const RiskInputs in{.volatilityPercent = r.volatility,
                            .futures = f0,
                            .basis = basis,
                            .basisSd = r.basisSd,
                            .commission = 0.1,
                            .put = PriceFloor{r.strike, 1.1},
                            .target = 40.0};
        const PriceRisk risk = priceRisk(inputs, in);
        const auto cashNet = [&](double f) { return k.net + k.slope * (f + basis - k.price); };
        // The payoffs written out by hand per futures price. The put's 1.2 is its premium of 1.1
        // plus the commission of 0.1, so it has to change along with the values in RiskInputs
        // above.
        const std::vector<std::pair<Strategy, std::function<double(double)>>> nets = {
            {Strategy::cash, cashNet},
            {Strategy::hedge, [&](double f) { return cashNet(f) + (f0 - f - 0.1) * k.w; }},
            {Strategy::put,
             [&](double f) { return cashNet(f) + (std::max(r.strike - f, 0.0) - 1.2) * k.w; }},
        };
        for (const auto& [strategy, netAt] : nets) {
            SCOPED_TRACE(std::string(strategyName(strategy)));
            // The noise is the same for all three strategies, since neither the futures position
            // nor the put responds to the basis.
            const Reference ref{netAt, k.slope * r.basisSd, std::log(f0) - 0.5 * k.s * k.s, k.s};
            const StrategyRisk& got = row(risk, strategy);
            EXPECT_NEAR(got.probabilityOfLoss, ref.cdf(0.0), kProbabilityTolerance);
            EXPECT_NEAR(got.probabilityOfTarget, 1.0 - ref.cdf(40.0), kProbabilityTolerance);
            EXPECT_NEAR(got.mean, ref.partialMean(HUGE_VAL), kAmountTolerance);
            // Checked in reverse: the reference gives the probability at the percentile returned,
            // which spares it from inverting its own distribution.
            for (int i = 0; i < 5; ++i)
                EXPECT_NEAR(ref.cdf(got.percentiles[i]), kRiskPercentiles[i], kProbabilityTolerance)
                    << "percentile " << i;
            // The partial mean is divided by its 5 % of probability to make it a mean over those
            // outcomes.
            EXPECT_NEAR(got.worstFivePercentMean, ref.partialMean(got.percentiles[0]) / 0.05,
                        kAmountTolerance);
        }
    }
}

TEST(PriceRisk, HedgeWithBasisRiskIsNormalAndSymmetric) {
    const BudgetInputs inputs = caseWith({{InputId::deathLoss, 0}});
    const Written k = written(inputs, 15.0);
    // Copied, not bound to a reference: the PriceRisk that row searches is a temporary and is gone
    // after this statement.
    const StrategyRisk hedge = row(priceRisk(inputs, {.basisSd = 2.0}), Strategy::hedge);
    // With no death loss the futures price cancels out and only the basis is left: 2.0 * 11.2 =
    // $22.40 a head.
    const double sd = 2.0 * k.slope;
    EXPECT_NEAR(hedge.mean, k.net, kAmountTolerance);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(hedge.percentiles[i], k.net + sd * kZ[i], kAmountTolerance);
    EXPECT_NEAR(hedge.probabilityOfLoss, phi(-k.net / sd), kProbabilityTolerance);
    // The mean below the 5th percentile of a normal: mean - sd * phi(z05) / 0.05.
    EXPECT_NEAR(hedge.worstFivePercentMean,
                k.net - sd * std::exp(-0.5 * kZ[0] * kZ[0]) / std::sqrt(2 * M_PI) / 0.05,
                kAmountTolerance);
}

// Cash and the hedge move one way with the futures price: every band widens with sigma and
// the worst outcomes worsen. A put or LRP floors the low side, so only its outer band must.
TEST(PriceRisk, HigherVolatilityWidensTheBands) {
    // The death loss is needed for the hedge to respond to volatility at all. At 2 % the survivors
    // sell 0.224 CWT a head less than the hedge covers; at zero the futures would cancel and the
    // hedge's bands would not widen.
    const BudgetInputs inputs = caseWith({{InputId::deathLoss, 20}});
    const RiskInputs base{
        .basisSd = 0.5, .put = PriceFloor{74.0, 1.5}, .lrp = PriceFloor{72.0, 0.9}};
    std::vector<PriceRisk> runs;
    for (double sigma : {5.0, 15.0, 45.0, 150.0}) {
        RiskInputs in = base;
        in.volatilityPercent = sigma;
        runs.push_back(priceRisk(inputs, in));
    }
    // band(r, 0) is the 5 to 95 % spread and band(r, 1) the 25 to 75 % spread.
    const auto band = [](const StrategyRisk& r, int low) {
        return r.percentiles[4 - low] - r.percentiles[low];
    };
    // Compares each run with the one before it, so the volatilities above must stay in rising
    // order. Rows are paired by index, which relies on the runs listing the strategies in the same
    // order.
    for (std::size_t run = 1; run < runs.size(); ++run)
        for (std::size_t s = 0; s < runs[run].strategies.size(); ++s) {
            const StrategyRisk& narrow = runs[run - 1].strategies[s];
            const StrategyRisk& wide = runs[run].strategies[s];
            SCOPED_TRACE(std::string(strategyName(wide.strategy)) + ", run " + std::to_string(run));
            EXPECT_GT(band(wide, 0), band(narrow, 0));
            if (wide.strategy == Strategy::put || wide.strategy == Strategy::lrp) continue;
            EXPECT_GT(band(wide, 1), band(narrow, 1));
            EXPECT_LT(wide.worstFivePercentMean, narrow.worstFivePercentMean);
        }
}

TEST(PriceRisk, RefusedInputsAndCases) {
    struct Row {
        const char* name;
        BudgetInputs inputs;
        RiskInputs risk;
        RiskRefusal refusal;
    };
    const BudgetInputs base = defaultCase().inputs;
    const Row rows[] = {
        {"volatility 0", base, {.volatilityPercent = 0.0}, RiskRefusal::volatilityOutOfRange},
        {"volatility above 200",
         base,
         {.volatilityPercent = 200.01},
         RiskRefusal::volatilityOutOfRange},
        {"futures 0", base, {.futures = 0.0}, RiskRefusal::futuresNotPositive},
        {"negative put premium", base, {.put = PriceFloor{70, -0.01}}, RiskRefusal::negativeAmount},
        {"negative LRP premium", base, {.lrp = PriceFloor{70, -1}}, RiskRefusal::negativeAmount},
        {"negative commission", base, {.commission = -0.5}, RiskRefusal::negativeAmount},
        {"negative basis deviation", base, {.basisSd = -1}, RiskRefusal::negativeAmount},
        {"infinite target", base, {.target = HUGE_VAL}, RiskRefusal::notFinite},
        {"sold lighter than bought",
         caseWith({{InputId::endWeight, 600}}),
         {},
         RiskRefusal::daysNotPositive},
        {"no gain", caseWith({{InputId::endWeight, 693}}), {}, RiskRefusal::daysNotPositive},
        {"no daily gain", caseWith({{InputId::dailyGain, 0}}), {}, RiskRefusal::budgetFailed},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const PriceRisk risk = priceRisk(r.inputs, r.risk);
        EXPECT_EQ(risk.refusal, r.refusal);
        EXPECT_TRUE(risk.strategies.empty());
        // Only a budget that itself fails carries a failure along. In the other rows the refusal
        // alone tells the reason.
        EXPECT_EQ(risk.failure.has_value(), r.refusal == RiskRefusal::budgetFailed);
    }
    // The upper limit belongs to the range: 200 is accepted, 200.01 above is not.
    EXPECT_EQ(priceRisk(base, {.volatilityPercent = 200.0}).refusal, RiskRefusal::none);
}

// Whole contracts: N * EndWt * (1 - death loss) / size, rounded halves up; h = count * size /
// (N * EndWt). The rows are worked by hand.
TEST(PenHedge, ContractsAndHedgedShares) {
    struct Row {
        const char* name;
        std::int32_t head;
        std::int32_t endWeight; // lb
        std::int32_t deathLoss; // tenths of a percent
        std::string_view contract;
        std::int64_t count;
        // Measured against the ending weight before deaths, though the count allows for them. It
        // can exceed 1: one 40,000 lb contract on 20 head of 1,000 lb gives 2.0.
        double share;
    };
    const Row rows[] = {
        // 1 * 1,000 * 0.995 / 40,000 = 0.025 -> none
        {"one head at 1,000 lb", 1, 1000, 5, "Live Cattle", 0, 0.0},
        // 1 * 999 / 50,000 -> none; a lighter steer is hedged with feeders
        {"one head at 999 lb", 1, 999, 5, "Feeder Cattle", 0, 0.0},
        // 37 * 1,000 * 0.995 = 36,815 lb: 0.920 -> 1; 40,000 / 37,000
        {"37 head at 1,000 lb", 37, 1000, 5, "Live Cattle", 1, 40000.0 / 37000.0},
        // 37 * 999 * 0.995 = 36,776.2 lb: 0.736 -> 1; 50,000 / 36,963
        {"37 head at 999 lb", 37, 999, 5, "Feeder Cattle", 1, 50000.0 / 36963.0},
        // 1,000 * 1,000 * 0.995 = 995,000 lb: 24.875 -> 25; 1,000,000 / 1,000,000
        {"1,000 head at 1,000 lb", 1000, 1000, 5, "Live Cattle", 25, 1.0},
        // 1,000 * 999 * 0.995 = 994,005 lb: 19.88 -> 20; 1,000,000 / 999,000
        {"1,000 head at 999 lb", 1000, 999, 5, "Feeder Cattle", 20, 1000000.0 / 999000.0},
        // 1,000 * 1,120 * 0.995 = 1,114,400 lb: 27.86 -> 28; 1,120,000 / 1,120,000
        {"1,000 head of the default case", 1000, 1120, 5, "Live Cattle", 28, 1.0},
        // exactly a half: 20 * 1,000 / 40,000 = 0.5 -> 1
        {"a half rounds up", 20, 1000, 0, "Live Cattle", 1, 2.0},
        // just under a half: 20 * 1,000 * 0.999 / 40,000 = 0.4995 -> 0
        {"just under a half rounds down", 20, 1000, 1, "Live Cattle", 0, 0.0},
        // 2.5 exactly with a death loss: 100 * 1,250 * 0.8 / 40,000 = 2.5 -> 3
        {"a half after the death loss", 100, 1250, 200, "Live Cattle", 3, 120000.0 / 125000.0},
        {"every head dies", 1000, 1200, 1000, "Live Cattle", 0, 0.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const PenHedge hedge = penHedge(
            caseWith({{InputId::endWeight, r.endWeight}, {InputId::deathLoss, r.deathLoss}}),
            r.head);
        EXPECT_EQ(hedge.contract.name, r.contract);
        EXPECT_EQ(hedge.contract.pounds, r.contract == "Live Cattle" ? 40000 : 50000);
        EXPECT_EQ(hedge.count, r.count);
        EXPECT_DOUBLE_EQ(hedge.hedgedShare, r.share);
    }
}

// The hedge and the put of a pen are those of h of the ending weight hedged; cash and LRP do
// not change; no contract is no hedge.
TEST(PenHedge, TheHedgeAndThePutCoverTheHedgedShare) {
    const BudgetInputs inputs = caseWith({{InputId::deathLoss, 15}});
    const RiskInputs perHead{
        .commission = 0.3, .put = PriceFloor{74, 1.2}, .lrp = PriceFloor{73, 0.9}};
    const PriceRisk whole = priceRisk(inputs, perHead);
    // At 1,120 lb and a 1.5 % death loss these give 0, 1 and 28 contracts, so h is 0, 40,000 /
    // 41,440 = 0.965 and 1: no hedge, a partial one and a full one.
    for (const std::int32_t head : {1, 37, 1000}) {
        SCOPED_TRACE(head);
        RiskInputs pen = perHead;
        pen.head = head;
        const RiskModel model = riskModel(inputs, pen);
        ASSERT_TRUE(model.penHedge);
        const double h = model.penHedge->hedgedShare;
        const PriceRisk risk = summarize(model, 0.0);
        // The 15 has to match the volatility RiskInputs holds when none is set, as in perHead.
        const Written k = written(inputs, 15.0);
        const double cash = row(risk, Strategy::cash).mean;
        EXPECT_EQ(cash, row(whole, Strategy::cash).mean);
        EXPECT_EQ(row(risk, Strategy::lrp).mean, row(whole, Strategy::lrp).mean);
        // E[hedge] = cash + h * w * (F0 - E[F] - c), E[F] = F0
        EXPECT_NEAR(row(risk, Strategy::hedge).mean, cash - h * k.w * 0.3, 1e-6);
        const double d1 = (std::log(k.price / 74.0) + 0.5 * k.s * k.s) / k.s;
        const double black = 74.0 * phi(-(d1 - k.s)) - k.price * phi(-d1);
        EXPECT_NEAR(row(risk, Strategy::put).mean, cash + h * k.w * (black - 1.2 - 0.3), 1e-6);
        // Without a contract there is no commission either, so the hedge must equal cash exactly.
        if (h == 0.0) {
            EXPECT_EQ(row(risk, Strategy::hedge).percentiles,
                      row(risk, Strategy::cash).percentiles);
        }
    }
    // No head count: the whole ending weight, as before.
    EXPECT_FALSE(riskModel(inputs, perHead).penHedge);
    RiskInputs outside = perHead;
    outside.head = 0;
    EXPECT_EQ(checkRiskInputs(outside), RiskRefusal::headOutOfRange);
    EXPECT_EQ(riskRefusalMessage(RiskRefusal::headOutOfRange),
              "the head count must be from 1 to 100,000");
}

// The fair premium against the expected payoff summed over a fine grid of the futures price
// (not the closed form it is computed by), and the strategy's mean it leaves: cash's less the
// commission.
TEST(FairPremium, IsTheExpectedPayoffUnderTheModel) {
    struct Row {
        const char* name;
        BudgetInputs inputs;
        double volatility;
        std::optional<double> futures;
        double strike;
    };
    const Row rows[] = {
        {"at the money", defaultCase().inputs, 15.0, std::nullopt, 75.0},
        {"out of the money", defaultCase().inputs, 15.0, std::nullopt, 66.0},
        {"in the money, futures given", defaultCase().inputs, 30.0, 71.5, 80.0},
        {"long feeding, volatile", caseWith({{InputId::dailyGain, 15}}), 120.0, std::nullopt, 70.0},
        {"a zero strike", defaultCase().inputs, 15.0, std::nullopt, 0.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const RiskInputs in{
            .volatilityPercent = r.volatility, .futures = r.futures, .commission = 0.2};
        const std::optional<double> fair = fairPremium(r.inputs, in, r.strike);
        ASSERT_TRUE(fair);
        const Written k = written(r.inputs, r.volatility);
        const double f0 = r.futures.value_or(k.price);
        // E[max(K - F, 0)], F = f0 * exp(s z - s^2 / 2), z standard normal: midpoint rule.
        constexpr int kSteps = 200000;
        double payoff = 0.0;
        for (int i = 0; i < kSteps; ++i) {
            // Ten deviations either way are enough here: the payoff cannot exceed the strike, so
            // unlike Reference::sum the grid need not reach further as s grows.
            const double z = -10.0 + (i + 0.5) * 20.0 / kSteps;
            const double f = f0 * std::exp(k.s * z - 0.5 * k.s * k.s);
            payoff += std::max(r.strike - f, 0.0) * std::exp(-0.5 * z * z);
        }
        payoff *= 20.0 / kSteps / std::sqrt(2.0 * M_PI);
        EXPECT_NEAR(*fair, payoff, 1e-7);
        // Recovers the days on feed as a fraction of a year from s = sigma * sqrt(years): 0.0949
        // at 15 % gives 0.4.
        const double years = std::pow(k.s / (r.volatility / 100), 2);
        EXPECT_NEAR(black76Put(f0, r.strike, r.volatility, years), payoff, 1e-7);

        RiskInputs priced = in;
        // At the fair premium the expected payoff and the premium cancel. The LRP's mean then
        // equals cash, and the put's falls short by the commission alone, 0.2 * 11.2 = $2.24 a
        // head at 1,120 lb.
        priced.put = PriceFloor{r.strike, *fair};
        priced.lrp = PriceFloor{r.strike, *fair};
        const PriceRisk risk = priceRisk(r.inputs, priced);
        const double cash = row(risk, Strategy::cash).mean;
        EXPECT_NEAR(row(risk, Strategy::put).mean, cash - 0.2 * k.w, 1e-6);
        EXPECT_NEAR(row(risk, Strategy::lrp).mean, cash, 1e-6);
    }
    // The model refuses the case: no premium.
    EXPECT_FALSE(fairPremium(caseWith({{InputId::endWeight, 693}}), {}, 70.0));
    EXPECT_FALSE(fairPremium(defaultCase().inputs, {.volatilityPercent = 0}, 70.0));
}

} // namespace
} // namespace varelto
