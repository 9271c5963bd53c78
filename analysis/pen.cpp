#include "analysis/pen.h"

namespace varelto {

std::string headRangeText() {
    return "1 to " + formatDays(kMaxHead, usEnglish(), Padding::none);
}

double capitalPerHead(const BudgetResults& results) {
    return results.value(OutputId::purchCost) + results.value(OutputId::TVC);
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
    total(PenTotal::variableCosts, has(OutputId::TVC), value(OutputId::TVC));
    total(PenTotal::purchaseCost, has(OutputId::purchCost), value(OutputId::purchCost));
    total(PenTotal::grossReturns, has(OutputId::Gret), value(OutputId::Gret));
    total(PenTotal::netReturn, has(OutputId::GretMV), value(OutputId::GretMV));
    total(PenTotal::capital, has(OutputId::purchCost) && has(OutputId::TVC),
          capitalPerHead(perHead));
    return out;
}

PenTotals penTotals(const BudgetInputs& inputs, std::int32_t head, const LocaleFormat& fmt) {
    return penTotals(computeBudget(inputs, fmt), head, fmt);
}

} // namespace varelto
