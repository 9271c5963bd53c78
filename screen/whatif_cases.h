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
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelto {

struct CaseColumn {
    SummaryColumn column;
    std::string_view id; // the result's id: "GretMV"
    std::string heading; // the title on one line, without its unit
    std::string unit;    // "$ per head", or "" for a count
};
const std::array<CaseColumn, kSummaryColumns.size()>& caseColumns();

// What a case sorts by in the column chosen: its figure there (none where it was not
// computed), or its name in the name column; and its place in the file.
struct CaseSortKey {
    std::optional<double> figure;
    std::string name; // in the name column only: compared when neither case has a figure
    std::size_t order = 0;
};
// Whether case a is shown above case b when the column is sorted ascending or descending:
// figures by value, names letter by letter with capitals and small letters alike; a case
// without the figure below every case with one in either direction; ties in the file's order.
//
//   caseShownBefore({nullopt, "A", 0}, {-5.0, "B", 1}, ascending or not) -> false
bool caseShownBefore(const CaseSortKey& a, const CaseSortKey& b, bool ascending);
// The cases' indices in the order shown.
std::vector<std::size_t> caseOrder(const std::vector<CaseSortKey>& keys, bool ascending);

} // namespace varelto
