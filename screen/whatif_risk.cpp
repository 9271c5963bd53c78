// The Risk tab: the fields read into the price-risk inputs, and the answer as texts.

#include "screen/whatif_risk.h"

#include "model/messages.h"

#include <cmath>

namespace varelto {

bool riskTextReads(std::string_view text, const LocaleFormat& fmt) {
    const std::string t = trimmedText(text);
    return t.empty() || readDecimal(t, fmt.decimalSeparator).status == ReadStatus::ok;
}

RiskRequest readRiskRequest(const RiskTexts& texts, const LocaleFormat& fmt) {
    RiskRequest request;
    std::array<std::optional<double>, kRiskFieldCount> values{};
    std::array<bool, kRiskFieldCount> given{};
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const std::string text = trimmedText(texts[k]);
        given[k] = !text.empty();
        if (text.empty()) continue;
        const DecimalRead read = readDecimal(text, fmt.decimalSeparator);
        if (read.status == ReadStatus::ok && std::isfinite(read.value))
            values[k] = read.value;
        else
            request.problems.push_back("'" + text + "' is not a number: type it as in 12" +
                                       fmt.decimalSeparator + "5");
    }
    const auto value = [&values](RiskField field) {
        return values[static_cast<std::size_t>(field)];
    };
    RiskInputs in;
    in.volatilityPercent = value(RiskField::volatility).value_or(in.volatilityPercent);
    in.futures = value(RiskField::futures);
    in.basis = value(RiskField::basis);
    in.basisSd = value(RiskField::basisSd).value_or(0.0);
    in.commission = value(RiskField::commission).value_or(0.0);
    in.target = value(RiskField::target).value_or(0.0);
    const auto floor = [&](RiskField price, RiskField premium, const char* what,
                           std::optional<PriceFloor>& out) {
        if (given[static_cast<std::size_t>(price)] != given[static_cast<std::size_t>(premium)])
            request.problems.push_back(std::string("Give the ") + what +
                                       " both a price and a premium, or neither");
        else if (value(price) && value(premium))
            out = PriceFloor{*value(price), *value(premium)};
    };
    floor(RiskField::putStrike, RiskField::putPremium, "put", in.put);
    floor(RiskField::lrpCoverage, RiskField::lrpPremium, "LRP", in.lrp);
    if (request.problems.empty()) {
        const RiskRefusal refusal = checkRiskInputs(in);
        if (refusal != RiskRefusal::none)
            request.problems.push_back(asSentence(riskRefusalMessage(refusal)));
    }
    if (request.problems.empty()) request.inputs = in;
    return request;
}

RiskView riskView(const BudgetInputs& inputs, const RiskInputs& risk, const LocaleFormat& fmt) {
    RiskView view;
    view.target = risk.target;
    const RiskModel model = riskModel(inputs, risk);
    if (model.refusal != RiskRefusal::none) {
        std::string message = asSentence(riskRefusalMessage(model.refusal));
        if (model.failure) {
            // Appended piece by piece: GCC 12 warns falsely at -O3 on "literal" + std::string.
            message += " (";
            message += failureMessage(model.failure->kind);
            message += ')';
        }
        view.problems.push_back(message);
    }
    const PriceRisk summary = summarize(model, risk.target);
    view.summary = summary.strategies.empty() ? "No figures for this case."
                                              : "Cumulative chance of each net return per head.";
    for (const StrategyRisk& s : summary.strategies) {
        view.strategies.push_back({std::string(strategyName(s.strategy)),
                                   std::string(strategyTitle(s.strategy)),
                                   riskFigureTexts(s, fmt)});
        view.summary += ' ';
        view.summary += riskSentence(s, fmt);
    }
    for (const CumulativeCurve& curve : cumulativeCurves(model, kRiskCurvePoints))
        view.curves.push_back(
            {std::string(strategyTitle(curve.strategy)), curve.xs, curve.probabilities});
    return view;
}

} // namespace varelto
