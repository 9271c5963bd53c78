// The what-if tabs' fields as typed, read once for the window and the page.

#include "analysis/pen.h"
#include "screen/whatif_risk.h"
#include "screen/whatif_targets.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace varelto {
namespace {

// Changes only the two separators, so "1.000" is a thousand and "10,5" has a decimal part; all
// other settings stay those of usEnglish().
LocaleFormat german() {
    LocaleFormat fmt = usEnglish();
    fmt.decimalSeparator = ",";
    fmt.thousandSeparator = ".";
    return fmt;
}

// The name becomes part of the test's name, so it must be unique in its table and made of letters,
// digits or underscores. The format defaults to US English, and only the German rows spell it out.
struct HeadRow {
    const char* name;
    const char* typed;
    // No value means that the text must be refused, not read as 0 or moved to the nearest limit.
    std::optional<std::int32_t> want;
    LocaleFormat fmt = usEnglish();
};

class HeadCount : public testing::TestWithParam<HeadRow> {};

TEST_P(HeadCount, ReadsWholeNumbersInRange) {
    EXPECT_EQ(readHeadCount(GetParam().typed, GetParam().fmt), GetParam().want) << GetParam().typed;
}

// Grouping is optional, but once a separator is used the groups must be right: "1,000" and "1000"
// both read, while "1,00" and "1000,000" do not. The twenty-digit row is too large even for a
// 64-bit integer and must be refused, not wrapped into range. "10.0" is refused although its value
// is whole, and the German "10,5" because the comma is its decimal sign.
INSTANTIATE_TEST_SUITE_P(
    Table, HeadCount,
    testing::Values(
        HeadRow{"Plain", "100", 100}, HeadRow{"Grouped", "1,000", 1000},
        HeadRow{"UngroupedThousands", "1000", 1000}, HeadRow{"BlanksAround", "  12 ", 12},
        HeadRow{"One", "1", 1}, HeadRow{"Largest", "100,000", kMaxHead},
        HeadRow{"AboveLargest", "100,001", std::nullopt},
        HeadRow{"ManyDigits", "99999999999999999999", std::nullopt},
        HeadRow{"Zero", "0", std::nullopt}, HeadRow{"Empty", "", std::nullopt},
        HeadRow{"Blank", "   ", std::nullopt}, HeadRow{"ShortGroup", "1,00", std::nullopt},
        HeadRow{"LongFirstGroup", "1000,000", std::nullopt},
        HeadRow{"LeadingSeparator", ",100", std::nullopt},
        HeadRow{"TrailingSeparator", "100,", std::nullopt}, HeadRow{"Negative", "-5", std::nullopt},
        HeadRow{"Decimal", "10.0", std::nullopt}, HeadRow{"Letters", "12a", std::nullopt},
        HeadRow{"GermanGroup", "1.000", 1000, german()},
        HeadRow{"GermanDecimal", "10,5", std::nullopt, german()}),
    [](const auto& row) { return std::string(row.param.name); });

// The typed texts come in the order mode, amount, head count, equity share, and the wanted target
// lists its values in that same order.
struct TargetRow {
    const char* name;
    TargetTexts typed;
    std::vector<std::string> problems;
    Target want{}; // when no problems
};

class TargetFields : public testing::TestWithParam<TargetRow> {};

TEST_P(TargetFields, ReadIntoATargetOrSayWhatIsWrong) {
    const TargetRow& row = GetParam();
    const TargetRequest request = readTargetRequest(row.typed, usEnglish());
    EXPECT_EQ(request.problems, row.problems);
    // A row with problems leaves want at its defaults, so comparing the target would test nothing
    // meaningful.
    if (!row.problems.empty()) return;
    EXPECT_EQ(request.target.mode, row.want.mode);
    EXPECT_EQ(request.target.amount, row.want.amount);
    EXPECT_EQ(request.target.head, row.want.head);
    EXPECT_EQ(request.target.equityPercent, row.want.equityPercent);
}

// Built from headRangeText(), so the rows follow the limits if they change. It has no full stop;
// each row adds one.
const std::string kHeadRange = "The head count must be a whole number from " + headRangeText();

// An empty amount reads as 0 and an empty equity share as 100. The share is only read for modes
// that use it, so "x" passes under per-day but "half" fails under annual-roe. Problems come in a
// fixed order, head count first, then target, then equity, although the amount is typed before the
// head count. Texts are quoted without their outer blanks: " 1,00 " is reported as '1,00'.
INSTANTIATE_TEST_SUITE_P(
    Table, TargetFields,
    testing::Values(
        TargetRow{"DefaultsForEmptyFields",
                  {"per-head", "", "100", ""},
                  {},
                  {TargetMode::perHead, 0, 100, 100}},
        TargetRow{"MoneyTarget",
                  {"pen", " $2,000.50 ", "1,000", ""},
                  {},
                  {TargetMode::pen, 2000.5, 1000, 100}},
        TargetRow{"EquityRead", {"roe", "5", "100", "50"}, {}, {TargetMode::roe, 5, 100, 50}},
        TargetRow{"EquityIgnoredWhenUnused",
                  {"per-day", "1", "100", "x"},
                  {},
                  {TargetMode::perDay, 1, 100, 100}},
        TargetRow{"UnknownModeReadsPerHead",
                  {"weekly", "", "100", ""},
                  {},
                  {TargetMode::perHead, 0, 100, 100}},
        TargetRow{"BadEquity",
                  {"annual-roe", "5", "100", "half"},
                  {"'half' is not a number: type the equity share as in 12.5"}},
        TargetRow{"BadAmount",
                  {"per-head", "12,5", "100", ""},
                  {"'12,5' is not a number: type the target as in 12.5"}},
        TargetRow{"HeadOutOfRange", {"per-head", "", "0", ""}, {"'0': " + kHeadRange + "."}},
        TargetRow{"EveryProblemOnItsLine",
                  {"roe", "x", " 1,00 ", "y"},
                  {"'1,00': " + kHeadRange + ".", "'x' is not a number: type the target as in 12.5",
                   "'y' is not a number: type the equity share as in 12.5"}}),
    [](const auto& row) { return std::string(row.param.name); });

// The example number in the message must itself be readable in the user's locale, so it is 12,5
// here and 12.5 in the table above.
TEST(TargetFields, ExampleNumberInTheLocalesDecimalSeparator) {
    EXPECT_EQ(readTargetRequest({"per-head", "x", "100", ""}, german()).problems,
              std::vector<std::string>{"'x' is not a number: type the target as in 12,5"});
}

// Goes through each choice's name and back to its mode, so a name that the lookup does not know
// fails here. The percent sign in a label stands in for "return on equity", which ties the wording
// of the labels to usesEquity().
TEST(TargetModes, EveryKindHasALabelAndOnlyTheReturnsOnEquityTakeTheShare) {
    for (const TargetModeChoice& choice : kTargetModeChoices) {
        EXPECT_EQ(findTargetMode(targetModeName(choice.mode)), choice.mode);
        EXPECT_EQ(usesEquity(choice.mode), choice.label.find('%') != std::string_view::npos)
            << choice.label;
    }
}

// Lists only the fields that are filled in; the others stay empty strings, which is how an
// untouched field reaches the reader.
struct RiskRow {
    const char* name;
    std::vector<std::pair<RiskField, std::string>> typed;
    std::vector<std::string> problems;
};

class RiskFields : public testing::TestWithParam<RiskRow> {};

TEST_P(RiskFields, SayWhatIsWrong) {
    RiskTexts texts;
    for (const auto& [field, text] : GetParam().typed)
        texts[static_cast<std::size_t>(field)] = text;
    const RiskRequest request = readRiskRequest(texts, usEnglish());
    EXPECT_EQ(request.problems, GetParam().problems);
    // Inputs must be present exactly when there are no problems, so a caller can test either one.
    EXPECT_EQ(request.inputs.has_value(), GetParam().problems.empty());
}

// A strike may stand alone, but a premium needs its strike or coverage price. A premium of one
// blank counts as not given, so the LRP row reports nothing about the put. A strike that does not
// read still counts as given: "abc" with a premium yields one problem, not a second one asking for
// a strike.
INSTANTIATE_TEST_SUITE_P(
    Table, RiskFields,
    testing::Values(
        RiskRow{"AllEmpty", {}, {}},
        RiskRow{"PutBoth", {{RiskField::putStrike, "74"}, {RiskField::putPremium, "2"}}, {}},
        RiskRow{"PutStrikeAloneTakesTheFairPremium", {{RiskField::putStrike, "74"}}, {}},
        RiskRow{"PutPremiumAlone",
                {{RiskField::putPremium, "2"}},
                {"Give the put a strike to go with its premium"}},
        RiskRow{"LrpPremiumAlone",
                {{RiskField::lrpPremium, "1.5"}, {RiskField::putPremium, " "}},
                {"Give the LRP a coverage price to go with its premium"}},
        RiskRow{"NotANumber",
                {{RiskField::basis, " 2x "}},
                {"'2x' is not a number: type it as in 12.5"}},
        RiskRow{"BadPriceStillCountsAsGiven",
                {{RiskField::putStrike, "abc"}, {RiskField::putPremium, "2"}},
                {"'abc' is not a number: type it as in 12.5"}},
        RiskRow{"VolatilityRefused",
                {{RiskField::volatility, "0"}},
                {"The volatility must be above 0 and at most 200 percent"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RiskFields, ReadValuesAndDefaults) {
    RiskTexts texts;
    texts[static_cast<std::size_t>(RiskField::volatility)] = "20";
    texts[static_cast<std::size_t>(RiskField::lrpCoverage)] = "70";
    texts[static_cast<std::size_t>(RiskField::lrpPremium)] = "1,5";
    texts[static_cast<std::size_t>(RiskField::target)] = "-10";
    LocaleFormat fmt = german();
    const RiskRequest request = readRiskRequest(texts, fmt);
    // This must be an ASSERT because the lines below dereference inputs. The message checks for an
    // empty list before it takes the first problem.
    ASSERT_TRUE(request.inputs) << (request.problems.empty() ? "" : request.problems[0]);
    EXPECT_EQ(request.inputs->volatilityPercent, 20.0);
    EXPECT_FALSE(request.inputs->futures);
    EXPECT_FALSE(request.inputs->put);
    ASSERT_TRUE(request.inputs->lrp);
    EXPECT_EQ(request.inputs->lrp->price, 70.0);
    EXPECT_EQ(request.inputs->lrp->premium, 1.5);
    EXPECT_EQ(request.inputs->target, -10.0);
    // A premium was typed, so no fair one is asked for; the head count is absent because none was
    // passed.
    EXPECT_FALSE(request.fairLrp);
    EXPECT_FALSE(request.inputs->head);
    // The Targets tab's head count, when it reads; a strike alone asks for the fair premium.
    texts[static_cast<std::size_t>(RiskField::lrpPremium)] = "";
    // Same texts with the premium cleared, now with a head count in German grouping, so "1.000" is
    // 1000. fairPut stays false because the put has no strike either.
    const RiskRequest pen = readRiskRequest(texts, fmt, "1.000");
    ASSERT_TRUE(pen.inputs);
    EXPECT_EQ(pen.inputs->head, 1000);
    EXPECT_TRUE(pen.fairLrp);
    EXPECT_FALSE(pen.fairPut);
    // A head count that does not read is left out without a problem, and the inputs are still
    // returned; on the Targets tab the same "0" is reported.
    EXPECT_FALSE(readRiskRequest(texts, fmt, "0").inputs->head);
    // An empty field reads, since it may be left blank; this checks one text by itself, without
    // the rules that link a premium to its strike.
    EXPECT_TRUE(riskTextReads("", fmt));
    EXPECT_TRUE(riskTextReads("1,5", fmt));
    EXPECT_FALSE(riskTextReads("1.5x", fmt));
}

} // namespace
} // namespace varelto
