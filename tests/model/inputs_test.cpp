/*
 * Checks the path between the text in an input box and the number the model keeps, in both
 * directions. An input's value is held as an integer position counted in that input's smallest
 * step; checkTyped turns typed text into a position or a reason for refusing it, and displayText
 * turns a position back into text. The readers readDecimal and readWhole are also tested alone,
 * against exact expected values. The decimal separator travels in a LocaleFormat argument. The
 * remaining tests cover the input table with its lookups, clamping, default case and messages. The
 * tests share constant data, so they can run in any order.
 */
#include "model/inputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

using namespace varelto;

namespace {

// Changes the decimal separator and leaves the other fields of a default-constructed LocaleFormat
// alone. The separator is a string because it can take several bytes, as U+066B does.
LocaleFormat withSeparator(std::string sep) {
    LocaleFormat fmt;
    fmt.decimalSeparator = std::move(sep);
    return fmt;
}

using Outcome = TypedCheck::Outcome;

struct TypedRow {
    // Becomes the last part of the generated test's name, so it must be unique in the table and
    // hold letters, digits or underscores.
    const char* name;
    InputId input;
    const char* text;
    const char* separator;
    Outcome outcome;
    // Counted in the input's own step: a charge of 5.25 is 525, a daily gain of 0.1 is 1, a weight
    // of 700 is 700. Refused rows put 0 here, which is not compared.
    std::int32_t position; // when accepted
};

// The range applies to the typed value before it is rounded to a position. A ration charge of
// 1000.001 would round to the top position 100000, and a daily gain of 0.09 to position 1, yet
// both are out of range. Rounding works on the double nearest to the text: 0.35 is stored slightly
// low, so its tenfold lies under 3.5 and gives 3, while 7.65 is stored slightly high and gives 77.
// 0.25 is stored exactly, so 2.5 is a true tie and goes to the even 2.
const TypedRow kTyped[] = {
    // Range ends, and what the messages do not say.
    {"RationTop", InputId::rationCharge, "1000", ".", Outcome::accepted, 100000},
    {"RationAboveTop", InputId::rationCharge, "1000.001", ".", Outcome::outOfRange, 0},
    {"RationZero", InputId::rationCharge, "0", ".", Outcome::accepted, 0},
    {"AdgTenth", InputId::dailyGain, "0.1", ".", Outcome::accepted, 1},
    {"AdgBelowTenth", InputId::dailyGain, "0.09", ".", Outcome::outOfRange, 0},
    {"AdgZero", InputId::dailyGain, "0", ".", Outcome::outOfRange, 0},
    {"AdgTop", InputId::dailyGain, "10", ".", Outcome::accepted, 100},
    {"AdgAboveTop", InputId::dailyGain, "10.01", ".", Outcome::outOfRange, 0},
    {"InterestTop", InputId::interestRate, "25", ".", Outcome::accepted, 2500},
    {"PriceTop", InputId::sellingPrice, "150", ".", Outcome::accepted, 15000},
    {"NegativeCharge", InputId::processingCharge, "-0.001", ".", Outcome::outOfRange, 0},
    {"NegativeZero", InputId::processingCharge, "-0", ".", Outcome::accepted, 0},
    // Weights: whole numbers only.
    {"WeightZero", InputId::beginWeight, "0", ".", Outcome::accepted, 0},
    {"WeightAboveTop", InputId::beginWeight, "1001", ".", Outcome::outOfRange, 0},
    {"WeightNegative", InputId::beginWeight, "-1", ".", Outcome::outOfRange, 0},
    {"WeightWithDecimals", InputId::beginWeight, "700.0", ".", Outcome::notANumber, 0},
    {"WeightLeadingBlanks", InputId::beginWeight, "  700", ".", Outcome::accepted, 700},
    {"WeightTrailingBlank", InputId::beginWeight, "700 ", ".", Outcome::notANumber, 0},
    {"WeightHex", InputId::endWeight, "$5DC", ".", Outcome::accepted, 1500},
    {"WeightHexNegative", InputId::endWeight, "$FFFFFFFF", ".", Outcome::outOfRange, 0},
    // Forms of a typed decimal.
    {"Blanks", InputId::processingCharge, " 5.25 ", ".", Outcome::accepted, 525},
    {"LoneSeparator", InputId::processingCharge, ".", ".", Outcome::accepted, 0},
    {"TrailingSeparator", InputId::processingCharge, "5.", ".", Outcome::accepted, 500},
    {"LeadingSeparator", InputId::processingCharge, ".5", ".", Outcome::accepted, 50},
    {"Exponent", InputId::processingCharge, "1e1", ".", Outcome::accepted, 1000},
    {"EmptyExponent", InputId::processingCharge, "1E", ".", Outcome::accepted, 100},
    {"LoneMinus", InputId::processingCharge, "-", ".", Outcome::notANumber, 0},
    {"CommaWherePeriod", InputId::processingCharge, "1,5", ".", Outcome::notANumber, 0},
    {"CommaSeparator", InputId::processingCharge, "5,25", ",", Outcome::accepted, 525},
    {"PeriodWhereComma", InputId::processingCharge, "5.25", ",", Outcome::notANumber, 0},
    {"LoneComma", InputId::processingCharge, ",", ",", Outcome::accepted, 0},
    {"Letters", InputId::processingCharge, "abc", ".", Outcome::notANumber, 0},
    {"TooLarge", InputId::processingCharge, "1e400", ".", Outcome::overflow, 0},
    {"TooLargeNegative", InputId::processingCharge, "-1e400", ".", Outcome::overflow, 0},
    {"TooSmall", InputId::processingCharge, "1e-400", ".", Outcome::accepted, 0},
    // The exact product rounded half to even; in double several of these would round the
    // other way (0.35 * 10 is 3.5 in double, 1.15 * 10 is 11.5).
    {"Adg035", InputId::dailyGain, "0.35", ".", Outcome::accepted, 3},
    {"Adg025", InputId::dailyGain, "0.25", ".", Outcome::accepted, 2},
    {"Adg075", InputId::dailyGain, "0.75", ".", Outcome::accepted, 8},
    {"Adg115", InputId::dailyGain, "1.15", ".", Outcome::accepted, 11},
    {"Adg765", InputId::dailyGain, "7.65", ".", Outcome::accepted, 77},
    {"Adg765Comma", InputId::dailyGain, "7,65", ",", Outcome::accepted, 77},
    {"Cents0125", InputId::processingCharge, "0.125", ".", Outcome::accepted, 12},
    {"Cents0135", InputId::processingCharge, "0.135", ".", Outcome::accepted, 14},
    {"Cents2675", InputId::processingCharge, "2.675", ".", Outcome::accepted, 267},
    {"Cents1005", InputId::processingCharge, "1.005", ".", Outcome::accepted, 100},
    {"Cents1005Comma", InputId::processingCharge, "1,005", ",", Outcome::accepted, 100},
};

// Has no state of its own; it carries one table row as the parameter, so each row runs and fails
// as a separate test.
class TypedTest : public testing::TestWithParam<TypedRow> {};

TEST_P(TypedTest, Check) {
    const TypedRow& row = GetParam();
    const TypedCheck c = checkTyped(inputDef(row.input), row.text, withSeparator(row.separator));
    EXPECT_EQ(c.outcome, row.outcome);
    if (row.outcome == Outcome::accepted) {
        EXPECT_EQ(c.position, row.position);
    }
}

// The lambda replaces gtest's running index with the row's name, so a failure reads
// Inputs/TypedTest.Check/AdgTenth and rows can be filtered by name.
INSTANTIATE_TEST_SUITE_P(Inputs, TypedTest, testing::ValuesIn(kTyped),
                         [](const testing::TestParamInfo<TypedRow>& row) {
                             return std::string(row.param.name);
                         });

// The kind of input picks the wording: a weight is read as a whole number, so 7.5 gets the integer
// message, while a charge gets the floating point one. Overflow has a fixed text that does not
// quote what was typed.
TEST(Inputs, ConversionErrorsQuoteTheText) {
    const LocaleFormat us = usEnglish();
    EXPECT_EQ(checkTyped(inputDef(InputId::processingCharge), "5,25", us).error,
              "'5,25' is not a valid floating point value");
    EXPECT_EQ(checkTyped(inputDef(InputId::endWeight), "7.5", us).error,
              "'7.5' is not a valid integer value");
    EXPECT_EQ(checkTyped(inputDef(InputId::veterinary), "1e400", us).error,
              "Floating point overflow");
    // 11 converts without trouble and merely lies above the top of 10, so the conversion error
    // stays empty; the range texts come from rejectionLines.
    EXPECT_EQ(checkTyped(inputDef(InputId::veterinary), "11", us).error, "");
}

struct DecimalRow {
    const char* text;
    const char* separator;
    ReadStatus status;
    double value;
};

// Spaces around the number are skipped, but a tab or a space after the sign is refused. A lone
// separator counts as zero and an exponent without digits as no exponent. What decides overflow is
// the final value, not the exponent: 0.00000000000000000001e328 is 1e-20 times 1e328, which is
// 1e308 and fits. Too small a value is no failure and reads as zero. 9007199254740993 is 2^53 + 1,
// halfway between two doubles, so it goes to the even one below; any nonzero digit further on
// sends it up.
TEST(Inputs, ReadDecimal) {
    const DecimalRow rows[] = {
        {"", ".", ReadStatus::notANumber, 0},
        {"   ", ".", ReadStatus::notANumber, 0},
        {"+", ".", ReadStatus::notANumber, 0},
        {"- 5", ".", ReadStatus::notANumber, 0},
        {"1..5", ".", ReadStatus::notANumber, 0},
        {"1.5.", ".", ReadStatus::notANumber, 0},
        {"1e5.5", ".", ReadStatus::notANumber, 0},
        {"1,000.5", ".", ReadStatus::notANumber, 0},
        {"E5", ".", ReadStatus::notANumber, 0},
        {"0x10", ".", ReadStatus::notANumber, 0},
        {"inf", ".", ReadStatus::notANumber, 0},
        {"nan", ".", ReadStatus::notANumber, 0},
        {"5\t", ".", ReadStatus::notANumber, 0},
        {"+.", ".", ReadStatus::ok, 0},
        {"1E+", ".", ReadStatus::ok, 1},
        {"  -2.5e-1  ", ".", ReadStatus::ok, -0.25},
        {"007.50", ".", ReadStatus::ok, 7.5},
        // No separator set: digits only.
        {"5", "", ReadStatus::ok, 5},
        {"5.5", "", ReadStatus::notANumber, 0},
        // A separator of several bytes, and a text that ends inside it.
        {"2\u066b5", "\u066b", ReadStatus::ok, 2.5},
        {"2\xd9", "\u066b", ReadStatus::notANumber, 0},
        // Correct rounding of long digit strings: the halfway case goes to even, anything
        // above it up.
        {"9007199254740993", ".", ReadStatus::ok, 9007199254740992.0},
        {"9007199254740993.000000000000000000001", ".", ReadStatus::ok, 9007199254740994.0},
        {"0.1000000000000000055511151231257827021181583404541015625", ".", ReadStatus::ok, 0.1},
        {"1.7976931348623157e308", ".", ReadStatus::ok, 1.7976931348623157e308},
        {"1.8e308", ".", ReadStatus::overflow, 0},
        {"0.00000000000000000001e328", ".", ReadStatus::ok, 1e308},
        {"4.9e-324", ".", ReadStatus::ok, 4.9e-324},
        // Exponents far beyond any int.
        {"1e99999999999999999999999", ".", ReadStatus::overflow, 0},
        {"0e99999999999999999999999", ".", ReadStatus::ok, 0},
        {"1e-99999999999999999999999", ".", ReadStatus::ok, 0},
        {"100000000000000000000e-99999999999999999999999", ".", ReadStatus::ok, 0},
    };
    for (const DecimalRow& row : rows) {
        // The rows share one test, so the trace is what tells which text failed.
        SCOPED_TRACE(row.text);
        const DecimalRead r = readDecimal(row.text, row.separator);
        EXPECT_EQ(r.status, row.status);
        if (row.status == ReadStatus::ok) {
            // Compares for equality without a tolerance, since an error in the last bit is just
            // what the long digit strings are there to catch.
            EXPECT_EQ(r.value, row.value);
        }
    }
    // Equality treats -0 and 0 as the same, so the sign needs a check of its own. The minus
    // survives both when the value underflows and when there are no digits at all.
    EXPECT_TRUE(std::signbit(readDecimal("-1e-400", ".").value));
    EXPECT_TRUE(std::signbit(readDecimal("-.", ".").value));
}

// Random decimal texts read like the C library's correctly rounding reader.
TEST(Inputs, ReadDecimalRoundsCorrectly) {
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937_64 rng(11);
    // A count of 0 gives an empty string, which is how texts without digits before or after the
    // separator arise.
    const auto digits = [&](std::size_t count) {
        std::string d;
        for (std::size_t i = 0; i < count; ++i)
            d += static_cast<char>('0' + rng() % 10);
        return d;
    };
    for (int n = 0; n < 200000; ++n) {
        std::string text = rng() % 2 ? "-" : "";
        text += digits(rng() % 12);
        text += '.';
        text += digits(rng() % 14);
        // Without a digit on either side, strtod finds no number and returns +0, while readDecimal
        // takes "-." as -0, so the two would disagree on the sign. The added 0 gives both a digit
        // to read. It also turns "5." into "5.0", which has the same value.
        if (text.back() == '.' && text.size() <= 2) text += '0';
        if (rng() % 2) {
            text += 'e';
            // The exponent runs from -30 to 30. With at most 11 digits before the point and 13
            // after it, a nonzero value stays between 1e-43 and 1e41, far from overflow and
            // underflow, so the status must be ok.
            text += std::to_string(static_cast<int>(rng() % 61) - 30);
        }
        const double want = std::strtod(text.c_str(), nullptr); // the test runs in the C locale
        const DecimalRead got = readDecimal(text, ".");
        ASSERT_EQ(got.status, ReadStatus::ok) << text;
        ASSERT_EQ(got.value, want) << text;
        ASSERT_EQ(std::signbit(got.value), std::signbit(want)) << text;
        // Reuses the text with a comma and expects the same value. This has to follow the strtod
        // call, which would stop at the comma.
        std::replace(text.begin(), text.end(), '.', ',');
        ASSERT_EQ(readDecimal(text, ",").value, want) << text;
    }
}

// Spaces are allowed before the number but not after it. Hexadecimal starts with $, x or 0x in
// either case, takes no sign, and fills the 32 bits directly, so $FFFFFFFF is -1 while decimal
// 2147483648 is refused. Leading zeros count as hexadecimal digits: $00000000A has nine and is
// refused although its value would be 10.
TEST(Inputs, ReadWhole) {
    struct Row {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    const Row rows[] = {
        {"700", true, 700},
        {"  +700", true, 700},
        {"-0012", true, -12},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999999", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"7e2", false, 0},
        {"- 7", false, 0},
        {"$FF", true, 255},
        {" x10", true, 16},
        {"X10", true, 16},
        {"0x1f", true, 31},
        {"0XfF", true, 255},
        {"$7FFFFFFF", true, 2147483647},
        {"$FFFFFFFF", true, -1},
        {"$00000000A", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {"-$5", false, 0},
        {"$-5", false, 0},
        {"$5 ", false, 0},
        {"$G", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const WholeRead r = readWhole(row.text);
        // Compares success alone, so a row that fails does not pin down which failing status
        // readWhole reports.
        EXPECT_EQ(r.status == ReadStatus::ok, row.ok);
        if (row.ok) {
            EXPECT_EQ(r.value, row.value);
        }
    }
}

// Every position's display text reads back as that position, whatever the separator.
TEST(Inputs, EveryPositionRoundTrips) {
    // The last separator takes two bytes in UTF-8, so writing and reading must both treat the
    // separator as a string and not as one character.
    for (const char* sep : {".", ",", "\u066b"}) {
        const LocaleFormat fmt = withSeparator(sep);
        for (const InputDef& s : inputTable()) {
            for (std::int32_t p = s.minPos; p <= s.maxPos; ++p) {
                const std::string text = displayText(s, p, fmt);
                const TypedCheck c = checkTyped(s, text, fmt);
                // Stops at the first mismatch. The ration charge alone has 100001 positions, and
                // one broken input could otherwise flood the log.
                ASSERT_EQ(c.outcome, Outcome::accepted) << s.id << " '" << text << "' " << sep;
                ASSERT_EQ(c.position, p) << s.id << " '" << text << "' " << sep;
            }
        }
    }
}

// The number of decimals follows from the input: two for charges, one for feed conversion, none
// for weights. Trailing zeros are dropped, and the separator with them when nothing follows it, so
// 525 gives 5.25, 76 gives 7.6 and 500 gives 5.
TEST(Inputs, DisplayText) {
    const LocaleFormat us = usEnglish();
    const LocaleFormat comma = withSeparator(",");
    EXPECT_EQ(displayText(inputDef(InputId::processingCharge), 525, us), "5.25");
    EXPECT_EQ(displayText(inputDef(InputId::processingCharge), 525, comma), "5,25");
    EXPECT_EQ(displayText(inputDef(InputId::processingCharge), 500, us), "5");
    EXPECT_EQ(displayText(inputDef(InputId::processingCharge), 7, us), "0.07");
    EXPECT_EQ(displayText(inputDef(InputId::processingCharge), 0, us), "0");
    // displayText does not need a position within the range. The sign goes before the padding
    // zeros: -7 hundredths is -0.07.
    EXPECT_EQ(displayText(inputDef(InputId::processingCharge), -7, us), "-0.07");
    EXPECT_EQ(displayText(inputDef(InputId::rationCharge), 100000, us), "1000");
    EXPECT_EQ(displayText(inputDef(InputId::feedConversion), 76, us), "7.6");
    EXPECT_EQ(displayText(inputDef(InputId::endWeight), 1120, us), "1120");
    // The lowest 32-bit integer has no positive counterpart, so it cannot be printed by negating
    // it in the same type. It is written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(displayText(inputDef(InputId::endWeight), -2147483647 - 1, us), "-2147483648");
}

// An emptied box gets a valid number instead of staying blank. For daily gain that is the lowest
// accepted value, 0.1; the weights get 1 although 0 is accepted too.
TEST(Inputs, EmptiedBoxTexts) {
    const LocaleFormat comma = withSeparator(",");
    EXPECT_EQ(emptyText(inputDef(InputId::dailyGain), comma), "0,1");
    EXPECT_EQ(emptyText(inputDef(InputId::beginWeight), comma), "1");
    EXPECT_EQ(emptyText(inputDef(InputId::endWeight), comma), "1");
    EXPECT_EQ(emptyText(inputDef(InputId::rationCharge), comma), "0");
    // Whatever an emptied box receives is accepted.
    for (const InputDef& s : inputTable())
        EXPECT_EQ(checkTyped(s, emptyText(s, comma), comma).outcome, Outcome::accepted) << s.id;
}

TEST(Inputs, DefaultCaseValues) {
    const NamedCase c = defaultCase();
    EXPECT_EQ(c.name, "Default Screen");
    // Both arrays follow the order of InputId and the input table, so entry i belongs to row i.
    // Reordering or adding an input means changing both.
    const std::int32_t positions[kInputCount] = {12000, 0,    700,  1120, 30,  76,  10, 5,  525,
                                                 1200,  8200, 7500, 0,    500, 675, 0,  200};
    const char* texts[kInputCount] = {"120", "0",  "700", "1120", "3", "7.6",  "1", "0.5", "5.25",
                                      "12",  "82", "75",  "0",    "5", "6.75", "0", "2"};
    for (int i = 0; i < kInputCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const InputDef& s = inputTable()[k];
        EXPECT_EQ(c.inputs.positions[k], positions[i]) << s.id;
        EXPECT_EQ(displayText(s, c.inputs.positions[k], usEnglish()), texts[i]) << s.id;
    }
    const BudgetInputs& in = c.inputs;
    // Percentages and prices enter the calculation as a hundredth of the shown value: the interest
    // position 1200 is shown as 12 and calculated with as 0.12. A weight goes in unchanged. The
    // results must equal the literals exactly.
    EXPECT_EQ(calcValue(inputDef(InputId::shrink), in[InputId::shrink]), 0.01);
    EXPECT_EQ(calcValue(inputDef(InputId::deathLoss), in[InputId::deathLoss]), 0.005);
    EXPECT_EQ(calcValue(inputDef(InputId::interestRate), in[InputId::interestRate]), 0.12);
    EXPECT_EQ(calcValue(inputDef(InputId::purchasePrice), in[InputId::purchasePrice]), 0.82);
    EXPECT_EQ(calcValue(inputDef(InputId::sellingPrice), in[InputId::sellingPrice]), 0.75);
    EXPECT_EQ(calcValue(inputDef(InputId::endWeight), in[InputId::endWeight]), 1120.0);
    EXPECT_EQ(shownValue(inputDef(InputId::interestRate), in[InputId::interestRate]), 12.0);
}

TEST(Inputs, TableLookupsAndMessages) {
    // The lowest daily gain is position 1, not 0, so clamping works at both ends.
    EXPECT_EQ(clampPosition(inputDef(InputId::dailyGain), 0), 1);
    EXPECT_EQ(clampPosition(inputDef(InputId::dailyGain), 101), 100);
    EXPECT_EQ(clampPosition(inputDef(InputId::dailyGain), 50), 50);
    EXPECT_EQ(clampPosition(inputDef(InputId::endWeight), 2000), 1500);
    for (int i = 0; i < kInputCount; ++i) {
        const InputDef& s = inputTable()[static_cast<std::size_t>(i)];
        // Compares addresses: both lookups must return the table's own row, not an equal copy. The
        // second also holds InputId to the table order, since its value serves as the index.
        EXPECT_EQ(findInput(s.id), &s);
        EXPECT_EQ(&inputDef(static_cast<InputId>(i)), &s);
        // Accepted ranges end at the shown values of the spinner's ends.
        EXPECT_EQ(s.highest, shownValue(s, s.maxPos)) << s.id;
    }
    // An unknown id gives a null pointer, so callers have to test the result.
    EXPECT_EQ(findInput("adg"), nullptr);
    const auto lines = rejectionLines(inputDef(InputId::purchasePrice));
    EXPECT_EQ(lines[0], "Retry");
    EXPECT_EQ(lines[1], "");
    // The two spaces before "is" belong to the expected text.
    EXPECT_EQ(lines[2], "Purchase price  is invalid");
    EXPECT_EQ(lines[3], "use a number between $0.00 and 150.00");
}

} // namespace
