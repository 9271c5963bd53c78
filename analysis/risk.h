#pragma once
// Price risk: the net return per head (GretMV) when the selling price is not known until the
// cattle are sold, unprotected and under three ways of protecting the price.
//
// The budget is affine in the selling price P ($ per CWT), the other sixteen inputs held:
// net(P) = a + b * P. Over a horizon of t = noDays / 365 years the futures price at sale F is
// lognormal with mean F0 and annual volatility sigma, ln F ~ N(ln F0 - s*s/2, s*s) with
// s = sigma * sqrt(t); the basis B ~ N(basis, basisSd^2) is independent of F, and P = F + B.
// With w = EndWt / 100 hundredweights per head and c the commission per CWT:
//
//   cash   net(P)
//   hedge  net(P) + (F0 - F) * w - c * w                        short futures sold at F0
//   put    net(P) + max(K - F, 0) * w - (premium + c) * w        a put bought at strike K
//   lrp    net(P) + max(C - F, 0) * w - premium * w              insurance at coverage price C
//
// For a pen of N head the hedge and the put come in whole futures contracts (see penHedge):
// there w is h * w, h the share of the ending weight the contracts cover.
//
// Each distribution is integrated over F, the basis taken in closed form (without basis risk
// everything is closed form), so the same inputs give the same figures. Against a fine
// reference integration, probabilities are within 0.0001 and amounts within $0.01 per head.
//
//   default case, defaults:  cash P(loss) 0.4355, mean $16.23, 5th percentile -$106.25;
//                            hedge P(loss) 0, 5th percentile $15.55 (the death loss is unhedged)

#include "model/budget.h"
#include "model/inputs.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varelto {

// A put's strike or LRP's coverage price, and its premium, both $ per CWT.
struct PriceFloor {
    double price = 0.0;
    double premium = 0.0;
};

struct RiskInputs {
    double volatilityPercent = 15.0;       // sigma, annual, above 0 and at most 200
    std::optional<double> futures = {};    // F0; the case's selling price when not given
    std::optional<double> basis = {};      // mean basis; selling price - F0 when not given
    double basisSd = 0.0;                  // $ per CWT
    double commission = 0.0;               // $ per CWT, on the futures and on the put
    std::optional<PriceFloor> put = {};    // the put row, when given
    std::optional<PriceFloor> lrp = {};    // the LRP row, when given (premium after subsidy)
    double target = 0.0;                   // net return per head
    std::optional<std::int32_t> head = {}; // a pen of N head: the hedge and put in whole contracts
};

enum class RiskRefusal {
    none,
    notFinite, // an amount is not a finite number
    volatilityOutOfRange,
    futuresNotPositive,
    negativeAmount, // a premium, the commission or the basis deviation below 0
    budgetFailed,   // the budget stops before the net return
    daysNotPositive,
    headOutOfRange // a pen of fewer than 1 or more than kMaxHead head
};

// One line for a person: "the volatility must be above 0 and at most 200 percent", ...
std::string_view riskRefusalMessage(RiskRefusal refusal);

// The checks that do not depend on the case.
RiskRefusal checkRiskInputs(const RiskInputs& inputs);

enum class Strategy { cash, hedge, put, lrp };
std::string_view strategyName(Strategy strategy);  // "cash", "hedge", "put", "lrp"
std::string_view strategyTitle(Strategy strategy); // "Cash", "Hedge", "Put", "LRP"

// The figures of a strategy, in the order of the table and of the command line's CSV: the
// CSV's column name and the table's row title.
struct RiskFigure {
    std::string_view id;
    std::string_view title;
};
inline constexpr std::array<RiskFigure, 9> kRiskFigures{{
    {"p_loss", "Chance of a loss"},
    {"p_target", "Chance of the target"},
    {"mean", "Mean"},
    {"p05", "5th percentile"},
    {"p25", "25th percentile"},
    {"p50", "Median"},
    {"p75", "75th percentile"},
    {"p95", "95th percentile"},
    {"cvar05", "Mean of the worst 5 %"},
}};

// A chance as people read it: one decimal in the locale's separator, "43.6 %".
std::string chanceText(double probability, const LocaleFormat& fmt);

inline constexpr std::array<double, 5> kRiskPercentiles = {0.05, 0.25, 0.50, 0.75, 0.95};

struct StrategyRisk {
    Strategy strategy = Strategy::cash;
    double probabilityOfLoss = 0.0;   // P(net < 0)
    double probabilityOfTarget = 0.0; // P(net >= target)
    double mean = 0.0;
    std::array<double, 5> percentiles{}; // at kRiskPercentiles
    double worstFivePercentMean = 0.0;   // the mean of the lowest 5 % of outcomes
};

// A strategy's figures as text, in the order of kRiskFigures: chances as chanceText, amounts
// as money without padding.
std::array<std::string, kRiskFigures.size()> riskFigureTexts(const StrategyRisk& risk,
                                                             const LocaleFormat& fmt);
// The strategy in one sentence, for a chart's text equivalent: "Cash: a loss 43.6 % of the
// time; 1 in 20 below -$106.25, median $16.23, 1 in 20 above $139.12."
std::string riskSentence(const StrategyRisk& risk, const LocaleFormat& fmt);

// The distribution of one strategy's net return per head:
// net = alpha + beta * F + gamma * max(kink - F, 0) + N(0, noiseSd^2), F lognormal.
class NetDistribution {
  public:
    struct Shape {
        double alpha = 0.0;
        double beta = 0.0;
        double gamma = 0.0;
        double kink = 0.0;    // no kink when not above 0
        double noiseSd = 0.0; // the basis, in dollars per head
        double logMean = 0.0; // of ln F
        double logSd = 1.0;   // s, above 0
    };
    explicit NetDistribution(const Shape& shape);

    // P(net <= x), or P(net < x) when strict.
    double cdf(double x, bool strict = false) const;
    // E[net; net <= x]; the mean when x is +infinity.
    double partialMean(double x) const;
    double mean() const;
    // The smallest x with cdf(x) >= p, for 0 < p < 1, within $0.0001.
    double quantile(double p) const;

  private:
    struct Piece { // F from lo to hi, net alpha + beta * F there
        double lo = 0.0;
        double hi = 0.0;
        double alpha = 0.0;
        double beta = 0.0;
    };
    template <class Inner> double integrate(const Piece& piece, double x, Inner inner) const;
    double scoreBelow(double f, double shift) const;
    double probabilityBetween(double lo, double hi) const;
    double futuresMeanBetween(double lo, double hi) const;
    Shape shape_;
    std::vector<Piece> pieces_;
};

// The futures contract that hedges cattle of an ending weight: Live Cattle (40,000 lb) from
// 1,000 lb a head, Feeder Cattle (50,000 lb) below.
struct FuturesContract {
    std::string_view name;
    double pounds = 0.0;
};
inline constexpr FuturesContract kLiveCattle{"Live Cattle", 40'000};
inline constexpr FuturesContract kFeederCattle{"Feeder Cattle", 50'000};
inline constexpr double kLiveCattleFromPounds = 1'000;

// The hedge of a pen in whole contracts: the count nearest (halves up) to
// N * ending weight * (1 - death loss) / contract size, and the share of the pen's ending
// weight they cover, count * size / (N * ending weight): above 1 where rounding up over-hedges,
// 0 with no contract.
//
//   37 head of 1,120 lb, 0.5 % death loss: 41,232.4 lb -> 1 Live Cattle contract, h 0.9653
struct PenHedge {
    FuturesContract contract;
    std::int64_t count = 0;
    double hedgedShare = 0.0;
};
PenHedge penHedge(const BudgetInputs& inputs, std::int32_t head);
// The hedge in words, its two parts joined by `between`:
//   "1 Live Cattle futures contract of 40,000 lb, 96.5 % of the ending weight"
std::string penHedgeText(const PenHedge& hedge, const LocaleFormat& fmt,
                         std::string_view between = ", ");
// A put's (or LRP's) fair premium said, for a floor given without one; `wrap` stands before the
// LRP's last words:
//   "Put at a strike of $74.00: the fair premium, $1.23 per CWT, the expected payoff under
//    this model"
std::string fairPremiumText(Strategy strategy, const PriceFloor& floor, const LocaleFormat& fmt,
                            std::string_view wrap = " ");

// E[max(K - F, 0)] for F lognormal with mean `futures` and annual volatility sigma over the
// horizon: the undiscounted Black-76 value of a put at strike K.
double black76Put(double futures, double strike, double volatilityPercent, double horizonYears);

// The model of a case: each strategy's distribution, or why there is none.
struct RiskModel {
    RiskRefusal refusal = RiskRefusal::none; // when not none, strategies is empty
    std::optional<BudgetFailure> failure;    // with budgetFailed
    std::vector<std::pair<Strategy, NetDistribution>> strategies; // cash, hedge, put, lrp
    double futures = 0.0;                                         // F0 and the basis used
    double basis = 0.0;
    double horizonYears = 0.0;
    std::optional<PenHedge> penHedge; // with a head count
};

RiskModel riskModel(const BudgetInputs& inputs, const RiskInputs& risk);

// The fair premium of a put at `strike` (or LRP at that coverage price) on this case, $ per CWT:
// its expected payoff under the model, black76Put at the model's futures price, volatility and
// days on feed. With it the strategy's mean is cash's less any commission. Nothing when the
// model refuses the case or the inputs (the put and LRP of `risk` aside).
std::optional<double> fairPremium(const BudgetInputs& inputs, const RiskInputs& risk,
                                  double strike);

struct PriceRisk {
    RiskRefusal refusal = RiskRefusal::none;
    std::optional<BudgetFailure> failure;
    std::vector<StrategyRisk> strategies; // in the model's order
};

// The chance of a net return of at most x, for each strategy of the model at the same `count`
// points (at least 2), from the lowest 0.5 % of the lowest strategy to the highest 0.5 % of the
// highest: what a chart of the cumulative curves draws.
struct CumulativeCurve {
    Strategy strategy = Strategy::cash;
    std::vector<double> xs; // ascending
    std::vector<double> probabilities;
};
std::vector<CumulativeCurve> cumulativeCurves(const RiskModel& model, int count);

StrategyRisk summarize(Strategy strategy, const NetDistribution& net, double target);
PriceRisk summarize(const RiskModel& model, double target);
PriceRisk priceRisk(const BudgetInputs& inputs, const RiskInputs& risk);

} // namespace varelto
