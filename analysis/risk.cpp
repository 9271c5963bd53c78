/*
 * Turns a budget and a lognormal futures price into the distribution of the net return per head
 * under cash sale, hedge, put and LRP. riskModel checks the inputs, runs the budget at two selling
 * prices to get net as a straight line in price, and builds a NetDistribution per strategy from
 * that line. NetDistribution keeps the net as linear pieces in the futures price plus normal basis
 * noise; quantile bisects cdf, and mean is partialMean without a bound. summarize and
 * cumulativeCurves read their figures off these distributions. A refused model has no strategies,
 * so the later stages return empty lists.
 */
#include "analysis/risk.h"

#include "analysis/pen.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varelto {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kTail = 9.0; // standard deviations: beyond, less than 1e-18 of the mass

double normalCdf(double x) {
    // erfc keeps its relative accuracy far down the lower tail, where 0.5 * (1 + erf) would cancel
    // to zero.
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

double normalDensity(double x) {
    constexpr double kInvSqrt2Pi = 0.398942280401432677939946059934;
    return kInvSqrt2Pi * std::exp(-0.5 * x * x);
}

// Twelve-point Gauss-Legendre on [-1, 1]: nodes and weights of the positive half.
constexpr std::array<double, 6> kNodes = {
    0.125233408511468915472441369464, 0.367831498998180193752691536644,
    0.587317954286617447296702418941, 0.769902674194304687036893833213,
    0.904117256370474856678465866119, 0.981560634246719250690549090149};
// The six weights add up to 1, because each serves the node on both sides of zero and the full
// rule sums to 2, the length of [-1, 1].
constexpr std::array<double, 6> kWeights = {
    0.249147045813402785000562436043, 0.233492536538354808760849898925,
    0.203167426723065921749064455810, 0.160078328543346226334652529543,
    0.106939325995318430960254718194, 0.047175336386511827194615961485};

// Panels no wider than this in z, and finer ones around a steep step.
constexpr double kPanelWidth = 2.0;
// Distances from the step, in multiples of its width in z, at which integrate() places extra cuts
// on both sides.
constexpr std::array<double, 6> kGrading = {0.25, 0.5, 1.0, 2.0, 4.0, 8.0};

} // namespace

std::string_view riskRefusalMessage(RiskRefusal refusal) {
    switch (refusal) {
    case RiskRefusal::none:
        return "";
    case RiskRefusal::notFinite:
        return "every amount must be a finite number";
    case RiskRefusal::volatilityOutOfRange:
        return "the volatility must be above 0 and at most 200 percent";
    case RiskRefusal::futuresNotPositive:
        return "the futures price must be above 0";
    case RiskRefusal::negativeAmount:
        return "a premium, the commission and the basis deviation cannot be below 0";
    case RiskRefusal::budgetFailed:
        return "the budget of this case cannot be calculated";
    case RiskRefusal::daysNotPositive:
        return "the days on feed must be above 0 for a price risk over the feeding period";
    case RiskRefusal::headOutOfRange: {
        // The function returns a view, so the assembled sentence needs storage that outlives the
        // call.
        static const std::string message = "the head count must be from " + headRangeText();
        return message;
    }
    }
    return "";
}

// Returns the first refusal that applies. Finiteness is tested first, so the range checks below
// need not think of NaN or infinity. The basis and the target may be negative, and a floor's price
// may be zero or below: black76Put and NetDistribution both treat such a floor as one that pays
// nothing.
RiskRefusal checkRiskInputs(const RiskInputs& in) {
    std::vector<double> amounts = {in.volatilityPercent, in.basisSd, in.commission, in.target};
    for (const auto& value : {in.futures, in.basis})
        if (value) amounts.push_back(*value);
    for (const auto& floor : {in.put, in.lrp})
        if (floor) amounts.insert(amounts.end(), {floor->price, floor->premium});
    if (!std::all_of(amounts.begin(), amounts.end(), [](double v) { return std::isfinite(v); }))
        return RiskRefusal::notFinite;
    // A volatility above 0, with days above 0 checked in riskModel, keeps logSd positive;
    // scoreBelow and integrate divide by it.
    if (!(in.volatilityPercent > 0.0 && in.volatilityPercent <= 200.0))
        return RiskRefusal::volatilityOutOfRange;
    if (in.futures && !(*in.futures > 0.0)) return RiskRefusal::futuresNotPositive;
    const bool negativePremium =
        (in.put && in.put->premium < 0.0) || (in.lrp && in.lrp->premium < 0.0);
    if (negativePremium || in.commission < 0.0 || in.basisSd < 0.0)
        return RiskRefusal::negativeAmount;
    if (in.head && (*in.head < 1 || *in.head > kMaxHead)) return RiskRefusal::headOutOfRange;
    return RiskRefusal::none;
}

namespace {
// In Strategy's order: the command line's name and the table's title.
constexpr std::array<RiskFigure, 4> kStrategyNames{{
    {"cash", "Cash"},
    {"hedge", "Hedge"},
    {"put", "Put"},
    {"lrp", "LRP"},
}};
} // namespace

std::string_view strategyName(Strategy strategy) {
    return kStrategyNames.at(static_cast<std::size_t>(strategy)).id;
}

std::string_view strategyTitle(Strategy strategy) {
    return kStrategyNames.at(static_cast<std::size_t>(strategy)).title;
}

std::string chanceText(double probability, const LocaleFormat& fmt) {
    return NumberText(fmt.decimalSeparator).fixed(kPercent * probability, 1) + " %";
}

std::array<std::string, kRiskFigures.size()> riskFigureTexts(const StrategyRisk& risk,
                                                             const LocaleFormat& fmt) {
    const auto money = [&](double value) { return formatMoney(value, fmt, Padding::none); };
    return {chanceText(risk.probabilityOfLoss, fmt),
            chanceText(risk.probabilityOfTarget, fmt),
            money(risk.mean),
            money(risk.percentiles[0]),
            money(risk.percentiles[1]),
            money(risk.percentiles[2]),
            money(risk.percentiles[3]),
            money(risk.percentiles[4]),
            money(risk.worstFivePercentMean)};
}

// The singular is used for a count of 1 alone, so zero contracts reads as a plural. The caller
// chooses with `between` what joins the contract size to the hedged share.
std::string penHedgeText(const PenHedge& hedge, const LocaleFormat& fmt, std::string_view between) {
    return std::to_string(hedge.count) + ' ' + std::string(hedge.contract.name) +
           " futures contract" + (hedge.count == 1 ? "" : "s") + " of " +
           formatDays(hedge.contract.pounds, fmt, Padding::none) + " lb" + std::string(between) +
           NumberText(fmt.decimalSeparator).fixed(kPercent * hedge.hedgedShare, 1) +
           " % of the ending weight";
}

// floor.premium must already hold the fair premium, as fairPremium gives it; nothing is computed
// here. `wrap` takes the place of one space in the longer LRP sentence and is ignored for a put.
std::string fairPremiumText(Strategy strategy, const PriceFloor& floor, const LocaleFormat& fmt,
                            std::string_view wrap) {
    const bool lrp = strategy == Strategy::lrp;
    std::string text = lrp ? "LRP at a coverage price of " : "Put at a strike of ";
    text += formatMoney(floor.price, fmt, Padding::none);
    text += ": the fair premium, ";
    text += formatMoney(floor.premium, fmt, Padding::none);
    text += " per CWT, the expected payoff under";
    text += lrp ? wrap : std::string_view(" ");
    text += "this model";
    if (lrp) text += " (a quoted LRP premium is after its subsidy)";
    return text;
}

// The wording ties percentiles 0, 2 and 4 to 5 %, 50 % and 95 %, so a change to kRiskPercentiles
// has to be matched here.
std::string riskSentence(const StrategyRisk& risk, const LocaleFormat& fmt) {
    const auto money = [&](double value) { return formatMoney(value, fmt, Padding::none); };
    std::string text(strategyTitle(risk.strategy));
    text += ": a loss ";
    text += chanceText(risk.probabilityOfLoss, fmt);
    text += " of the time; 1 in 20 below ";
    text += money(risk.percentiles[0]);
    text += ", median ";
    text += money(risk.percentiles[2]);
    text += ", 1 in 20 above ";
    text += money(risk.percentiles[4]);
    text += ".";
    return text;
}

// The net is alpha + beta * F + gamma * max(kink - F, 0), split at the kink into straight pieces
// that meet there. With alpha -100, beta 12, gamma 12 and kink 70, the lower piece gets alpha -100
// + 840 = 740 and beta 0, a flat floor, and the upper piece also gives 740 at F = 70.
NetDistribution::NetDistribution(const Shape& shape) : shape_(shape) {
    if (shape.kink > 0.0 && shape.gamma != 0.0) {
        pieces_.push_back(
            {0.0, shape.kink, shape.alpha + shape.gamma * shape.kink, shape.beta - shape.gamma});
        pieces_.push_back({shape.kink, kInfinity, shape.alpha, shape.beta});
    } else {
        pieces_.push_back({0.0, kInfinity, shape.alpha, shape.beta});
    }
}

// Phi(d(f) - shift) with d(f) = (ln f - logMean) / s: P(F < f) for shift 0, and
// E[F; F < f] / E[F] for shift s.
double NetDistribution::scoreBelow(double f, double shift) const {
    // The logarithm is not defined here, and a lognormal price has no mass at or below zero.
    if (f <= 0.0) return 0.0;
    if (f == kInfinity) return 1.0;
    return normalCdf((std::log(f) - shape_.logMean) / shape_.logSd - shift);
}

double NetDistribution::probabilityBetween(double lo, double hi) const {
    // An empty or reversed interval counts as 0. cdf and partialMean rely on this when the
    // crossing they cut at lies outside the piece.
    return hi > lo ? scoreBelow(hi, 0.0) - scoreBelow(lo, 0.0) : 0.0;
}

double NetDistribution::futuresMeanBetween(double lo, double hi) const {
    const double s = shape_.logSd;
    if (!(hi > lo)) return 0.0;
    // The exponential is the mean of F over its whole range; shifting the score by s turns a
    // probability below a price into the share of that mean earned below it.
    return std::exp(shape_.logMean + 0.5 * s * s) * (scoreBelow(hi, s) - scoreBelow(lo, s));
}

// The integral over the futures price within a piece of inner(y) with y the net there,
// against the density of F: in z = (ln F - logMean) / s, Gauss-Legendre on panels, graded
// around the z where the net passes x (where inner steps over the width of the basis).
template <class Inner>
double NetDistribution::integrate(const Piece& piece, double x, Inner inner) const {
    const double s = shape_.logSd;
    // The mean of F comes from around z = s: the range reaches that far beyond the tail.
    const double top = kTail + s;
    // Maps a price to its z, held within the integration range, so the open ends 0 and infinity
    // become finite limits.
    const auto zOf = [&](double f) {
        if (f <= 0.0) return -kTail;
        if (f == kInfinity) return top;
        return std::clamp((std::log(f) - shape_.logMean) / s, -kTail, top);
    };
    const double zLo = zOf(piece.lo);
    const double zHi = zOf(piece.hi);
    if (!(zHi > zLo)) return 0.0;
    // Cuts are gathered in any order, possibly outside the piece; the loop after the sort discards
    // or trims them.
    std::vector<double> cuts{zLo, zHi};
    for (double z = -kTail + kPanelWidth; z < top; z += kPanelWidth)
        cuts.push_back(z);
    if (piece.beta != 0.0 && std::isfinite(x)) {
        const double crossing = (x - piece.alpha) / piece.beta;
        // Futures prices are positive, so a crossing at or below zero is not reached and would
        // have no logarithm.
        if (crossing > 0.0) {
            const double zStep = (std::log(crossing) - shape_.logMean) / s;
            // One basis deviation of net, expressed in z through the slope of the net at the
            // crossing. With noiseSd 12, beta 12, crossing 100 and s 0.1 the width is 12 / 120 =
            // 0.1, and the graded cuts lie from 0.025 to 0.8 on either side.
            const double width = shape_.noiseSd / (std::abs(piece.beta) * crossing * s);
            cuts.push_back(zStep);
            for (double k : kGrading) {
                cuts.push_back(zStep - k * width);
                cuts.push_back(zStep + k * width);
            }
        }
    }
    std::sort(cuts.begin(), cuts.end());
    double sum = 0.0;
    double from = zLo;
    for (double cut : cuts) {
        // Skips duplicates, cuts before the piece and widths that overflowed. zHi is itself among
        // the cuts, so the panels still reach the end of the piece.
        if (!(cut > from) || !std::isfinite(cut)) continue;
        const double to = std::min(cut, zHi);
        const double half = 0.5 * (to - from);
        const double mid = 0.5 * (to + from);
        double panel = 0.0;
        for (std::size_t i = 0; i < kNodes.size(); ++i)
            for (double z : {mid - half * kNodes[i], mid + half * kNodes[i]}) {
                const double net = piece.alpha + piece.beta * std::exp(shape_.logMean + s * z);
                panel += kWeights[i] * inner(net) * normalDensity(z);
            }
        // The factor half carries the rule from [-1, 1] over to a panel of length 2 * half.
        sum += half * panel;
        from = to;
        if (from >= zHi) break;
    }
    return sum;
}

// P(net <= x), or P(net < x) when strict. The two differ just where there is no basis noise and a
// flat piece puts a lump of probability on a single net; noise or a slope spreads the mass, so no
// single value carries weight.
double NetDistribution::cdf(double x, bool strict) const {
    double total = 0.0;
    for (const Piece& piece : pieces_) {
        if (shape_.noiseSd > 0.0) {
            const double sd = shape_.noiseSd;
            // A flat piece has the same net at any futures price, so its probability factors out
            // and no integration is needed.
            if (piece.beta == 0.0)
                total += probabilityBetween(piece.lo, piece.hi) * normalCdf((x - piece.alpha) / sd);
            else
                total += integrate(piece, x, [&](double net) { return normalCdf((x - net) / sd); });
        } else if (piece.beta == 0.0) {
            const bool below = strict ? piece.alpha < x : piece.alpha <= x;
            if (below) total += probabilityBetween(piece.lo, piece.hi);
        } else {
            // The futures price at which the net equals x. A rising piece is below x to the left
            // of it, a falling piece to the right.
            const double crossing = (x - piece.alpha) / piece.beta;
            total += piece.beta > 0.0 ? probabilityBetween(piece.lo, std::min(piece.hi, crossing))
                                      : probabilityBetween(std::max(piece.lo, crossing), piece.hi);
        }
    }
    // Sums of quadrature panels can stray slightly past 0 or 1.
    return std::clamp(total, 0.0, 1.0);
}

// E[net; net <= x], the mean times the probability, not divided by that probability. x is finite
// or plus infinity. At infinity the noise averages out to zero, so the closed form below serves
// with or without noise.
double NetDistribution::partialMean(double x) const {
    double total = 0.0;
    for (const Piece& piece : pieces_) {
        const double sd = shape_.noiseSd;
        if (sd > 0.0 && std::isfinite(x)) {
            // E[(y + N); y + N <= x] = y * Phi((x - y) / sd) - sd * phi((x - y) / sd)
            const auto inner = [&](double net) {
                const double u = (x - net) / sd;
                return net * normalCdf(u) - sd * normalDensity(u);
            };
            if (piece.beta == 0.0)
                total += probabilityBetween(piece.lo, piece.hi) * inner(piece.alpha);
            else
                total += integrate(piece, x, inner);
            continue;
        }
        double lo = piece.lo;
        double hi = piece.hi;
        if (piece.beta == 0.0) {
            // A flat piece above x contributes nothing; one at or below x counts in full.
            if (piece.alpha > x) continue;
        } else if (std::isfinite(x)) {
            const double crossing = (x - piece.alpha) / piece.beta;
            if (piece.beta > 0.0)
                hi = std::min(hi, crossing);
            else
                lo = std::max(lo, crossing);
        }
        total += piece.alpha * probabilityBetween(lo, hi) + piece.beta * futuresMeanBetween(lo, hi);
    }
    return total;
}

double NetDistribution::mean() const {
    return partialMean(kInfinity);
}

// Smallest net whose cdf reaches p, found by bisection to within 1e-4. The upper end is returned
// because it is the side on which cdf >= p holds, so at a lump of probability the answer lies on
// the lump or just above it, never short of it.
double NetDistribution::quantile(double p) const {
    // A bracket from the nets at the ends of the futures' range and at the kink.
    double lo = kInfinity;
    double hi = -kInfinity;
    const double s = shape_.logSd;
    const double fLow = std::exp(shape_.logMean - kTail * s);
    const double fHigh = std::exp(shape_.logMean + kTail * s);
    for (const Piece& piece : pieces_)
        for (double f : {piece.lo, piece.hi}) {
            // The clamp replaces the open ends 0 and infinity by prices nine deviations out, which
            // keeps the bracket finite.
            const double net = piece.alpha + piece.beta * std::clamp(f, fLow, fHigh);
            lo = std::min(lo, net);
            hi = std::max(hi, net);
        }
    // The extra 1.0 leaves room around the nets even if there is no noise and the pieces are flat.
    lo -= kTail * shape_.noiseSd + 1.0;
    hi += kTail * shape_.noiseSd + 1.0;
    while (hi - lo > 1e-4) {
        const double mid = 0.5 * (lo + hi);
        if (cdf(mid) >= p)
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

// Rounds the surviving weight of the pen to whole contracts. With 100 head of 750 lb, a 2 percent
// death loss and a contract of 50,000 lb, 73,500 lb is 1.47 contracts, so count is 1 and
// hedgedShare is 50,000 / 75,000 = 0.667. The share is of the weight before death loss and can
// exceed 1 when the count rounds up.
PenHedge penHedge(const BudgetInputs& inputs, std::int32_t head) {
    // In whole units, so that a half is exactly a half: positions over their scales, the death
    // loss in percent.
    const InputDef& weight = inputDef(InputId::endWeight);
    const InputDef& loss = inputDef(InputId::deathLoss);
    const std::int64_t endWeight = inputs[InputId::endWeight];
    const std::int64_t whole = static_cast<std::int64_t>(kPercent) * loss.scale * weight.scale;
    PenHedge out;
    out.contract = shownValue(weight, inputs[InputId::endWeight]) >= kLiveCattleFromPounds
                       ? kLiveCattle
                       : kFeederCattle;
    // The contract is already chosen at this point, but an empty pen or a zero weight would divide
    // by zero below.
    if (head < 1 || endWeight <= 0) return out;
    const std::int64_t size = static_cast<std::int64_t>(out.contract.pounds);
    // Surviving part in units of 1 / (100 * loss.scale), held at 0 if the loss passes 100 percent.
    const std::int64_t alive = std::max<std::int64_t>(
        static_cast<std::int64_t>(kPercent) * loss.scale - inputs[InputId::deathLoss], 0);
    const std::int64_t scaledPounds = std::int64_t{head} * endWeight; // times weight.scale
    // round(scaledPounds * alive / (whole * size)), halves up
    out.count = (2 * scaledPounds * alive + whole * size) / (2 * whole * size);
    out.hedgedShare = static_cast<double>(out.count) * out.contract.pounds * weight.scale /
                      static_cast<double>(scaledPounds);
    return out;
}

double black76Put(double futures, double strike, double volatilityPercent, double horizonYears) {
    if (!(strike > 0.0)) return 0.0;
    const double s = volatilityPercent / kPercent * std::sqrt(horizonYears);
    // Without any spread the price stays where it is, and the put is worth what it pays now.
    if (!(s > 0.0)) return std::max(strike - futures, 0.0);
    const double d1 = (std::log(futures / strike) + 0.5 * s * s) / s;
    const double d2 = d1 - s;
    return strike * normalCdf(-d2) - futures * normalCdf(-d1);
}

RiskModel riskModel(const BudgetInputs& inputs, const RiskInputs& risk) {
    RiskModel model;
    model.refusal = checkRiskInputs(risk);
    if (model.refusal != RiskRefusal::none) return model;

    // net(P) = a + b * P from the budget at two selling prices $100 per CWT apart.
    const BudgetValues here = budgetValues(inputs);
    if (!here.isComputed(OutputId::netReturn)) {
        model.refusal = RiskRefusal::budgetFailed;
        // The budget's own failure is passed on, so a caller can report the step that failed.
        model.failure = here.failure;
        return model;
    }
    const double days = here.value(OutputId::daysOnFeed);
    if (!(days > 0.0)) {
        model.refusal = RiskRefusal::daysNotPositive;
        return model;
    }
    const InputDef& sell = inputDef(InputId::sellingPrice);
    BudgetInputs higher = inputs;
    higher[InputId::sellingPrice] += 100 * sell.scale;
    const BudgetValues there = budgetValues(higher);
    const double price = shownValue(sell, inputs[InputId::sellingPrice]);
    // Two points fix the line. If the net is 16 at a price of 75 and 766 at 175, slope is 7.5 and
    // intercept is 16 - 562.5 = -546.5.
    const double slope = (there.value(OutputId::netReturn) - here.value(OutputId::netReturn)) /
                         (shownValue(sell, higher[InputId::sellingPrice]) - price);
    const double intercept = here.value(OutputId::netReturn) - slope * price;

    // With a futures price but no basis, the basis absorbs the difference and the expected cash
    // price stays at the budget's: price 73.55 and futures 75 give -1.45. With neither given,
    // futures is the price and basis is 0.
    const double futures = risk.futures.value_or(price);
    const double basis = risk.basis.value_or(price - futures);
    const double t = days / kDaysPerYear;
    const double s = risk.volatilityPercent / kPercent * std::sqrt(t);
    const double w = shownValue(inputDef(InputId::endWeight), inputs[InputId::endWeight]) /
                     kPoundsPerHundredweight;
    model.futures = futures;
    model.basis = basis;
    model.horizonYears = t;
    // The hundredweights a head that the hedge and the put cover.
    double covered = w;
    // Without a head count the cover is the full ending weight. With one, whole contracts decide
    // it, and share times w is the contract weight spread over the head placed.
    if (risk.head) {
        model.penHedge = penHedge(inputs, *risk.head);
        covered = model.penHedge->hedgedShare * w;
    }

    // The cash price is F + basis + noise, so the basis moves alpha and the noise is scaled by the
    // slope. Taking half the variance off logMean makes the mean of F equal to today's futures
    // price.
    NetDistribution::Shape cash;
    cash.alpha = intercept + slope * basis;
    cash.beta = slope;
    cash.noiseSd = std::abs(slope) * risk.basisSd;
    cash.logMean = std::log(futures) - 0.5 * s * s;
    cash.logSd = s;
    model.strategies.emplace_back(Strategy::cash, NetDistribution(cash));

    NetDistribution::Shape hedge = cash;
    // Selling at `futures` and buying back at F earns futures - F less the commission on the
    // covered weight. Basis noise is untouched, so a hedge still carries that risk.
    hedge.alpha += (futures - risk.commission) * covered;
    hedge.beta -= covered;
    model.strategies.emplace_back(Strategy::hedge, NetDistribution(hedge));

    const auto floored = [&](Strategy strategy, const PriceFloor& floor, double costPerCwt,
                             double cwt) {
        NetDistribution::Shape shape = cash;
        // The cost is paid whatever the price does, while gamma pays floor.price - F per
        // hundredweight below the kink.
        shape.alpha -= costPerCwt * cwt;
        shape.gamma = cwt;
        shape.kink = floor.price;
        model.strategies.emplace_back(strategy, NetDistribution(shape));
    };
    if (risk.put) floored(Strategy::put, *risk.put, risk.put->premium + risk.commission, covered);
    // LRP covers the full weight w, not whole contracts, and carries no commission.
    if (risk.lrp) floored(Strategy::lrp, *risk.lrp, risk.lrp->premium, w);
    return model;
}

std::optional<double> fairPremium(const BudgetInputs& inputs, const RiskInputs& risk,
                                  double strike) {
    RiskInputs plain = risk;
    // Any floors in the inputs are dropped so that an odd premium in them cannot refuse a
    // calculation that does not use them.
    plain.put.reset();
    plain.lrp.reset();
    const RiskModel model = riskModel(inputs, plain);
    if (model.refusal != RiskRefusal::none || !std::isfinite(strike)) return std::nullopt;
    return black76Put(model.futures, strike, risk.volatilityPercent, model.horizonYears);
}

std::vector<CumulativeCurve> cumulativeCurves(const RiskModel& model, int count) {
    // Two points are the least that span a range; count - 1 divides below.
    count = std::max(count, 2);
    double lo = kInfinity;
    double hi = -kInfinity;
    // One range for the whole set, from the lowest 0.5 percent point to the highest 99.5 percent
    // point, so the curves share their xs and can be compared point by point.
    for (const auto& [strategy, net] : model.strategies) {
        lo = std::min(lo, net.quantile(0.005));
        hi = std::max(hi, net.quantile(0.995));
    }
    if (!(hi > lo)) hi = lo + 1.0;
    std::vector<CumulativeCurve> curves;
    for (const auto& [strategy, net] : model.strategies) {
        CumulativeCurve curve{strategy, {}, {}};
        for (int i = 0; i < count; ++i) {
            const double x = lo + (hi - lo) * i / (count - 1);
            curve.xs.push_back(x);
            curve.probabilities.push_back(net.cdf(x));
        }
        curves.push_back(std::move(curve));
    }
    return curves;
}

StrategyRisk summarize(Strategy strategy, const NetDistribution& net, double target) {
    StrategyRisk out;
    out.strategy = strategy;
    // Strict, so breaking exactly even is not a loss. On the next line the same choice makes a net
    // exactly at the target count as reaching it.
    out.probabilityOfLoss = net.cdf(0.0, true);
    out.probabilityOfTarget = 1.0 - net.cdf(target, true);
    out.mean = net.mean();
    for (std::size_t i = 0; i < kRiskPercentiles.size(); ++i)
        out.percentiles[i] = net.quantile(kRiskPercentiles[i]);
    // The lowest 5 %: everything below the 5th percentile, and as much of the mass at it as
    // makes up 5 %.
    constexpr double kWorst = 0.05;
    const double q = out.percentiles[0];
    // The subtraction removes the mass at q beyond 5 percent. If a floor puts 30 percent of the
    // mass on a lowest net of -50, partialMean is -15 and the excess is -50 * 0.25 = -12.5, so the
    // result is -2.5 / 0.05 = -50.
    out.worstFivePercentMean = (net.partialMean(q) - q * (net.cdf(q) - kWorst)) / kWorst;
    return out;
}

PriceRisk summarize(const RiskModel& model, double target) {
    PriceRisk out;
    out.refusal = model.refusal;
    out.failure = model.failure;
    for (const auto& [strategy, net] : model.strategies)
        out.strategies.push_back(summarize(strategy, net, target));
    return out;
}

PriceRisk priceRisk(const BudgetInputs& inputs, const RiskInputs& risk) {
    return summarize(riskModel(inputs, risk), risk.target);
}

} // namespace varelto
