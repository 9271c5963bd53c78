#pragma once
// Every case of a case file as CSV, the file `varelto-cli export` writes: a header of "name",
// the seventeen input identifiers, the fifteen result identifiers and "error", then one row per
// record in file order. Inputs and results are plain numbers (a period, no symbol, no grouping,
// "-" for negatives); a case whose budget fails has empty results and the failure's message.
// Lines end in CR LF; fields holding a comma, a quote, CR or LF are quoted.
//
//   name,rationCharge,...,BEpurch,error
//   Alpha,120.00,0.00,700,...,84.32,

#include "cases/case_store.h"

#include <iosfwd>

namespace varelto {

// The store must be open; its errors (EInOutError) pass.
void writeCasesCsv(CaseStore& store, std::ostream& out);

} // namespace varelto
