// The form's chain of events, as one table every face is held to: the window's boxes and
// spinners and the page's boxes and steppers pass the same events in.

#include "screen/form_state.h"
#include "tests/screen/default_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace varelto {
namespace {

const std::string kDivByZero = "Floating point division by zero.";
using Message = FormState::Changes::Message;

// Keys typed at the end of the box's text, one change each, as a keyboard makes them.
void typeKeys(FormState& form, InputId id, std::string_view keys) {
    // Reads the box again before each key, so a text the form has rewritten is what the next key
    // is added to.
    for (char key : keys)
        form.typed(id, form.boxText(id) + key);
}

// Keeps order and repeats, so a failure shown twice must be expected twice.
std::vector<std::string> texts(const std::vector<FormFailure>& shown) {
    std::vector<std::string> out;
    for (const FormFailure& f : shown)
        out.push_back(failureText(f));
    return out;
}

// One event, and the state of one box after it. Everything is measured from the moment `before`
// has finished.
struct ChainCase {
    const char* name;
    InputId input;
    // May be left empty, in which case the event acts on the default case directly.
    std::function<void(FormState&)> before; // after the default case, changes not counted
    std::function<void(FormState&)> event;
    const char* boxAfter;
    int positionAfter;
    int recalcs;
    std::vector<std::string> errors; // the error box, in order
    // The state after the whole event. With several keys a later one can replace what an earlier
    // one did, or leave it standing.
    Message message;
};

// Prints the row's name, since its std::function members have no readable form.
void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.name;
}

class Chain : public ::testing::TestWithParam<ChainCase> {};

// Runs the optional preparation, discards what it changed, then runs the event and takes its
// changes once. An event of several keys therefore reports the sum of its recalculations and all
// its errors together. The errors are compared as the texts a user would read.
TEST_P(Chain, EventGivesItsBoxPositionRecalculationsErrorsAndMessage) {
    const ChainCase& c = GetParam();
    FormState form = defaultForm();
    if (c.before) c.before(form);
    form.takeChanges();
    // This count keeps running when changes are taken, so the event's share is a difference. The
    // count inside the taken changes starts afresh with each take, and the two must agree.
    const int before = form.recalcCount();
    c.event(form);
    const FormState::Changes changes = form.takeChanges();
    EXPECT_EQ(form.boxText(c.input), c.boxAfter);
    EXPECT_EQ(form.position(c.input), c.positionAfter);
    EXPECT_EQ(form.recalcCount() - before, c.recalcs);
    EXPECT_EQ(changes.recalculations, c.recalcs);
    EXPECT_EQ(texts(changes.shown), c.errors);
    EXPECT_EQ(changes.message, c.message);
}

// Builds an event that types keys, either after the present text or over it. It captures the keys
// by value because the event runs long after the table row was built.
const auto typing = [](InputId id, std::string keys, bool overWholeText = false) {
    return [id, keys, overWholeText](FormState& form) {
        if (overWholeText) { // the first key replaces the selected text
            // With no keys this passes an empty text, which is how the table empties a box.
            form.typed(id, keys.substr(0, 1));
            // The guard is for empty keys: substr(1) on an empty view would throw
            // std::out_of_range.
            typeKeys(form, id, std::string_view(keys).substr(keys.empty() ? 0 : 1));
        } else {
            typeKeys(form, id, keys);
        }
    };
};
// Builds a preparation step that moves one input and expects no failure. Whatever it recalculates
// or shows is dropped before the event is measured.
const auto at = [](InputId id, int position) {
    return [id, position](FormState& form) { EXPECT_FALSE(form.applyPosition(id, position)); };
};

// Positions count the smallest unit of each box: 2 in miscellaneous is 200, a gain of 3.1 is 31,
// and a weight of 700 is 700. A text that is not a number causes no run and leaves the message
// alone. An unchanged value or one out of range costs one run, a moved position two, and a moved
// position whose typed text is also rewritten three. In the last row "1" moves the yardage to 100,
// "12" is refused, and the arrow adds 10 to reach 110. Counts add up over the keys typed.
INSTANTIATE_TEST_SUITE_P(
    Events, Chain,
    ::testing::Values(
        // "05" moves the position and is rewritten: inner box run, position, outer box run.
        ChainCase{"leading_zero_rewritten",
                  InputId::haulToSlaughter,
                  {},
                  typing(InputId::haulToSlaughter, "5"),
                  "5",
                  500,
                  3,
                  {},
                  Message::hidden},
        ChainCase{"same_value_keeps_typed_text",
                  InputId::miscellaneous,
                  {},
                  typing(InputId::miscellaneous, "."),
                  "2.",
                  200,
                  1,
                  {},
                  Message::hidden},
        ChainCase{"accepted_as_typed",
                  InputId::miscellaneous,
                  {},
                  typing(InputId::miscellaneous, "3", true),
                  "3",
                  300,
                  2,
                  {},
                  Message::hidden},
        ChainCase{"out_of_range_keeps_text",
                  InputId::veterinary,
                  {},
                  typing(InputId::veterinary, "0"),
                  "50",
                  500,
                  1,
                  {},
                  Message::shown},
        ChainCase{"letter_is_not_a_number",
                  InputId::miscellaneous,
                  {},
                  typing(InputId::miscellaneous, "a"),
                  "2a",
                  200,
                  0,
                  {"'2a' is not a valid floating point value."},
                  Message::untouched},
        ChainCase{"lone_minus_is_not_a_number",
                  InputId::miscellaneous,
                  {},
                  typing(InputId::miscellaneous, "-", true),
                  "-",
                  200,
                  0,
                  {"'-' is not a valid floating point value."},
                  Message::untouched},
        ChainCase{"lone_separator_reads_zero",
                  InputId::miscellaneous,
                  {},
                  typing(InputId::miscellaneous, ".", true),
                  "0",
                  0,
                  3,
                  {},
                  Message::hidden},
        ChainCase{"weight_with_decimals_uses_integer_wording",
                  InputId::beginWeight,
                  {},
                  typing(InputId::beginWeight, ".5"),
                  "700.5",
                  700,
                  0,
                  {"'700.' is not a valid integer value.", "'700.5' is not a valid integer value."},
                  Message::untouched},
        // 2e -> 2 (same), 2e4, 2e40 out of range, 2e400 overflows.
        ChainCase{"huge_exponent_overflows",
                  InputId::miscellaneous,
                  {},
                  typing(InputId::miscellaneous, "e400"),
                  "2e400",
                  200,
                  3,
                  {"Floating point overflow."},
                  Message::shown},
        ChainCase{"emptied_weight_gets_one",
                  InputId::beginWeight,
                  {},
                  typing(InputId::beginWeight, "", true),
                  "1",
                  1,
                  3,
                  {},
                  Message::hidden},
        ChainCase{"emptied_gain_gets_one_tenth",
                  InputId::dailyGain,
                  {},
                  typing(InputId::dailyGain, "", true),
                  "0.1",
                  1,
                  3,
                  {},
                  Message::hidden},
        ChainCase{"emptied_charge_gets_zero",
                  InputId::miscellaneous,
                  {},
                  typing(InputId::miscellaneous, "", true),
                  "0",
                  0,
                  3,
                  {},
                  Message::hidden},
        // A moved position's text runs the box change: the message area (a help text) is hidden.
        ChainCase{"arrow_recalculates_twice_and_rewrites_the_box",
                  InputId::dailyGain,
                  {},
                  [](FormState& f) { f.arrow(InputId::dailyGain, true); },
                  "3.1",
                  31,
                  2,
                  {},
                  Message::hidden},
        ChainCase{"arrow_at_a_limit_does_nothing",
                  InputId::dailyGain,
                  at(InputId::dailyGain, 100),
                  [](FormState& f) { f.arrow(InputId::dailyGain, true); },
                  "10",
                  100,
                  0,
                  {},
                  Message::untouched},
        ChainCase{"arrow_request_is_clamped",
                  InputId::rationCharge,
                  at(InputId::rationCharge, 500),
                  [](FormState& f) { f.arrow(InputId::rationCharge, false); },
                  "0",
                  0,
                  2,
                  {},
                  Message::hidden},
        ChainCase{"track_steps_by_its_own_step",
                  InputId::sellingPrice,
                  {},
                  [](FormState& f) { f.track(InputId::sellingPrice, true); },
                  "75.01",
                  7501,
                  2,
                  {},
                  Message::hidden},
        ChainCase{"request_to_the_top",
                  InputId::dailyGain,
                  {},
                  [](FormState& f) { f.requestPosition(InputId::dailyGain, 1000); },
                  "10",
                  100,
                  2,
                  {},
                  Message::hidden},
        // The box's own run fails first, then the position's recalculation: shown twice.
        ChainCase{"arrow_to_zero_purchase_weight_fails_twice",
                  InputId::beginWeight,
                  at(InputId::beginWeight, 10),
                  [](FormState& f) { f.arrow(InputId::beginWeight, false); },
                  "0",
                  0,
                  2,
                  {kDivByZero, kDivByZero},
                  Message::hidden},
        ChainCase{"typing_zero_over_purchase_weight_fails_once",
                  InputId::beginWeight,
                  at(InputId::beginWeight, 10),
                  typing(InputId::beginWeight, "0", true),
                  "0",
                  0,
                  1,
                  {kDivByZero},
                  Message::hidden},
        ChainCase{"out_of_range_then_arrow_steps_from_the_old_position",
                  InputId::dailyYardage,
                  typing(InputId::dailyYardage, "12", true),
                  [](FormState& f) { f.arrow(InputId::dailyYardage, true); },
                  "1.1",
                  110,
                  2,
                  {},
                  Message::hidden}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FormState, BeforeTheFirstCaseBoxesAreEmptyAndResultsNotYetComputed) {
    FormState form(usEnglish(), [] { return CalendarDate{2024, 3, 5}; });
    for (int i = 0; i < kInputCount; ++i) {
        EXPECT_EQ(form.boxText(static_cast<InputId>(i)), "");
        // The positions are not blank like the boxes: they already hold the starting values from
        // the input table.
        EXPECT_EQ(form.position(static_cast<InputId>(i)), inputTable()[i].designPos);
    }
    for (const std::string& text : form.resultTexts())
        EXPECT_EQ(text, kNotYetComputed);
    EXPECT_EQ(form.dateText(), "");
    // Constructing the form must not run the budget; the first case shown does that.
    EXPECT_EQ(form.recalcCount(), 0);
}

TEST(FormState, TheDefaultCaseShowsItsTextsResultsNameAndDate) {
    const FormState form = defaultForm();
    // Listed in InputId order, one text for each input. The loop indexes this list without a
    // bounds check, so an input added to the table needs an entry here as well.
    const std::vector<std::string> shown{"120", "0",   "700",  "1120", "3",  "7.6",
                                         "1",   "0.5", "5.25", "12",   "82", "75",
                                         "0",   "5",   "6.75", "0",    "2"};
    for (int i = 0; i < kInputCount; ++i)
        EXPECT_EQ(form.boxText(static_cast<InputId>(i)), shown[i]) << inputTable()[i].id;
    EXPECT_EQ(form.resultText(OutputId::daysOnFeed), "142");
    EXPECT_EQ(form.resultText(OutputId::netReturn), "$16.23");
    EXPECT_EQ(form.resultText(OutputId::breakEvenPurchase), "$84.32");
    EXPECT_EQ(form.caseName(), "Default Screen");
    EXPECT_EQ(form.dateText(), "5 Mar 2024");
}

TEST(FormState, RejectionLinesNameTheInputAndItsRange) {
    FormState form = defaultForm();
    form.typed(InputId::dailyYardage, "12");
    EXPECT_EQ(form.messageLines(),
              (std::vector<std::string>{"Retry", "", "Yardage charge is invalid",
                                        "use a number between $1 and $10.00"}));
    // The text arrives as one change, so the form does not see "1" on the way and the position
    // stays at the default case's 0. Typed key by key, "1" would first have moved it to 100.
    EXPECT_EQ(form.position(InputId::dailyYardage), 0);
}

// Result texts are written step by step, not all at the end. When one step fails, its text and
// those after it stay as the last run left them.
TEST(FormState, AFailingStepKeepsTheTextsOfTheStepsFromItOn) {
    FormState form = defaultForm();
    ASSERT_FALSE(form.applyPosition(InputId::beginWeight, 10));
    // Taken after the weight was moved to 10, so the text that must survive belongs to that run
    // and not to the default case.
    const std::string breakEvenPurchase = form.resultText(OutputId::breakEvenPurchase);
    form.typed(InputId::beginWeight, "0");
    // This price is worked out per unit of purchase weight, so a weight of zero leaves it with
    // nothing to divide by and its old text remains.
    EXPECT_EQ(form.resultText(OutputId::breakEvenPurchase), breakEvenPurchase);
    EXPECT_NE(form.resultText(OutputId::breakEvenSelling), kNotYetComputed);
}

// A change the program makes returns its failure; the box runs inside it show theirs.
TEST(FormState, ProgramMadeChangesReturnTheirFailure) {
    FormState form = defaultForm();
    // These are the charges that are not already zero in the default case. With them gone no cost
    // per head is left, which the second half of the test needs.
    for (InputId id : {InputId::rationCharge, InputId::processingCharge, InputId::veterinary,
                       InputId::haulToFeedlot, InputId::miscellaneous})
        ASSERT_FALSE(form.applyPosition(id, 0));
    // The sale value is still above zero here, so the failure is a nonzero amount divided by zero.
    const auto zeroWeight = form.applyPosition(InputId::beginWeight, 0);
    ASSERT_TRUE(zeroWeight);
    EXPECT_EQ(zeroWeight->kind, FormFailure::Kind::divisionByZero);
    // Drops the failure that the box's own run has just shown, leaving the list below to the
    // second change alone.
    form.takeChanges();
    // With the sale weight at zero as well, zero is divided by zero. Floating-point arithmetic
    // treats that as an invalid operation, not as a division by zero, so the kind and the wording
    // differ.
    const auto both = form.applyPosition(InputId::endWeight, 0);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->kind, FormFailure::Kind::invalidOperation);
    // Only the box's run appears here. The failure of the position's own recalculation is returned
    // to the caller, whereas an arrow press shows both.
    EXPECT_EQ(texts(form.takeChanges().shown),
              std::vector<std::string>{"Invalid floating point operation."});
}

TEST(FormState, ApplyPositionRewritesARefusedTextWhenThePositionStays) {
    FormState form = defaultForm();
    // Too large for this box, so "50" stays as text while the position remains 500, the amount 5.
    form.typed(InputId::veterinary, "50");
    form.takeChanges();
    // Asks for the position the form already has. That must still replace the refused text, or the
    // box would go on showing a value the budget does not use.
    EXPECT_FALSE(form.applyPosition(InputId::veterinary, 500));
    const FormState::Changes changes = form.takeChanges();
    EXPECT_EQ(form.boxText(InputId::veterinary), "5");
    // One run instead of the two of a moved position: the rewritten text sets off the box's run,
    // and that run also hides the message.
    EXPECT_EQ(changes.recalculations, 1);
    // The bits are indexed by the numeric value of InputId.
    EXPECT_TRUE(changes.boxesWritten.test(static_cast<int>(InputId::veterinary)));
    EXPECT_EQ(changes.message, Message::hidden);
}

TEST(FormState, ACaseIsBroughtIntoRangeAndItsFailureEndsIt) {
    FormState form = defaultForm();
    BudgetInputs wild = defaultCase().inputs;
    // Far above the limit of 100, which the box shows as 10. A case is clamped where typed text
    // would be refused.
    wild[InputId::dailyGain] = 5000;
    EXPECT_FALSE(form.showCase("Wild", wild));
    EXPECT_EQ(form.caseName(), "Wild");
    EXPECT_EQ(form.position(InputId::dailyGain), 100);
    EXPECT_EQ(form.boxText(InputId::dailyGain), "10");

    BudgetInputs failing = defaultCase().inputs;
    // Purchase weight is applied before daily gain, so this failure stops the case with its gain
    // of 30 still unapplied. The form is then a mixture of both cases, and the gain stays at the
    // 100 left by "Wild".
    failing[InputId::beginWeight] = 0;
    const auto failure = form.showCase("Failing", failing);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failureText(*failure), kDivByZero);
    // The inputs after the failing one keep what the case before showed.
    EXPECT_EQ(form.position(InputId::dailyGain), 100);
}

// Tells a rewrite by the form apart from the user's own typing. "05" becomes "5", so that box is
// marked, while "3" is accepted as typed and marks none.
TEST(FormState, OnlyTheBoxesTheProgramWroteAreMarkedWritten) {
    FormState form = defaultForm();
    form.typed(InputId::haulToSlaughter, "05");
    const FormState::Changes changes = form.takeChanges();
    EXPECT_EQ(changes.boxesWritten.count(), 1u);
    EXPECT_TRUE(changes.boxesWritten.test(static_cast<int>(InputId::haulToSlaughter)));
    form.typed(InputId::miscellaneous, "3");
    // Marks last only until they are taken, so the earlier rewrite does not show up again here.
    EXPECT_TRUE(form.takeChanges().boxesWritten.none());
}

} // namespace
} // namespace varelto
