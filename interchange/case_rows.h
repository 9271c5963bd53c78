#pragma once
// The rows of an export, one case record at a time: the writer that `varelto-cli export`, the
// what-if pane's Export button and the web page share (cases/case_export.h has the file's
// layout).

#include "cases/case_record.h"
#include "model/format.h"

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
    CaseRowWriter(ExportFormat format, TextSink out);
    ~CaseRowWriter();
    CaseRowWriter(const CaseRowWriter&) = delete;
    CaseRowWriter& operator=(const CaseRowWriter&) = delete;

    void row(const CaseRecord& record);
    void finish();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One CSV field (RFC 4180): quoted when it holds a comma, a quote or a control character (CR
// and LF among them); quotes doubled.
std::string csvField(std::string_view text);
// A JSON string literal, quotes included; control characters (C0, DEL, C1) escaped.
std::string jsonString(std::string_view text);

// Plain numbers for files: a period, no symbol, no grouping, a minus sign for negatives.
LocaleFormat plainNumberFormat();

} // namespace varelto
