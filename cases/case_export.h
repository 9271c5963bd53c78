#pragma once
// Every case of a case file with its shown values and results, as CSV or JSON: the file that
// `varelto-cli export` and the what-if pane's Export button write (interchange/case_rows.h has
// its layout).

#include "cases/case_store.h"
#include "interchange/case_rows.h"

#include <iosfwd>

namespace varelto {

// Writes every case of the open store in file order, a row as soon as it is computed. False
// when `out` failed (writing stops there); the store's errors (IoError) pass, after the
// rows of the records read before the failure.
bool exportCases(CaseStore& store, ExportFormat format, std::ostream& out,
                 RangeSet ranges = RangeSet::standard);

} // namespace varelto
