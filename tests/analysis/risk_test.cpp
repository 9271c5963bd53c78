// Price risk against closed forms (lognormal quantiles, the Black put) and, where the basis
// varies, against a brute-force integration over a fine grid of the futures price.

#include "analysis/risk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace varelto {
namespace {

constexpr double kProbabilityTolerance = 0.001;
constexpr double kAmountTolerance = 0.05;

double phi(double x) {
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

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
    double slope; // w * (1 - death loss)
    double s;     // sigma * sqrt(days / 365)
};

Written written(const BudgetInputs& inputs, double volatilityPercent) {
    const BudgetResults r = computeBudget(inputs, usEnglish());
    const double w = inputs[InputId::endWeight] / 100.0;
    return {r.value(OutputId::netReturn), inputs[InputId::sellingPrice] / 100.0, w,
            w * (1.0 - inputs[InputId::deathLoss] / 1000.0),
            volatilityPercent / 100.0 * std::sqrt(r.value(OutputId::daysOnFeed) / 365.0)};
}

const StrategyRisk& row(const PriceRisk& risk, Strategy strategy) {
    for (const StrategyRisk& r : risk.strategies)
        if (r.strategy == strategy) return r;
    throw std::logic_error("no row for " + std::string(strategyName(strategy)));
}

constexpr double kZ[] = {-1.6448536269514722, -0.6744897501960817, 0.0, 0.6744897501960817,
                         1.6448536269514722}; // standard normal at 5, 25, 50, 75, 95 %

struct ClosedFormCase {
    const char* name;
    BudgetInputs inputs;
    double volatility;
    double futures;
};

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
        const double m = std::log(c.futures) - 0.5 * k.s * k.s;
        // The expected cash price is the case's selling price: the mean is its net return.
        EXPECT_NEAR(cash.mean, k.net, kAmountTolerance);
        const double breakEvenFutures = k.price - k.net / k.slope - basis;
        EXPECT_NEAR(cash.probabilityOfLoss, phi((std::log(breakEvenFutures) - m) / k.s),
                    kProbabilityTolerance);
        for (int i = 0; i < 5; ++i) {
            const double cashPrice = std::exp(m + k.s * kZ[i]) + basis;
            EXPECT_NEAR(cash.percentiles[i], k.net + k.slope * (cashPrice - k.price),
                        kAmountTolerance)
                << "percentile " << i;
        }
    }
}

TEST(PriceRisk, HedgeWithoutBasisRiskOrDeathLossLocksThePrice) {
    const BudgetInputs inputs = caseWith({{InputId::deathLoss, 0}});
    const Written k = written(inputs, 15.0);
    const PriceRisk risk =
        priceRisk(inputs, {.futures = 80.0, .commission = 0.1, .target = k.net - 2.0});
    const StrategyRisk& hedge = row(risk, Strategy::hedge);
    // Sold at 80 futures plus a basis of price - 80: the case's own price, less commission.
    const double locked = k.net - 0.1 * k.w;
    EXPECT_NEAR(hedge.mean, locked, kAmountTolerance);
    EXPECT_NEAR(hedge.worstFivePercentMean, locked, kAmountTolerance);
    for (double p : hedge.percentiles)
        EXPECT_NEAR(p, locked, kAmountTolerance);
    EXPECT_EQ(hedge.probabilityOfLoss, locked < 0 ? 1.0 : 0.0);
    EXPECT_EQ(hedge.probabilityOfTarget, 1.0);
}

TEST(PriceRisk, ZeroStrikeOrCoverageIsCashLessThePremium) {
    const BudgetInputs inputs = defaultCase().inputs;
    const Written k = written(inputs, 15.0);
    const PriceRisk risk = priceRisk(inputs, {.basisSd = 1.5,
                                              .commission = 0.25,
                                              .put = PriceFloor{0.0, 2.0},
                                              .lrp = PriceFloor{0.0, 3.0}});
    const StrategyRisk& cash = row(risk, Strategy::cash);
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
        const double f0 = k.price;
        const double d1 = (std::log(f0 / r.strike) + 0.5 * k.s * k.s) / k.s;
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
    double noiseSd;
    double logMean;
    double logSd;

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
    double cdf(double x) const {
        return sum([&](double y) { return phi((x - y) / noiseSd); });
    }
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
        const std::vector<std::pair<Strategy, std::function<double(double)>>> nets = {
            {Strategy::cash, cashNet},
            {Strategy::hedge, [&](double f) { return cashNet(f) + (f0 - f - 0.1) * k.w; }},
            {Strategy::put,
             [&](double f) { return cashNet(f) + (std::max(r.strike - f, 0.0) - 1.2) * k.w; }},
        };
        for (const auto& [strategy, netAt] : nets) {
            SCOPED_TRACE(std::string(strategyName(strategy)));
            const Reference ref{netAt, k.slope * r.basisSd, std::log(f0) - 0.5 * k.s * k.s, k.s};
            const StrategyRisk& got = row(risk, strategy);
            EXPECT_NEAR(got.probabilityOfLoss, ref.cdf(0.0), kProbabilityTolerance);
            EXPECT_NEAR(got.probabilityOfTarget, 1.0 - ref.cdf(40.0), kProbabilityTolerance);
            EXPECT_NEAR(got.mean, ref.partialMean(HUGE_VAL), kAmountTolerance);
            for (int i = 0; i < 5; ++i)
                EXPECT_NEAR(ref.cdf(got.percentiles[i]), kRiskPercentiles[i], kProbabilityTolerance)
                    << "percentile " << i;
            EXPECT_NEAR(got.worstFivePercentMean, ref.partialMean(got.percentiles[0]) / 0.05,
                        kAmountTolerance);
        }
    }
}

TEST(PriceRisk, HedgeWithBasisRiskIsNormalAndSymmetric) {
    const BudgetInputs inputs = caseWith({{InputId::deathLoss, 0}});
    const Written k = written(inputs, 15.0);
    const StrategyRisk hedge = row(priceRisk(inputs, {.basisSd = 2.0}), Strategy::hedge);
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
    const BudgetInputs inputs = caseWith({{InputId::deathLoss, 20}});
    const RiskInputs base{
        .basisSd = 0.5, .put = PriceFloor{74.0, 1.5}, .lrp = PriceFloor{72.0, 0.9}};
    std::vector<PriceRisk> runs;
    for (double sigma : {5.0, 15.0, 45.0, 150.0}) {
        RiskInputs in = base;
        in.volatilityPercent = sigma;
        runs.push_back(priceRisk(inputs, in));
    }
    const auto band = [](const StrategyRisk& r, int low) {
        return r.percentiles[4 - low] - r.percentiles[low];
    };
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
        EXPECT_EQ(risk.failure.has_value(), r.refusal == RiskRefusal::budgetFailed);
    }
    EXPECT_EQ(priceRisk(base, {.volatilityPercent = 200.0}).refusal, RiskRefusal::none);
}

} // namespace
} // namespace varelto
