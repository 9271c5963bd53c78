// The page's typing rules: what a web number field does with the same events the window's box
// takes, over the same positions and results.

#include "screen/page_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace varelto {
namespace {

PageForm defaultPage() {
    PageForm form(usEnglish(), [] { return CalendarDate{2024, 3, 5}; });
    const NamedCase start = defaultCase();
    EXPECT_FALSE(form.state().showCase(start.name, start.inputs));
    form.state().takeChanges();
    return form;
}

// Keys typed at the end of the box's text, one change each; "\b" is Backspace.
void keys(PageForm& form, InputId id, std::string_view keys) {
    for (char key : keys) {
        std::string text = form.boxText(id);
        if (key == '\b') {
            if (!text.empty()) text.pop_back();
        } else {
            text += key;
        }
        form.typed(id, text);
    }
}

BudgetInputs withPosition(InputId id, int position) {
    BudgetInputs inputs = defaultCase().inputs;
    inputs[id] = position;
    return inputs;
}

std::array<std::string, kOutputCount> resultsFor(const BudgetInputs& inputs) {
    const BudgetResults r = computeBudget(inputs, usEnglish());
    std::array<std::string, kOutputCount> out;
    for (int k = 0; k < kOutputCount; ++k)
        out[k] = k < r.stepsReached() ? r.texts[k] : std::string(kNotComputed);
    return out;
}

std::array<std::string, kOutputCount> shownResults(const PageForm& form) {
    std::array<std::string, kOutputCount> out;
    for (int k = 0; k < kOutputCount; ++k)
        out[k] = form.resultText(static_cast<OutputId>(k));
    return out;
}

struct TypingCase {
    const char* name;
    InputId input;
    std::function<void(PageForm&)> events;
    const char* box;
    int position; // the results are the default case's with this position
    const char* problem;
    const char* note;
    const char* waiting;
};

void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.name;
}

class Typing : public ::testing::TestWithParam<TypingCase> {};

TEST_P(Typing, BoxProblemNoteWaitingAndFigures) {
    const TypingCase& c = GetParam();
    PageForm form = defaultPage();
    c.events(form);
    EXPECT_EQ(form.boxText(c.input), c.box);
    EXPECT_EQ(form.state().position(c.input), c.position);
    EXPECT_EQ(form.problem(c.input), c.problem);
    EXPECT_EQ(form.note(c.input), c.note);
    EXPECT_EQ(form.waitingText(), c.waiting);
    EXPECT_EQ(shownResults(form), resultsFor(withPosition(c.input, c.position)));
    // No error box while typing: nothing waits at a dispatch point.
    EXPECT_TRUE(form.takeChanges().shown.empty());
}

const auto typing = [](InputId id, std::string text) {
    return [id, text](PageForm& form) { keys(form, id, text); };
};
const auto typingThenLeaving = [](InputId id, std::string text) {
    return [id, text](PageForm& form) {
        keys(form, id, text);
        form.left(id);
    };
};

INSTANTIATE_TEST_SUITE_P(
    Events, Typing,
    ::testing::Values(
        // The window puts "1" in an emptied weight box, and 650 typed next reads 1650.
        TypingCase{"emptied_box_stays_empty", InputId::beginWeight,
                   typing(InputId::beginWeight, "\b\b\b"), "",
                   7, // each key reads: 70, then 7
                   "Beginning (purchase) weight is empty, use a number between 1 and 1000", "",
                   "Waiting for Beginning (purchase) weight: these figures are for its last "
                   "accepted value, 7 lbs."},
        TypingCase{"typed_after_emptying_is_the_value", InputId::beginWeight,
                   typing(InputId::beginWeight, "\b\b\b650"), "650", 650, "", "", ""},
        // The window's daily gain box reads "0.13." here.
        TypingCase{"decimal_retyped_as_typed", InputId::dailyGain,
                   typing(InputId::dailyGain, "\b3.2"), "3.2", 32, "", "", ""},
        TypingCase{"text_not_yet_a_number_stays", InputId::dailyGain,
                   typing(InputId::dailyGain, "\b75,"), "75,",
                   70, // "7" read, "75" out of range
                   "'75,' is not a valid floating point value, use a number between 0 and 10", "",
                   "Waiting for Expected daily weight gain: these figures are for its last "
                   "accepted value, 7 lbs."},
        TypingCase{"out_of_range_stays", InputId::veterinary, typing(InputId::veterinary, "0"),
                   "50", 500,
                   "Veterinary check charge is invalid, use a number between $0.00 and 10.00. "
                   "Today's ranges accept this value: tick Today's ranges next to the About "
                   "button.",
                   "",
                   "Waiting for Veterinary / Medical costs: these figures are for its last "
                   "accepted value, $5.00 per head."},
        TypingCase{"leaving_a_box_that_does_not_read", InputId::beginWeight,
                   typingThenLeaving(InputId::beginWeight, "x"), "700", 700, "",
                   "Beginning (purchase) weight went back to 700, the last value it took: '700x' "
                   "is not a valid integer value, use a number between 1 and 1000",
                   ""},
        TypingCase{"leaving_a_box_that_reads_shows_its_value", InputId::dailyGain,
                   typingThenLeaving(InputId::dailyGain, "\b2.50"), "2.5", 25, "", "", ""},
        TypingCase{"arrow_steps_from_the_last_accepted_value", InputId::beginWeight,
                   [](PageForm& form) {
                       keys(form, InputId::beginWeight, "\b\b\b");
                       form.arrow(InputId::beginWeight, true);
                   },
                   "17",
                   17, // one step up from 7
                   "", "", ""}));

TEST(PageFailure, NoEarlierFigureShowsAsCurrentAndTheFailureIsSaid) {
    PageForm form = defaultPage();
    keys(form, InputId::beginWeight, "\b\b\b");
    const std::string before = form.resultText(OutputId::breakEvenPurchase);
    form.typed(InputId::beginWeight, "0");
    EXPECT_EQ(form.failureLine(), "Not computed: Floating point division by zero.");
    EXPECT_EQ(shownResults(form), resultsFor(withPosition(InputId::beginWeight, 0)));
    EXPECT_FALSE(form.computed(OutputId::breakEvenPurchase));
    EXPECT_NE(form.resultText(OutputId::breakEvenPurchase), before);
    EXPECT_TRUE(form.takeChanges().shown.empty());
    // The window's state keeps its own texts, as the window shows them.
    EXPECT_EQ(form.state().resultText(OutputId::breakEvenPurchase), before);

    keys(form, InputId::beginWeight, "\b700");
    EXPECT_EQ(form.failureLine(), "");
    EXPECT_EQ(shownResults(form), resultsFor(defaultCase().inputs));
}

TEST(PageWaiting, SeveralBoxesAreNamedAndSettleDropsWhatWasTyped) {
    PageForm form = defaultPage();
    keys(form, InputId::beginWeight, "x");
    keys(form, InputId::dailyGain, "\b\b\b");
    EXPECT_EQ(form.waitingText(), "Waiting for Beginning (purchase) weight and Expected daily "
                                  "weight gain: these figures are for their last accepted values.");
    form.settle();
    EXPECT_EQ(form.boxText(InputId::beginWeight), "700");
    EXPECT_EQ(form.boxText(InputId::dailyGain), "3");
    EXPECT_EQ(form.waitingText(), "");
}

// The page's boxes take the ranges in force: under the default ranges a value only today's
// ranges take stays as typed, and its reason says how to turn them on; under today's it reads.
TEST(PageRanges, ARefusalTodaysRangesWouldTakeSaysSo) {
    PageForm form = defaultPage();
    keys(form, InputId::sellingPrice, "\b\b\b\b\b235");
    const std::string problem = form.problem(InputId::sellingPrice);
    EXPECT_NE(problem.find(std::string(inputDef(InputId::sellingPrice).rangeLine)),
              std::string::npos)
        << problem;
    EXPECT_NE(problem.find(todayRangesAcceptLine(todayRangesHow(FormFace::page))),
              std::string::npos)
        << problem;
    EXPECT_FALSE(form.setRanges(RangeSet::today));
    keys(form, InputId::sellingPrice, "\b\b\b\b\b\b235");
    EXPECT_EQ(form.problem(InputId::sellingPrice), "");
    EXPECT_EQ(form.state().position(InputId::sellingPrice), 23500);
    // A value beyond today's ranges too says nothing of them.
    keys(form, InputId::sellingPrice, "0000");
    EXPECT_EQ(form.problem(InputId::sellingPrice).find("Today's ranges"), std::string::npos);
}

} // namespace
} // namespace varelto
