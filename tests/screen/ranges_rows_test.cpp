// The form under either range set: a refusal that today's ranges would accept says so in the
// face's words, a case beyond the default ranges is brought into them and told, and the what-if
// analyses search the ranges the form takes.

#include "default_form.h"
#include "screen/form_state.h"
#include "screen/whatif_sensitivity.h"
#include "screen/whatif_targets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varelto {
namespace {

using Message = FormState::Changes::Message;

// Starts a form on the default case under the given ranges and face, with a fixed date so that no
// result depends on the clock. The closing takeChanges() drops what the first showing queued, so a
// test's own takeChanges() reports only what the test did.
FormState formUnder(RangeSet ranges, FormFace face = FormFace::window) {
    FormState form(
        usEnglish(),
        [] {
            return CalendarDate{2024, 3, 5};
        },
        face, ranges);
    const NamedCase start = defaultCase();
    EXPECT_FALSE(form.showCase(start.name, start.inputs));
    form.takeChanges();
    return form;
}

// Lays out a refusal as the message area holds it: the heading, a blank line, what is invalid,
// then the range. The comparison is line by line, so the blank entry counts.
std::vector<std::string> retry(std::string_view invalid, std::string_view range) {
    return {"Retry", "", std::string(invalid), std::string(range)};
}

// Takes the lines by value, so a refusal shared by several rows, such as sell, keeps its four
// lines for the rows that expect no extra one.
std::vector<std::string> plus(std::vector<std::string> lines, std::string line) {
    lines.push_back(std::move(line));
    return lines;
}

// The two sentences differ only in where they place the switch, which is how the rows tell the
// window's wording from the page's.
const std::string kWindowAccepts =
    "Today's ranges accept this value: tick Today's ranges at the top right of the window.";
const std::string kPageAccepts =
    "Today's ranges accept this value: tick Today's ranges next to the About button.";

// One text typed into a fresh form. Positions count the input's smallest steps: a price of 235 is
// 23500, a daily gain of 3 is 30. A refused row therefore expects the default case's position,
// such as 7500 for the selling price.
struct TypedRow {
    const char* name;
    RangeSet ranges;
    FormFace face;
    InputId input;
    const char* text;
    std::int32_t position;          // after the text
    std::vector<std::string> lines; // the message, empty when hidden
};

// The extra line depends on both range sets. Under the default ranges 235 is above 150 but within
// 1000, so the refusal gains it; 1000.01 is beyond both, so it does not. Daily gain stops at 10
// under either set, so 12 gets the plain refusal. Under today's ranges no refusal carries the
// line.
TEST(RangesRows, TypedValuesUnderEitherRangeSet) {
    const auto sell = retry("Sell price is invalid", "use a number between $0.00 and 150.00");
    const auto sellToday = retry("Sell price is invalid", "use a number between $0.00 and 1000.00");
    const auto end = retry("Ending weight is invalid", "use a number between 1 and 1500");
    const auto vet =
        retry("Veterinary check charge is invalid", "use a number between $0.00 and 10.00");
    const auto vetToday =
        retry("Veterinary check charge is invalid", "use a number between $0.00 and 200.00");
    const auto adg = retry("Daily gain is invalid", "use a number between 0 and 10");
    const TypedRow rows[] = {
        {"default top",
         RangeSet::standard,
         FormFace::window,
         InputId::sellingPrice,
         "150",
         15000,
         {}},
        {"235 refused, today's would take it", RangeSet::standard, FormFace::window,
         InputId::sellingPrice, "235", 7500, plus(sell, kWindowAccepts)},
        {"the page's words", RangeSet::standard, FormFace::page, InputId::sellingPrice, "235", 7500,
         plus(sell, kPageAccepts)},
        {"beyond both: the lines as ever", RangeSet::standard, FormFace::window,
         InputId::sellingPrice, "1000.01", 7500, sell},
        {"a weight today's would take", RangeSet::standard, FormFace::window, InputId::endWeight,
         "1600", 1120, plus(end, kWindowAccepts)},
        {"a charge today's would take", RangeSet::standard, FormFace::page, InputId::veterinary,
         "25", 500, plus(vet, kPageAccepts)},
        {"an input today's leave alone", RangeSet::standard, FormFace::window, InputId::dailyGain,
         "12", 30, adg},
        {"235 under today's",
         RangeSet::today,
         FormFace::window,
         InputId::sellingPrice,
         "235",
         23500,
         {}},
        {"today's top",
         RangeSet::today,
         FormFace::window,
         InputId::sellingPrice,
         "1000",
         100000,
         {}},
        {"beyond today's top", RangeSet::today, FormFace::window, InputId::sellingPrice, "1000.01",
         7500, sellToday},
        {"a weight under today's",
         RangeSet::today,
         FormFace::window,
         InputId::endWeight,
         "2500",
         2500,
         {}},
        {"beyond today's charge", RangeSet::today, FormFace::page, InputId::veterinary, "200.5",
         500, vetToday},
        {"unchanged under today's", RangeSet::today, FormFace::window, InputId::dailyGain, "12", 30,
         adg},
    };
    for (const TypedRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new form for each row keeps a refused text or an open message from reaching the next
        // row.
        FormState form = formUnder(row.ranges, row.face);
        form.typed(row.input, row.text);
        const FormState::Changes changes = form.takeChanges();
        EXPECT_EQ(form.position(row.input), row.position);
        // The box keeps the typed text even when it is refused, so box and position can disagree:
        // "235" is shown while the position is still 7500.
        EXPECT_EQ(form.boxText(row.input), row.text);
        EXPECT_EQ(changes.message, row.lines.empty() ? Message::hidden : Message::shown);
        // Rows without lines check only that the message is hidden; the text left in
        // messageLines() is not looked at.
        if (!row.lines.empty()) {
            EXPECT_EQ(form.messageLines(), row.lines);
        }
    }
}

// Four inputs above the default tops but within today's: 235 and 310 against 150 for the prices,
// 1550 against 1500 for the weight, 25 against 10 for the charge. Prices and the charge are in
// hundredths, the weight in whole pounds.
BudgetInputs wideCase() {
    BudgetInputs wide = defaultCase().inputs;
    wide[InputId::sellingPrice] = 23500;
    wide[InputId::purchasePrice] = 31000;
    wide[InputId::endWeight] = 1550;
    wide[InputId::veterinary] = 2500;
    return wide;
}

// Each value that is too high lands on the top of its default range, and the message names it with
// its old value so that the user can see what was changed. Showing such a case still counts as a
// success: showCase() returns false here just as it does for the default case.
TEST(RangesRows, AWideCaseOpenedUnderTheDefaultRangesIsBroughtIntoThemAndTold) {
    FormState form = defaultForm();
    EXPECT_FALSE(form.showCase("Winter pen", wideCase()));
    const FormState::Changes changes = form.takeChanges();
    EXPECT_EQ(form.position(InputId::sellingPrice), 15000);
    EXPECT_EQ(form.boxText(InputId::endWeight), "1500");
    EXPECT_EQ(changes.message, Message::shown);
    EXPECT_EQ(form.messageLines(),
              (std::vector<std::string>{
                  "Brought into the default ranges: Ending (sell) weight (was 1550), Purchase "
                  "price (was 310), Selling price (was 235), Veterinary / Medical costs (was 25).",
                  "Today's ranges keep these values: tick Today's ranges at the top right of the "
                  "window."}));

    FormState today = formUnder(RangeSet::today);
    EXPECT_FALSE(today.showCase("Winter pen", wideCase()));
    EXPECT_EQ(today.positions(), wideCase());
    EXPECT_EQ(today.boxText(InputId::sellingPrice), "235");
    // Asks only that no message is shown, leaving open which of the other message states is
    // reported.
    EXPECT_NE(today.takeChanges().message, Message::shown);
}

TEST(RangesRows, TheSwitchShowsTheCaseAgainUnderTheNewRanges) {
    FormState form = formUnder(RangeSet::today, FormFace::page);
    EXPECT_FALSE(form.showCase("Winter pen", wideCase()));
    const std::string wideNet = form.resultText(OutputId::netReturn);
    // Drops the changes from showing the case, so that the message checked below can only come
    // from setRanges().
    form.takeChanges();

    EXPECT_FALSE(form.setRanges(RangeSet::standard));
    EXPECT_EQ(form.ranges(), RangeSet::standard);
    EXPECT_EQ(form.caseName(), "Winter pen");
    EXPECT_EQ(form.position(InputId::sellingPrice), 15000);
    // Net return has to be computed again from the clamped values; the old figure would belong to
    // prices the form no longer holds.
    EXPECT_NE(form.resultText(OutputId::netReturn), wideNet);
    EXPECT_EQ(form.takeChanges().message, Message::shown);
    EXPECT_EQ(form.messageLines().back(),
              "Today's ranges keep these values: tick Today's ranges next to the About button.");

    // Widening moves nothing back: the clamped case is what the form now holds.
    EXPECT_FALSE(form.setRanges(RangeSet::today));
    // The step up goes from 15000 to 15100, one dollar past the default top, which proves that the
    // wider range is in force although the value itself did not move when the ranges were
    // switched.
    EXPECT_EQ(form.position(InputId::sellingPrice), 15000);
    form.arrow(InputId::sellingPrice, true);
    EXPECT_EQ(form.position(InputId::sellingPrice), 15100);
}

// Both prices sit exactly at the default top of 150, the point where the two range sets must give
// different answers. The empty target amount reads as 0, so the target is to break even per head.
TEST(RangesRows, TheWhatIfAnalysesSearchTheRangesTheFormTakes) {
    BudgetInputs dear = defaultCase().inputs;
    dear[InputId::sellingPrice] = 15000;
    dear[InputId::purchasePrice] = 15000;
    const TargetTexts perHead{"per-head", "", "1,000", ""};
    // Without a range set the search stops at the default ranges, so it can only report that the
    // target is still met at the end.
    const TargetsView narrow = targetsView(dear, perHead, usEnglish());
    const TargetsView wide = targetsView(dear, perHead, usEnglish(), RangeSet::today);
    // Purchase price: every default-range price meets the target; today's reach the limit.
    EXPECT_EQ(narrow.limits[1].cell, "always met, even at $150.00 per CWT, the end of its range");
    EXPECT_NE(wide.limits[1].cell, narrow.limits[1].cell);
    // Checks just the opening words and the first digit, so the exact limit is not fixed here.
    EXPECT_TRUE(wide.limits[1].cell.starts_with("at most $1")) << wide.limits[1].cell;

    SensitivityRequest request = defaultSensitivityRequest();
    const SensitivityView top = sensitivityView(dear, request, usEnglish());
    request.ranges = RangeSet::today;
    const SensitivityView above = sensitivityView(dear, request, usEnglish());
    // At the default top the rows shift down; under today's the case sits in the middle.
    EXPECT_EQ(top.rowHeaders.back(), "$150.00\nper CWT");
    // Half the size is the middle index when the row count is odd: with five rows it is 2, leaving
    // two on either side.
    EXPECT_EQ(above.rowHeaders[above.rowHeaders.size() / 2], "$150.00\nper CWT");
}

} // namespace
} // namespace varelto
