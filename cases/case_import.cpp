/*
 * Converts the import first, then appends; a failed append throws, so notices come back only after
 * success.
 */
#include "cases/case_import.h"

#include <utility>

namespace varelto {

std::vector<std::string> appendImportedCases(CaseStore& store, const CaseImport& import) {
    ImportedRecords imported = importedRecords(import);
    store.appendCases(imported.records);
    return std::move(imported.notices);
}

} // namespace varelto
