#pragma once
// The rows of an export, one case record at a time: the writer that `varelto-cli export`, the
// what-if pane's Export button and the web page share. The keys are "name", the seventeen
// input identifiers, the fifteen result identifiers and "error"; inputs and results are plain
// numbers (a period, no symbol, no grouping, "-" for negatives); a case whose budget fails has
// no results and the failure's message. Positions are brought into the ranges given, as the
// case shows when opened: under today's ranges (RangeSet::today) a case saved with them is
// written as it is.
//
//   CSV (RFC 4180, CR LF):  name,rationCharge,...,BEpurch,error
//                           Alpha,120.00,0.00,700,...,84.32,
//   JSON:                   [
//                            {"name": "Alpha", "rationCharge": 120.00, ..., "error": null}
//                           ]

#include "interchange/case_record.h"
#include "model/format.h"
#include "model/inputs.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace varelto {

enum class ExportFormat { csv, json };

// Where the text goes, a piece at a time (a line of CSV, a row of JSON).
using TextSink = std::function<void(std::string_view)>;

// Hands the header (CSV) or the opening bracket (JSON) to `out` when made, then a row per
// record with its shown values and results; finish() closes a JSON array.
class CaseRowWriter {
  public:
    CaseRowWriter(ExportFormat format, TextSink out, RangeSet ranges = RangeSet::standard);
    ~CaseRowWriter();
    CaseRowWriter(const CaseRowWriter&) = delete;
    CaseRowWriter& operator=(const CaseRowWriter&) = delete;

    void row(const CaseRecord& record);
    void finish();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RangeSet ranges_;
};

// One CSV field (RFC 4180): quoted when it holds a comma, a quote or a control character (CR
// and LF among them); quotes doubled.
std::string csvField(std::string_view text);
// A JSON string literal, quotes included; control characters (C0, DEL, C1) escaped.
std::string jsonString(std::string_view text);

// Plain numbers for files: a period, no symbol, no grouping, a minus sign for negatives.
LocaleFormat plainNumberFormat();

} // namespace varelto
