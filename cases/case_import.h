#pragma once
// The cases of a CSV import appended to a case file; interchange/case_csv_import.h reads and
// checks the text, the face reads the file (import_file.h).

#include "cases/case_store.h"
#include "interchange/case_csv_import.h"

#include <string>
#include <vector>

namespace varelto {

// Appends the cases of an import that was not refused, in file order, in one locked append
// (CaseStore::appendCases), names stored as a save stores them. Returns, for each case whose
// stored name differs from the one in the file, the notice that says so.
std::vector<std::string> appendImportedCases(CaseStore& store, const CaseImport& import);

} // namespace varelto
