#pragma once
// Cases side by side: every case of a case file, in file order, with its inputs and the
// results people compare cases by, read in one pass over the file.
//
//   forEachCaseSummary(store, fmt, [](const CaseSummary& s) { ... s.name, s.GretMV.text ... });

#include "cases/case_store.h"
#include "model/budget.h"
#include "model/format.h"
#include "model/inputs.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varelto {

struct SummaryValue {
    bool computed = false; // false after a failed step, or for BEpurch past it
    double value = 0.0;
    std::string text; // its display text without padding, empty unless computed
};

struct CaseSummary {
    std::string name; // decoded to UTF-8, as stored (visibleName is for showing it)
    BudgetInputs inputs;
    SummaryValue noDays;  // days on feed
    SummaryValue TVC;     // total costs
    SummaryValue GretMV;  // net return
    SummaryValue BESell;  // break-even selling price
    SummaryValue BEpurch; // break-even purchasing price
    std::optional<BudgetFailure> failure;
};

// The summary of one case.
CaseSummary summarizeCase(std::string name, const BudgetInputs& inputs, const LocaleFormat& fmt);

// Visits every case of an open store in file order, its positions brought into their ranges
// as when the case is opened; the store's errors (EInOutError) pass.
void forEachCaseSummary(CaseStore& store, const LocaleFormat& fmt,
                        const std::function<void(const CaseSummary&)>& visit);
std::vector<CaseSummary> caseSummaries(CaseStore& store, const LocaleFormat& fmt);

} // namespace varelto
