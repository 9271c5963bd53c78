/*
 * Scales the budget of one head to a pen and works out the return on the money tied up in it. Both
 * penTotals and returnOnCapital read a BudgetValues and test isComputed before they keep a figure,
 * so a budget that stopped early gives missing entries instead of numbers. moneyReturn does the
 * arithmetic for returnOnCapital, and moneyReturnTexts renders its three optional figures.
 */
#include "analysis/pen.h"

#include <cmath>

namespace varelto {

std::string headRangeText() {
    // Fixed to the US format, so the refusal messages that cache this text in a static string do
    // not depend on a caller's locale.
    return "1 to " + formatDays(kMaxHead, usEnglish(), Padding::none);
}

double capitalPerHead(const BudgetValues& results) {
    return results.value(OutputId::purchaseCost) + results.value(OutputId::totalCosts);
}

PenTotals penTotals(const BudgetValues& perHead, std::int32_t head, const LocaleFormat& fmt) {
    PenTotals out;
    out.headInRange = head >= 1 && head <= kMaxHead;
    if (!out.headInRange) return out;
    const auto total = [&](PenTotal which, bool computed, double value) {
        if (computed)
            out.totals[static_cast<std::size_t>(which)] =
                PenAmount{value * head, formatMoney(value * head, fmt, Padding::none)};
    };
    const auto has = [&](OutputId id) { return perHead.isComputed(id); };
    const auto value = [&](OutputId id) { return perHead.value(id); };
    total(PenTotal::variableCosts, has(OutputId::totalCosts), value(OutputId::totalCosts));
    total(PenTotal::purchaseCost, has(OutputId::purchaseCost), value(OutputId::purchaseCost));
    total(PenTotal::grossReturns, has(OutputId::grossReturns), value(OutputId::grossReturns));
    total(PenTotal::netReturn, has(OutputId::netReturn), value(OutputId::netReturn));
    total(PenTotal::capital, has(OutputId::purchaseCost) && has(OutputId::totalCosts),
          capitalPerHead(perHead));
    return out;
}

PenTotals penTotals(const BudgetInputs& inputs, std::int32_t head, const LocaleFormat& fmt) {
    return penTotals(budgetValues(inputs), head, fmt);
}

MoneyReturn moneyReturn(double netPerHead, double moneyPerHead, double days) {
    MoneyReturn out;
    const auto finite = [](double value) -> std::optional<double> {
        if (!std::isfinite(value)) return std::nullopt;
        return value;
    };
    // Written as a negation so that NaN is turned away together with zero and negative money.
    if (!(moneyPerHead > 0.0)) return out;
    const double r = netPerHead / moneyPerHead;
    out.forDays = finite(r);
    if (!out.forDays || !(days > 0.0)) return out;
    const double years = days / kDaysPerYear;
    out.simpleYear = finite(r / years);
    // A loss of the whole capital or more leaves a base of zero or below, which has no compounded
    // rate. With r = 0.02 over 73 days, years is 0.2: simple 0.02 / 0.2 = 0.10, compounded 1.02^5
    // - 1, about 0.104.
    if (1.0 + r > 0.0) out.compoundYear = finite(std::pow(1.0 + r, 1.0 / years) - 1.0);
    return out;
}

MoneyReturn returnOnCapital(const BudgetValues& perHead, std::optional<double> equityPercent) {
    const bool computed = perHead.isComputed(OutputId::netReturn) &&
                          perHead.isComputed(OutputId::purchaseCost) &&
                          perHead.isComputed(OutputId::totalCosts);
    if (!computed) return {};
    // Without an equity percent the share is 1, the whole capital.
    const double share = equityPercent.value_or(kPercent) / kPercent;
    if (!(share > 0.0 && share <= 1.0)) return {};
    return moneyReturn(perHead.value(OutputId::netReturn), share * capitalPerHead(perHead),
                       perHead.value(OutputId::daysOnFeed));
}

std::array<std::string, 3> moneyReturnTexts(const MoneyReturn& figures, const LocaleFormat& fmt) {
    const auto text = [&](const std::optional<double>& figure) {
        if (!figure) return std::string("not defined");
        return NumberText(fmt.decimalSeparator).fixed(kPercent * *figure, 2) + " %";
    };
    return {text(figures.forDays), text(figures.simpleYear), text(figures.compoundYear)};
}

} // namespace varelto
