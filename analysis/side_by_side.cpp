/*
 * Reduces a case's full budget to the few results that cases are compared by.
 */
#include "analysis/side_by_side.h"

namespace varelto {

CaseSummary summarizeCase(std::string name, const BudgetInputs& inputs, const LocaleFormat& fmt) {
    const BudgetResults budget = computeBudget(inputs, fmt, Padding::none);
    // A result that was not computed becomes an empty SummaryValue, so its number and text are
    // never read.
    const auto pick = [&](OutputId id) {
        return budget.isComputed(id) ? SummaryValue{true, budget.value(id), budget.text(id)}
                                     : SummaryValue{};
    };
    // Positional initialisation: the order must follow CaseSummary's members.
    return {std::move(name),
            inputs,
            pick(OutputId::daysOnFeed),
            pick(OutputId::totalCosts),
            pick(OutputId::netReturn),
            pick(OutputId::breakEvenSelling),
            pick(OutputId::breakEvenPurchase),
            budget.failure};
}

} // namespace varelto
