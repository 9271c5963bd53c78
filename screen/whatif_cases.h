#pragma once
// The Cases tab's columns as every face shows them: the name, then the results cases are
// compared by, the net return first so that it stays in view beside the name in the narrowest
// pane; each with its title as the window writes it (two lines, the unit below) and as a heading
// with its unit apart.
//
//   caseColumns()[0] -> {GretMV, "Net return\n$ per head", heading "Net return", unit "$ per head"}
//   caseColumns()[1] -> {noDays, "Days on\nfeed", heading "Days on feed", unit ""}

#include "analysis/side_by_side.h"

#include <array>
#include <string>
#include <string_view>

namespace varelto {

struct CaseColumn {
    SummaryColumn column;
    std::string_view id; // the result's id: "GretMV"
    std::string heading; // the title on one line, without its unit
    std::string unit;    // "$ per head", or "" for a count
};
const std::array<CaseColumn, kSummaryColumns.size()>& caseColumns();

} // namespace varelto
