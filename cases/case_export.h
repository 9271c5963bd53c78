#pragma once
// Every case of a case file with its shown values and results, as CSV or JSON: the file that
// `varelto-cli export` and the what-if pane's Export button write. The keys are "name", the
// seventeen input identifiers, the fifteen result identifiers and "error"; inputs and results
// are plain numbers (a period, no symbol, no grouping, "-" for negatives); a case whose budget
// fails has no results and the failure's message.
//
//   CSV (RFC 4180, CR LF):  name,rationCharge,...,BEpurch,error
//                           Alpha,120.00,0.00,700,...,84.32,
//   JSON:                   [
//                            {"name": "Alpha", "rationCharge": 120.00, ..., "error": null}
//                           ]

#include "cases/case_store.h"
#include "interchange/case_rows.h"

#include <iosfwd>

namespace varelto {

// Writes every case of the open store in file order, a row as soon as it is computed. False
// when `out` failed (writing stops there); the store's errors (IoError) pass, after the
// rows of the records read before the failure.
bool exportCases(CaseStore& store, ExportFormat format, std::ostream& out);

} // namespace varelto
