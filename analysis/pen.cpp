#include "analysis/pen.h"

namespace varelto {

std::string headRangeText() {
    return "1 to " + formatDays(kMaxHead, usEnglish(), Padding::none);
}

double capitalPerHead(const BudgetResults& results) {
    return results.value(OutputId::purchaseCost) + results.value(OutputId::totalCosts);
}

PenTotals penTotals(const BudgetResults& perHead, std::int32_t head, const LocaleFormat& fmt) {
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
    return penTotals(computeBudget(inputs, fmt), head, fmt);
}

} // namespace varelto
