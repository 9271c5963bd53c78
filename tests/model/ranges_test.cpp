// Today's ranges beside the default ones: what each widened input accepts under either set,
// the texts that say so, and a case brought into the default ranges.

#include "model/inputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varelto {
namespace {

using Outcome = TypedCheck::Outcome;

// One widened input: its default top and a value just above it, today's top and a value just
// above that, with the positions of the two tops.
struct WidenedRow {
    InputId input;
    const char* defaultTop;
    // Must be refused by the default range and accepted by today's. It need not be the next step:
    // the selling price uses 235 against a default top of 150.
    const char* aboveDefault;
    const char* todayTop;
    // May exceed the top by less than one step. 1000.001 would round to the top position 100000
    // and must still be refused.
    const char* aboveToday;
    std::int32_t defaultTopPos;
    std::int32_t aboveDefaultPos;
    std::int32_t todayTopPos;
    const char* todayRangeLine;
};

// Has to list each input whose top differs between the two range sets;
// OtherInputsAreTheSameUnderBoth compares its own count with the length of this table. Weights
// count one position per unit and the others a hundred, so 10.01 is 1001 and 200 is 20000.
const WidenedRow kWidened[] = {
    {InputId::beginWeight, "1000", "1001", "1500", "1501", 1000, 1001, 1500,
     "use a number between 1 and 1500"},
    {InputId::endWeight, "1500", "1501", "2500", "2501", 1500, 1501, 2500,
     "use a number between 1 and 2500"},
    {InputId::processingCharge, "10", "10.01", "200", "200.01", 1000, 1001, 20000,
     "use a number between $0.00 and 200.00"},
    {InputId::purchasePrice, "150", "150.01", "1000", "1000.01", 15000, 15001, 100000,
     "use a number between $0.00 and 1000.00"},
    {InputId::sellingPrice, "150", "235", "1000", "1000.001", 15000, 23500, 100000,
     "use a number between $0.00 and 1000.00"},
    {InputId::pregCheck, "10", "10.01", "200", "200.01", 1000, 1001, 20000,
     "use a number between $0.00 and 200.00"},
    {InputId::veterinary, "10", "30", "200", "250", 1000, 3000, 20000,
     "use a number between $0.00 and 200.00"},
    {InputId::haulToFeedlot, "10", "10.01", "200", "200.01", 1000, 1001, 20000,
     "use a number between $0.00 and 200.00"},
    {InputId::haulToSlaughter, "10", "15", "200", "201", 1000, 1500, 20000,
     "use a number between $0.00 and 200.00"},
    {InputId::miscellaneous, "10", "10.01", "200", "200.01", 1000, 1001, 20000,
     "use a number between $0.00 and 200.00"},
};

// The position matters for accepted texts alone, which is why refusals can leave it out. Failures
// are reported from inside this helper, so a caller that loops over inputs needs a trace to show
// which one was being checked.
void expectCheck(InputId input, RangeSet ranges, const char* text, Outcome outcome,
                 std::int32_t position = 0) {
    const TypedCheck check = checkTyped(inputDef(input, ranges), text, usEnglish());
    EXPECT_EQ(check.outcome, outcome) << text;
    if (outcome == Outcome::accepted) {
        EXPECT_EQ(check.position, position) << text;
    }
}

TEST(Ranges, WidenedInputsAtAndBeyondBothTops) {
    for (const WidenedRow& row : kWidened) {
        // Without a range set, inputDef gives the row of the default ranges.
        const InputDef& narrow = inputDef(row.input);
        SCOPED_TRACE(std::string(narrow.id));
        expectCheck(row.input, RangeSet::standard, row.defaultTop, Outcome::accepted,
                    row.defaultTopPos);
        expectCheck(row.input, RangeSet::standard, row.aboveDefault, Outcome::outOfRange);
        expectCheck(row.input, RangeSet::standard, row.todayTop, Outcome::outOfRange);
        expectCheck(row.input, RangeSet::today, row.defaultTop, Outcome::accepted,
                    row.defaultTopPos);
        expectCheck(row.input, RangeSet::today, row.aboveDefault, Outcome::accepted,
                    row.aboveDefaultPos);
        expectCheck(row.input, RangeSet::today, row.todayTop, Outcome::accepted, row.todayTopPos);
        expectCheck(row.input, RangeSet::today, row.aboveToday, Outcome::outOfRange);
        expectCheck(row.input, RangeSet::today, "-1", Outcome::outOfRange);
        EXPECT_TRUE(todayRangesAccept(row.input, row.aboveDefault, usEnglish()));
        EXPECT_TRUE(todayRangesAccept(row.input, row.todayTop, usEnglish()));
        EXPECT_FALSE(todayRangesAccept(row.input, row.aboveToday, usEnglish()));

        const InputDef& wide = inputDef(row.input, RangeSet::today);
        EXPECT_EQ(wide.maxPos, row.todayTopPos);
        // Between the two range sets the line naming the range changes, while the line calling the
        // input invalid stays the same.
        EXPECT_EQ(rejectionLines(wide)[3], row.todayRangeLine);
        EXPECT_EQ(rejectionLines(wide)[2], narrow.invalidLine);
        // Clamping follows the row it is given. For a charge, 20001 comes down to 20000 with
        // today's row, and 20000 comes down to 1000 with the default one.
        EXPECT_EQ(clampPosition(wide, row.todayTopPos + 1), row.todayTopPos);
        EXPECT_EQ(clampPosition(narrow, row.todayTopPos), narrow.maxPos);
        // Compares addresses, so the lookup by id must reach the row in today's table and not its
        // namesake in the default one.
        EXPECT_EQ(findInput(narrow.id, RangeSet::today), &wide);
        // inputIdOf receives nothing but the row, so it has to recognise rows of today's table as
        // well.
        EXPECT_EQ(inputIdOf(wide), row.input);
    }
}

// Every input today's ranges leave alone has the very same row in both tables.
TEST(Ranges, OtherInputsAreTheSameUnderBoth) {
    int widened = 0;
    for (int i = 0; i < kInputCount; ++i) {
        const auto id = static_cast<InputId>(i);
        const InputDef& narrow = inputDef(id);
        const InputDef& wide = inputDef(id, RangeSet::today);
        // A different top position marks an input as widened. Those are counted and skipped here,
        // as WidenedInputsAtAndBeyondBothTops checks them row by row.
        if (wide.maxPos != narrow.maxPos) {
            ++widened;
            continue;
        }
        EXPECT_EQ(wide.highest, narrow.highest) << narrow.id;
        EXPECT_EQ(wide.rangeLine, narrow.rangeLine) << narrow.id;
        EXPECT_FALSE(todayRangesAccept(id, "100000", usEnglish())) << narrow.id;
    }
    // Fails when another input is widened without a row in kWidened, which would otherwise leave
    // its new range untested.
    EXPECT_EQ(widened, static_cast<int>(std::size(kWidened)));
    expectCheck(InputId::dailyGain, RangeSet::today, "10.01", Outcome::outOfRange);
    expectCheck(InputId::rationCharge, RangeSet::today, "1000.001", Outcome::outOfRange);
    expectCheck(InputId::interestRate, RangeSet::today, "25.01", Outcome::outOfRange);
}

TEST(Ranges, EveryWidePositionRoundTrips) {
    for (const char* sep : {".", ","}) {
        LocaleFormat fmt = usEnglish();
        fmt.decimalSeparator = sep;
        for (const WidenedRow& row : kWidened) {
            const InputDef& def = inputDef(row.input, RangeSet::today);
            // Starts at the lowest position, so the part shared with the default range is covered
            // too, now with the wide row doing the check.
            for (std::int32_t p = def.minPos; p <= def.maxPos; ++p) {
                const TypedCheck c = checkTyped(def, displayText(def, p, fmt), fmt);
                ASSERT_EQ(c.outcome, Outcome::accepted) << def.id << ' ' << p;
                ASSERT_EQ(c.position, p) << def.id;
            }
        }
    }
}

TEST(Ranges, ACaseBroughtIntoTheDefaultRangesIsToldWhatMoved) {
    BudgetInputs stored = defaultCase().inputs;
    // The default case lies within the default ranges, so there is nothing to tell and the list is
    // empty, without even the closing line.
    EXPECT_TRUE(broughtIntoRangeLines(stored, usEnglish(), "do this").empty());
    // 235 and 1550 lie above the default tops of 150 and 1500 but below today's 1000 and 2500, so
    // these two are the values worth telling about.
    stored[InputId::sellingPrice] = 23500;
    stored[InputId::endWeight] = 1550;
    stored[InputId::dailyGain] = 500; // beyond both: clamped as ever, not told
    // The result follows the order of the inputs, not the order in which the values were set
    // above.
    EXPECT_EQ(
        inputsOutOfRange(stored, RangeSet::standard),
        (std::vector<InputId>{InputId::endWeight, InputId::dailyGain, InputId::sellingPrice}));
    EXPECT_EQ(inputsOutOfRange(stored, RangeSet::today), std::vector<InputId>{InputId::dailyGain});
    // Clamping returns new inputs and leaves stored as it was; the checks below still need its
    // 23500.
    EXPECT_EQ(clampedInputs(stored)[InputId::sellingPrice], 15000);
    EXPECT_EQ(clampedInputs(stored, RangeSet::today)[InputId::sellingPrice], 23500);
    // The old values are shown as stored, before clamping. The last argument is the advice placed
    // after the colon, and the full stop is added to it. Daily gain is left out because today's
    // ranges would not keep 50 either.
    EXPECT_EQ(broughtIntoRangeLines(stored, usEnglish(), "do this"),
              (std::vector<std::string>{
                  "Brought into the default ranges: Ending (sell) weight (was 1550), Selling "
                  "price (was 235).",
                  "Today's ranges keep these values: do this."}));
    EXPECT_EQ(todayRangesAcceptLine("add --ranges today"),
              "Today's ranges accept this value: add --ranges today.");
}

} // namespace
} // namespace varelto
