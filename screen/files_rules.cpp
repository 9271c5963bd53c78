/*
 * Decides what saving, opening and deleting a case do, given the form and a span of records; the
 * reading and writing of records is left to the caller. Opening and deleting share one name test,
 * caseMatches, so both find a case by the same rule. Saving and opening also work on the form: a
 * save recalculates it, and an open replaces the case it shows.
 */
#include "screen/files_rules.h"

namespace varelto {

SaveDecision decideSave(FormState& form, std::string_view typedName) {
    SaveDecision decision;
    if (typedName.empty()) return decision;
    // The record is made before the budget is checked, so a refused decision carries one too; the
    // outcome alone says whether to append it.
    decision.record = makeCaseRecord(typedName, form.positions());
    if ((decision.failure = form.recalculate())) {
        decision.outcome = SaveDecision::Outcome::refused;
        return decision;
    }
    decision.outcome = SaveDecision::Outcome::store;
    decision.notice = savedNotice(typedName, decision.record);
    return decision;
}

bool caseMatches(const CaseRecord& record, std::string_view typedName) {
    return CaseNameLookup(typedName).matches(record);
}

std::optional<FormFailure> openCases(FormState& form, std::span<const CaseRecord> records,
                                     std::string_view typedName) {
    for (const CaseRecord& record : records) {
        if (!caseMatches(record, typedName)) continue;
        // The name and positions go in before the budget is computed, so the failing case is the
        // one left on the form, and later matches are not tried.
        if (auto failure = form.showCase(shownName(record), record.inputs())) return failure;
    }
    return std::nullopt;
}

std::optional<std::size_t> caseToDelete(std::span<const CaseRecord> records,
                                        std::string_view typedName) {
    // With several cases of one name, each delete takes the earliest one left.
    for (std::size_t i = 0; i < records.size(); ++i)
        if (caseMatches(records[i], typedName)) return i;
    return std::nullopt;
}

std::string shownName(const CaseRecord& record) {
    return visibleName(record.name());
}

std::string savedNotice(std::string_view typedName, const CaseRecord& record) {
    const std::string stored = shownName(record);
    return (stored == typedName ? "Saved '" : "Saved as '") + stored + "'";
}

} // namespace varelto
