#pragma once
// The Files rules every face keeps, over the form's state and the records as the case file
// holds them:
//   save "Steers"  -> an empty name asks for one; else the form recalculates and a failing
//                     budget refuses the save (nothing is stored, the failure is shown);
//                     else the record to append, and the notice "Saved 'Steers'" (or
//                     "Saved as 'Bl?he'" when the name is stored otherwise)
//   open "Steers"  -> every case stored under that name, in file order, shown on the form; a
//                     failing one ends the opening there
//   delete "Steers"-> the first case stored under that name

#include "interchange/case_record.h"
#include "screen/form_state.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace varelto {

struct SaveDecision {
    enum class Outcome { askForName, refused, store };
    Outcome outcome = Outcome::askForName;
    CaseRecord record;                  // store: the record to append
    std::string notice;                 // store: "Saved 'Steers'"
    std::optional<FormFailure> failure; // refused: the failure to show
};

SaveDecision decideSave(FormState& form, std::string_view typedName);

// Whether the record is stored under the name a record made from `typedName` would store:
// the test by which a case is opened and deleted ("Blühe" finds "Blühe", "Bl\u0100he" finds
// the "Bl?he" it was saved as), or under that name as older files may hold it, control
// characters kept.
bool caseMatches(const CaseRecord& record, std::string_view typedName);

// Every record that matches, shown on the form in order; the failure that ends it.
std::optional<FormFailure> openCases(FormState& form, std::span<const CaseRecord> records,
                                     std::string_view typedName);

// The index of the record a delete removes; nullopt when none matches.
std::optional<std::size_t> caseToDelete(std::span<const CaseRecord> records,
                                        std::string_view typedName);

// The name as lists and the case label show it.
std::string shownName(const CaseRecord& record);

// "Saved 'Steers'", or "Saved as 'Bl?he'" when the stored name is not the typed one.
std::string savedNotice(std::string_view typedName, const CaseRecord& record);

} // namespace varelto
