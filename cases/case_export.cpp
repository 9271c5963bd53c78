#include "cases/case_export.h"

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

namespace varelto {

// Rows are written a batch of records at a time: memory stays flat whatever the file's size.
// The file's lock is held only while a batch is read, never while the output is written, so a
// reader that stops reading (export | less) keeps no save, deletion or window waiting. A
// deletion by another process between two batches can move a record across the batch
// boundary; within a batch the rows are one state of the file.
bool exportCases(CaseStore& store, ExportFormat format, std::ostream& out, RangeSet ranges) {
    constexpr std::int64_t kBatch = 1024;
    CaseRowWriter writer(
        format,
        [&out](std::string_view text) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        },
        ranges);
    std::vector<CaseRecord> batch;
    const auto writeBatch = [&] {
        for (const CaseRecord& record : batch) {
            if (!out) return false;
            writer.row(record);
        }
        return true;
    };
    for (std::int64_t next = 0;;) {
        std::int64_t after = next;
        try {
            after = store.readCases(next, kBatch, batch);
        } catch (const IoError&) {
            writeBatch(); // the records read before a failure, then the failure
            throw;
        }
        if (after == next) break;
        if (!writeBatch()) return false;
        next = after;
    }
    writer.finish();
    return static_cast<bool>(out);
}

} // namespace varelto
