// risk: the chance of a loss when the selling price is not known until the sale, unprotected
// and under a futures hedge, a put and LRP insurance.
//
//   varelto-cli risk --put 74:1.80 --format csv
//     strategy,p_loss,p_target,mean,p05,p25,p50,p75,p95,cvar05
//     cash,0.4355,0.5645,16.23,-106.25,-38.38,12.57,66.84,151.18,-133.22
//     hedge,0.0000,1.0000,16.23,15.55,15.97,16.25,16.50,16.84,15.35
//     put,0.5386,0.4614,21.96,-15.03,-14.81,-7.59,46.68,131.02,-15.05

#include "analysis/risk.h"
#include "cli/cli_internal.h"

#include <charconv>
#include <cmath>
#include <ostream>

namespace varelto::cli {

namespace {

// A value given but refused: the message alone, as for a value typed into a box.
[[noreturn]] void refuseValue(const std::string& message) {
    throw Stop{{"varelto-cli: " + message}, kExitUsage};
}

// Prices are read as the locale writes money ("$1,000.50"), the volatility as a plain number.
double amountOption(const CommandLine& line, std::string_view name, std::string_view what,
                    const LocaleFormat& fmt, double fallback, AmountKind kind = AmountKind::money) {
    // The fallback serves only an absent option. Text that cannot be read ends the command, so a
    // mistyped figure is never replaced by a default without notice.
    const auto text = lastValue(line, name);
    if (!text) return fallback;
    const std::optional<double> value = readAmount(*text, fmt, kind);
    if (!value)
        refuseValue(std::string(name) + " wants " + std::string(what) +
                    " in your locale's number format, not '" + *text + "'");
    return *value;
}

// --put STRIKE[:PREMIUM]: the price and, when given, the premium.
struct FloorOption {
    // An empty premium means no colon was typed, which differs from a premium of zero: only the
    // empty one is later replaced by the fair premium.
    double price = 0.0;
    std::optional<double> premium;
};

std::optional<FloorOption> floorOption(const CommandLine& line, std::string_view name,
                                       std::string_view shape, const LocaleFormat& fmt) {
    const auto text = lastValue(line, name);
    if (!text) return std::nullopt;
    const std::string_view whole = *text;
    const std::size_t colon = whole.find(':');
    // "74:1.80" has its colon at index 2 and splits into "74" and "1.80". Without a colon the
    // count is npos, and substr takes the whole text as the price.
    const std::optional<double> price = readAmount(whole.substr(0, colon), fmt, AmountKind::money);
    std::optional<double> premium;
    bool read = price.has_value();
    if (colon != std::string_view::npos) {
        premium = readAmount(whole.substr(colon + 1), fmt, AmountKind::money);
        // Once there is a colon the premium must be readable, and a second colon, as in
        // "74:1.80:2", is refused whatever the number reader makes of the rest.
        read = read && premium && whole.find(':', colon + 1) == std::string_view::npos;
    }
    if (!read)
        refuseValue(std::string(name) + " wants " + std::string(shape) +
                    ", a price and its premium if given, in your locale's number format, not '" +
                    *text + "'");
    // price holds a value here: read is false without one, and refuseValue does not return.
    return FloorOption{*price, premium};
}

// The figures as read; a floor without its premium gets the fair one once the case is known.
struct RiskLine {
    // A flag is true only when its floor was given without a premium, so the matching in.put or
    // in.lrp is then set. The command dereferences them on the strength of that.
    RiskInputs in;
    bool fairPut = false;
    bool fairLrp = false;
};

// Starts from the defaults of RiskInputs, lays each given option over them, and checks the figures
// together at the end, before any case is built.
RiskLine parseRisk(const CommandLine& line, const LocaleFormat& fmt) {
    RiskLine parsed;
    RiskInputs& in = parsed.in;
    in.volatilityPercent = amountOption(line, "--volatility", "a percentage", fmt,
                                        in.volatilityPercent, AmountKind::number);
    // Assigned only when the option is given, so that otherwise futures, and basis below, keep
    // their initial state. The 0.0 fallback is therefore never used.
    if (lastValue(line, "--futures"))
        in.futures = amountOption(line, "--futures", "a price", fmt, 0.0);
    if (lastValue(line, "--basis")) in.basis = amountOption(line, "--basis", "a price", fmt, 0.0);
    in.basisSd = amountOption(line, "--basis-sd", "a price", fmt, in.basisSd);
    in.commission = amountOption(line, "--commission", "a price", fmt, in.commission);
    in.target = amountOption(line, "--target", "an amount", fmt, in.target);
    const auto floor = [&](std::string_view name, std::string_view shape, bool& fair) {
        const std::optional<FloorOption> read = floorOption(line, name, shape, fmt);
        if (!read) return std::optional<PriceFloor>();
        // For "--put 74" this sets the flag and stores a premium of 0.0, which is what
        // checkRiskInputs sees; riskCommand puts the fair premium in afterwards. An absent option
        // leaves the flag false.
        fair = !read->premium;
        return std::optional<PriceFloor>(PriceFloor{read->price, read->premium.value_or(0.0)});
    };
    in.put = floor("--put", "STRIKE[:PREMIUM]", parsed.fairPut);
    in.lrp = floor("--lrp", "COVERAGE[:PREMIUM]", parsed.fairLrp);
    in.head = headOption(line, fmt);
    const RiskRefusal refusal = checkRiskInputs(in);
    if (refusal != RiskRefusal::none) refuseValue(std::string(riskRefusalMessage(refusal)));
    return parsed;
}

// Fixed decimals with a point, a minus sign and no grouping; never "-0.00".
std::string fixed(double value, int places) {
    return NumberText().fixed(value, places);
}

// The header follows kRiskFigures while the cells are written out by hand, so both must keep one
// order: loss, target, mean, percentiles, worst five percent. A figure added to the table needs
// its cell here. Chances stay fractions with four decimals, and the decimal point keeps a locale's
// comma from splitting a field.
void writeCsv(const PriceRisk& risk, std::ostream& out) {
    out << "strategy";
    for (const RiskFigure& figure : kRiskFigures)
        out << ',' << figure.id;
    out << "\r\n";
    for (const StrategyRisk& row : risk.strategies) {
        out << strategyName(row.strategy) << ',' << fixed(row.probabilityOfLoss, 4) << ','
            << fixed(row.probabilityOfTarget, 4) << ',' << fixed(row.mean, 2);
        for (double p : row.percentiles)
            out << ',' << fixed(p, 2);
        out << ',' << fixed(row.worstFivePercentMean, 2) << "\r\n";
    }
}

std::string_view strategyWords(Strategy strategy) {
    switch (strategy) {
    case Strategy::cash:
        return "Cash, no protection";
    case Strategy::hedge:
        return "Futures hedge";
    case Strategy::put:
        return "Put option";
    case Strategy::lrp:
        return "LRP insurance";
    }
    return "";
}

// Unlike the CSV, figures here follow the user's locale. Fair premiums must already be stored in
// line.in, since the lines about them print from there.
void writeText(const CurrentCase& current, const RiskLine& line, const RiskModel& model,
               const PriceRisk& risk, const LocaleFormat& fmt, std::ostream& out) {
    const RiskInputs& in = line.in;
    const auto money = [&](double value) { return formatMoney(value, fmt, Padding::none); };
    const auto percent = [&](double p) { return chanceText(p, fmt); };
    out << "Case: " << visibleName(current.label) << '\n'
        << "Selling price at risk over " << fixed(model.horizonYears * kDaysPerYear, 0)
        << " days on feed: futures " << money(model.futures) << " per CWT, volatility "
        << NumberText(fmt.decimalSeparator).fixed(in.volatilityPercent, 1) << " % a year,\n"
        << "basis " << money(model.basis) << " per CWT with a standard deviation of "
        << money(in.basisSd) << "\n";
    // The head count is dereferenced, so this relies on the model carrying a penHedge only when
    // --head was given.
    if (model.penHedge)
        out << "Hedge and put for a pen of " << *in.head
            << " head: " << penHedgeText(*model.penHedge, fmt, ",\n") << '\n';
    if (line.fairPut) out << fairPremiumText(Strategy::put, *in.put, fmt) << '\n';
    if (line.fairLrp) out << fairPremiumText(Strategy::lrp, *in.lrp, fmt, "\n") << '\n';
    out << "Net return per head:\n";
    for (const StrategyRisk& row : risk.strategies) {
        out << "  " << strategyWords(row.strategy) << ": on average " << money(row.mean)
            << ", a loss " << percent(row.probabilityOfLoss) << " of the time, " << money(in.target)
            << " or more " << percent(row.probabilityOfTarget) << '\n'
            << "    percentiles";
        // Labels and amounts are paired by index, so row.percentiles must be in the order of
        // kRiskPercentiles. The entries there are fractions: 0.05 is scaled by 100 and shown as "5
        // %".
        for (std::size_t i = 0; i < row.percentiles.size(); ++i)
            out << (i > 0 ? ", " : " ") << fixed(kPercent * kRiskPercentiles[i], 0) << " % "
                << money(row.percentiles[i]);
        out << "\n    the worst 5 % average " << money(row.worstFivePercentMean) << '\n';
    }
}

} // namespace

// Settles format and options first, then builds the case, fills in missing premiums, and only then
// makes the model that is summarized and written. Nothing is printed before the model has been
// accepted.
int riskCommand(const CommandContext& context) {
    const LocaleFormat& fmt = context.env.fmt;
    const std::string format = formatOption(context.line, "risk");
    RiskLine line = parseRisk(context.line, fmt);
    RiskInputs& in = line.in;
    const CurrentCase current = buildCase(context);
    const auto refuse = [&](const RiskModel& model) {
        // The result is dropped: the call matters only if it throws, and its own error then takes
        // the place of the general message below. For a model without a refusal the lambda does
        // nothing.
        if (model.refusal == RiskRefusal::budgetFailed) recalculate(current.inputs, fmt);
        if (model.refusal != RiskRefusal::none)
            throw Stop{{"varelto-cli: " + std::string(riskRefusalMessage(model.refusal))},
                       kExitRecalcFailure};
    };
    const auto fair = [&](PriceFloor& floor) {
        const std::optional<double> premium = fairPremium(current.inputs, in, floor.price);
        // fairPremium gives no reason when it finds no value, so the model is built here just to
        // obtain its refusal and stop with that message. The 0.0 below is reached only if the
        // model reports none.
        if (!premium) refuse(riskModel(current.inputs, in));
        floor.premium = premium.value_or(0.0);
    };
    // Both premiums have to be in place before the model below, which reads them through in; built
    // earlier, it would count such a floor as costing 0.0.
    if (line.fairPut) fair(*in.put);
    if (line.fairLrp) fair(*in.lrp);
    const RiskModel model = riskModel(current.inputs, in);
    // Has to come before summarize, so that a refused model ends the command instead of yielding
    // figures.
    refuse(model);
    const PriceRisk risk = summarize(model, in.target);
    if (format == "csv")
        writeCsv(risk, context.out);
    else
        writeText(current, line, model, risk, fmt, context.out);
    return kExitOk;
}

} // namespace varelto::cli
