#pragma once
// Cases back from the CSV that exportCases writes (and a spreadsheet saves again): the file is
// read and checked whole, and only a file without a single problem gives cases to append.
//
//   name,rationCharge,...,Misc,noDays,...,error      columns found by their title; "name" and
//   "Steers, spring",120,0,700,...,2,140,...,         the seventeen inputs must be there, the
//                                                     others are ignored
//
// Fields follow RFC 4180 (quotes doubled, commas and line ends inside quotes), lines end in
// CR LF or LF (a CR alone is refused), a UTF-8 byte order mark is skipped at the very start and
// refused anywhere else; a name with a control character is refused. Each input value is checked as
// if typed into its box with a period as the decimal separator ("3.5"), in the ranges given
// (under today's, a case saved with them comes back as it is); the position is what that check
// gives.
// Problems carry the line and column where they stand:
//
//   line 4, column 6 (ADG): '3,5' is not a valid floating point value

#include "interchange/case_record.h"
#include "model/inputs.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varelto {

struct ImportProblem {
    std::size_t line;        // from 1
    std::size_t column;      // from 1; 0 when the problem is the whole line
    std::string columnTitle; // the header's title of that column, when known
    std::string message;
    // "line 4, column 6 (ADG): message", control characters and bytes that are not UTF-8
    // shown as escapes ("\x07", "\xFF").
    std::string text() const;
};

struct ImportedCase {
    std::size_t line; // where its row begins
    NamedCase namedCase;
};

struct CaseImport {
    std::vector<ImportedCase> cases; // in file order; empty when there is any problem
    // The first kMaxProblemsKept problems in file order; problemCount counts them all.
    std::vector<ImportProblem> problems;
    std::size_t problemCount = 0;
    static constexpr std::size_t kMaxProblemsKept = 100;

    bool refused() const { return problemCount > 0; }
    // Every kept problem's text, then "... and N more problems" when some were not kept.
    std::vector<std::string> problemTexts() const;
    // "Nothing was imported: 2 problems in spring.csv"
    std::string refusalSummary(std::string_view source) const;
};

// Reads and checks a whole file's text (UTF-8).
CaseImport readCaseCsv(std::string_view text, RangeSet ranges = RangeSet::standard);

// The records of an import that was not refused, in file order, names stored as a save stores
// them, and for each case whose stored name differs from the one in the file the notice that
// says so: "line 3: Saved as 'Bl?he': ...".
struct ImportedRecords {
    std::vector<CaseRecord> records;
    std::vector<std::string> notices;
};
ImportedRecords importedRecords(const CaseImport& import);

// What a save says when the name it stored is not the one given:
//   "Saved as 'Bl?he': a name keeps its first 30 characters, and characters outside
//    Windows-1252 are stored as '?'"
std::string renamedNotice(const CaseRecord& stored);

// Control characters and bytes that are not UTF-8 as escapes, so that a message echoing a
// field shows what is in it and sends nothing raw to a terminal: "a\x07b", "\xFF", "\u0085".
// Every message of the command line goes out through it.
std::string visibleEscapes(std::string_view text);

} // namespace varelto
