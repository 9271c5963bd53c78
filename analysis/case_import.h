#pragma once
// Cases back from the CSV that exportCases writes (and a spreadsheet saves again): the file is
// read and checked whole, and only a file without a single problem gives cases to append.
//
//   name,rationCharge,...,Misc,noDays,...,error      columns found by their title; "name" and
//   "Steers, spring",120,0,700,...,2,140,...,         the seventeen inputs must be there, the
//                                                     others are ignored
//
// case_csv_import.h reads and checks the text; this appends what it gives to a case file.

#include "analysis/case_csv_import.h"
#include "cases/case_store.h"

#include <string>
#include <vector>

namespace varelto {

// The bytes of a file; throws EInOutError (its cause's code and message) when it cannot be read.
std::string readWholeFile(const std::string& path);

// Appends the cases of an import that was not refused, in file order, in one locked append
// (CaseStore::appendCases), names stored as a save stores them. Returns, for each case whose
// stored name differs from the one in the file, the notice that says so.
std::vector<std::string> appendImportedCases(CaseStore& store, const CaseImport& import);

} // namespace varelto
