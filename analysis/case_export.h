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
#include "model/format.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace varelto {

enum class ExportFormat { csv, json };

// Writes every case of the open store in file order, a row as soon as it is computed. False
// when `out` failed (writing stops there); the store's errors (EInOutError) pass, after the
// rows of the records read before the failure.
bool exportCases(CaseStore& store, ExportFormat format, std::ostream& out);

// One CSV field (RFC 4180): quoted when it holds a comma, a quote or a control character (CR
// and LF among them); quotes doubled.
std::string csvField(std::string_view text);
// A JSON string literal, quotes included; control characters (C0, DEL, C1) escaped.
std::string jsonString(std::string_view text);

// Plain numbers for files: a period, no symbol, no grouping, a minus sign for negatives.
LocaleFormat plainNumberFormat();

} // namespace varelto
