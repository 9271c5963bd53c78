#pragma once
// Cases side by side: a case with its inputs and the results people compare cases by.
// cases/case_summaries.h walks a case file with it.
//
//   summarizeCase("Steers", inputs, fmt).netReturn.text  -> "$16.23"

#include "model/budget.h"
#include "model/format.h"
#include "model/inputs.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace varelto {

struct SummaryValue {
    bool computed = false; // false after a failed step, or for BEpurch past it
    double value = 0.0;
    std::string text; // its display text without padding, empty unless computed
};

struct CaseSummary {
    std::string name; // decoded to UTF-8, as stored (visibleName is for showing it)
    BudgetInputs inputs;
    SummaryValue daysOnFeed;        // days on feed
    SummaryValue totalCosts;        // total costs
    SummaryValue netReturn;         // net return
    SummaryValue breakEvenSelling;  // break-even selling price
    SummaryValue breakEvenPurchase; // break-even purchasing price
    std::optional<BudgetFailure> failure;
};

// The results cases are compared by, in the command line's order; the CSV header is the
// result's id (outputTable()[result].id).
struct SummaryColumn {
    OutputId result;
    std::string_view caption; // "Days on feed", a row label
    std::string_view title;   // "Days on\nfeed", a column title, short, its unit below
    SummaryValue CaseSummary::*value;
};
inline constexpr std::array<SummaryColumn, 5> kSummaryColumns = {{
    {OutputId::daysOnFeed, "Days on feed", "Days on\nfeed", &CaseSummary::daysOnFeed},
    {OutputId::totalCosts, "Total costs", "Total costs\n$ per head", &CaseSummary::totalCosts},
    {OutputId::netReturn, "Net return", "Net return\n$ per head", &CaseSummary::netReturn},
    {OutputId::breakEvenSelling, "Break-even selling price", "Break-even sell\n$ per CWT",
     &CaseSummary::breakEvenSelling},
    {OutputId::breakEvenPurchase, "Break-even purchasing price", "Break-even buy\n$ per CWT",
     &CaseSummary::breakEvenPurchase},
}};

// The summary of one case.
CaseSummary summarizeCase(std::string name, const BudgetInputs& inputs, const LocaleFormat& fmt);

} // namespace varelto
