// The Files rules every face keeps: what a save stores or refuses (and its notice), which cases
// an opening shows and a deletion removes.

#include "screen/files_rules.h"
#include "tests/screen/default_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varelto {
namespace {

// Stores the position as given, with no clamping or recalculation, so a case built here may hold a
// budget that fails.
BudgetInputs withPosition(InputId id, int position) {
    BudgetInputs inputs = defaultCase().inputs;
    inputs[id] = position;
    return inputs;
}

// One save attempt and what must come of it. The fields for the notice and the failure are
// compared whatever the outcome, so a row leaves "" in the one that does not apply.
struct SaveCase {
    const char* name;
    const char* typed;
    InputId input; // set to `position` before saving
    // Reaches the form as typed digits, not as a position: 3 in the miscellaneous box is the
    // amount 3, which the form holds as position 300.
    int position;
    SaveDecision::Outcome outcome;
    const char* notice;  // store
    const char* failure; // refused
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SaveCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.name;
}

class Save : public ::testing::TestWithParam<SaveCase> {};

TEST_P(Save, StoresRefusesOrAsks) {
    const SaveCase& c = GetParam();
    FormState form = defaultForm();
    form.typed(c.input, std::to_string(c.position));
    // Typing a zero purchase weight already shows a failure of its own. Taking the changes here
    // clears it, so the last check of the test sees only what the save adds.
    form.takeChanges();
    const int before = form.recalcCount();
    const SaveDecision d = decideSave(form, c.typed);
    EXPECT_EQ(d.outcome, c.outcome);
    EXPECT_EQ(d.notice, c.notice);
    EXPECT_EQ(d.failure ? failureText(*d.failure) : "", c.failure);
    // A save recalculates the case it stores; asking for a name does nothing.
    EXPECT_EQ(form.recalcCount() - before, c.outcome == SaveDecision::Outcome::askForName ? 0 : 1);
    if (c.outcome == SaveDecision::Outcome::store) {
        EXPECT_EQ(d.record.inputs(), form.positions());
        // The match is made with the name as typed, even where the record holds an altered one, so
        // the user can find the case again by typing the same name.
        EXPECT_TRUE(caseMatches(d.record, c.typed));
    }
    // A refused save's failure is the face's to show, not shown by the form.
    EXPECT_TRUE(form.takeChanges().shown.empty());
}

// The notice says "Saved" when the stored name equals the typed one and "Saved as" when it was
// altered. U+0100 has no place in Windows-1252 and becomes "?", while U+00FC has one and is kept.
// The pasture name is cut after exactly thirty characters, just before the comma.
INSTANTIATE_TEST_SUITE_P(
    Names, Save,
    ::testing::Values(
        SaveCase{"named_case_is_stored", "Steers", InputId::miscellaneous, 3,
                 SaveDecision::Outcome::store, "Saved 'Steers'", ""},
        SaveCase{"empty_name_asks_for_one", "", InputId::miscellaneous, 3,
                 SaveDecision::Outcome::askForName, "", ""},
        SaveCase{"failing_budget_is_refused", "failing case", InputId::beginWeight, 0,
                 SaveDecision::Outcome::refused, "", "Floating point division by zero."},
        SaveCase{"name_outside_windows_1252_is_saved_as_stored", "Bl\u0100he",
                 InputId::miscellaneous, 3, SaveDecision::Outcome::store, "Saved as 'Bl?he'", ""},
        SaveCase{"long_name_is_cut_to_thirty_characters", "Heifers from the north pasture, spring",
                 InputId::miscellaneous, 3, SaveDecision::Outcome::store,
                 "Saved as 'Heifers from the north pasture'", ""},
        SaveCase{"control_character_is_stored_as_a_question_mark", "a\tb", InputId::miscellaneous,
                 3, SaveDecision::Outcome::store, "Saved as 'a?b'", ""},
        SaveCase{"accented_name_is_stored_as_typed", "Bl\u00FChe", InputId::miscellaneous, 3,
                 SaveDecision::Outcome::store, "Saved 'Bl\u00FChe'", ""}),
    [](const auto& p) { return std::string(p.param.name); });

// The order matters, because the tests below name cases by index. "Steers" and "Heifers" appear
// twice on purpose, and the first "Heifers" has a zero purchase weight, so its budget fails. Each
// "Steers" has a different daily gain, which tells which one was shown last.
std::vector<CaseRecord> file() {
    return {makeCaseRecord("Steers", withPosition(InputId::dailyGain, 25)),
            makeCaseRecord("Bl\u00FChe", withPosition(InputId::dailyGain, 26)),
            makeCaseRecord("Steers", withPosition(InputId::dailyGain, 27)),
            makeCaseRecord("Bl?he", withPosition(InputId::dailyGain, 28)),
            makeCaseRecord("Heifers", withPosition(InputId::beginWeight, 0)),
            makeCaseRecord("Heifers", withPosition(InputId::dailyGain, 29))};
}

TEST(Files, ADeletionMatchesTheFirstCaseStoredUnderTheName) {
    const std::vector<CaseRecord> cases = file();
    EXPECT_EQ(caseToDelete(cases, "Steers"), 0u);
    EXPECT_EQ(caseToDelete(cases, "Bl\u00FChe"), 1u);
    // Saved as "Bl?he", found again by the name typed then.
    EXPECT_EQ(caseToDelete(cases, "Bl\u0100he"), 3u);
    // Letter case and a trailing space both count, so neither of these finds "Steers".
    EXPECT_EQ(caseToDelete(cases, "steers"), std::nullopt);
    EXPECT_EQ(caseToDelete(cases, "Steers "), std::nullopt);
    EXPECT_EQ(caseToDelete(std::span<const CaseRecord>{}, "Steers"), std::nullopt);
}

TEST(Files, OpeningShowsEveryCaseOfTheNameInOrderSoTheLastOneShows) {
    FormState form = defaultForm();
    const std::vector<CaseRecord> cases = file();
    EXPECT_FALSE(openCases(form, cases, "Steers"));
    EXPECT_EQ(form.caseName(), "Steers");
    // The gain goes from 30 to 25 and then to 27. Both cases move a position, which is why each
    // costs three runs below.
    EXPECT_EQ(form.position(InputId::dailyGain), 27);
    // Two cases, each: the moved position, its box's own run, then the case.
    EXPECT_EQ(form.takeChanges().recalculations, 6);
}

TEST(Files, AFailingCaseEndsTheOpeningThere) {
    FormState form = defaultForm();
    const std::vector<CaseRecord> cases = file();
    const auto failure = openCases(form, cases, "Heifers");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failureText(*failure), "Floating point division by zero.");
    // The name is set before the inputs are applied, and the failure does not take it back. The
    // zero weight stays in the form too.
    EXPECT_EQ(form.caseName(), "Heifers");
    EXPECT_EQ(form.position(InputId::beginWeight), 0);
    EXPECT_EQ(form.position(InputId::dailyGain), 30); // the second Heifers not reached
}

} // namespace
} // namespace varelto
