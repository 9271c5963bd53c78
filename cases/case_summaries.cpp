/*
 * Turns each record of an open store into a summary as the store's scan reaches it, handing it on
 * at once or gathering the lot in a vector.
 */
#include "cases/case_summaries.h"

namespace varelto {

void forEachCaseSummary(CaseStore& store, const LocaleFormat& fmt,
                        const std::function<void(const CaseSummary&)>& visit) {
    store.forEachCase([&](const CaseRecord& record) {
        visit(summarizeCase(record.name(), clampedInputs(record.inputs()), fmt));
    });
}

std::vector<CaseSummary> caseSummaries(CaseStore& store, const LocaleFormat& fmt) {
    std::vector<CaseSummary> all;
    forEachCaseSummary(store, fmt, [&](const CaseSummary& s) { all.push_back(s); });
    return all;
}

} // namespace varelto
