#pragma once
// What export writes for some records: the CSV text the interchange tests read back.

#include "interchange/case_record.h"
#include "interchange/case_rows.h"

#include <string>
#include <string_view>
#include <vector>

namespace varelto {

inline std::string exported(const std::vector<CaseRecord>& records,
                            RangeSet ranges = RangeSet::standard) {
    std::string text;
    CaseRowWriter writer(
        ExportFormat::csv, [&text](std::string_view piece) { text += piece; }, ranges);
    for (const CaseRecord& record : records)
        writer.row(record);
    writer.finish();
    return text;
}

} // namespace varelto
