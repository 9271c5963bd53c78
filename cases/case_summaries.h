#pragma once
// Cases side by side from a case file: every case in file order, summarized, in one pass.
//
//   forEachCaseSummary(store, fmt, [](const CaseSummary& s) { ... s.name, s.netReturn.text ... });

#include "analysis/side_by_side.h"
#include "cases/case_store.h"

#include <functional>
#include <vector>

namespace varelto {

// Visits every case of an open store in file order, its positions brought into their ranges
// as when the case is opened; the store's errors (IoError) pass.
void forEachCaseSummary(CaseStore& store, const LocaleFormat& fmt,
                        const std::function<void(const CaseSummary&)>& visit);
std::vector<CaseSummary> caseSummaries(CaseStore& store, const LocaleFormat& fmt);

} // namespace varelto
