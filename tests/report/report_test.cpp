/*
 * Checks that the report builder turns a set of ready-made texts into the exact list of printed
 * lines. One helper gathers the texts for the default case from the real formatting and budget
 * functions, and another holds the lines they must give. The tests compare the two, then derive
 * the empty form of the report from the same list, and last swap in odd texts to show that they
 * pass through unchanged. Since the builder receives only texts, it is not expected to parse, trim
 * or recompute anything.
 */
#include "report/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varelto {
namespace {

// The texts the window shows for the default case on 5 March 2024 in US English settings.
ReportTexts defaultCaseTexts() {
    const LocaleFormat fmt = usEnglish();
    const NamedCase start = defaultCase();
    ReportTexts texts;
    texts.caseLabel = start.name;
    texts.dateLabel = formatDate({2024, 3, 5}, fmt);
    // Inputs are kept as whole-number positions, so each needs its own row of the input table to
    // become the text of its box.
    for (int i = 0; i < kInputCount; ++i)
        texts.inputs[static_cast<std::size_t>(i)] =
            displayText(inputTable()[static_cast<std::size_t>(i)],
                        start.inputs.positions[static_cast<std::size_t>(i)], fmt);
    texts.results = computeBudget(start.inputs, fmt).texts;
    return texts;
}

// The fifty-one lines of the default case, every blank exact.
const std::vector<std::string>& defaultCaseReport() {
    // Spacing is part of the expectation: separator lines are one space, not empty strings, and
    // one heading ends in a space. The amounts also agree with each other, which helps when one
    // has to change: 840.00 - 574.00 - 4.20 = 261.80, and 261.80 - 245.57 = 16.23.
    static const std::vector<std::string> lines = {
        "VARELTO - DATA AND RESULTS",
        "Default Screen",
        "5 Mar 2024",
        " ",
        "FEEDLOT PERFORMANCE AND COSTS",
        "Feedlot ration charge, $ per ton, = 120",
        "Daily yardage charge, $ per head per day, = 0",
        "Beginning (purchase) weight, lbs., = 700",
        "Ending (sell) weight, lbs., = 1120",
        "Expected daily weight gain, lbs., = 3",
        "Expected conversion, lb. feed per  lb. gain, = 7.6",
        "Shrink (wt. loss hauling to feedlot), % , = 1",
        "Death loss, % , = 0.5",
        "Processing charge, $ per head, = 5.25",
        " ",
        "PURCHASING, SELLING, AND INTEREST",
        "Interest rate, %, = 12",
        "Purchase price, $ per CWT , = 82",
        "Selling price, $ per CWT , = 75",
        " ",
        "ASSOCIATED COSTS",
        "Preg check and abortion, $ per head, = 0",
        "Vet, drugs and supplies, $ per head, = 5",
        "Hauling cost to lot, $ per head, = 6.75",
        "Hauling to slaughter, $ per head , = 0",
        "Miscellaneous charges, $ per head, = 2",
        " ",
        "COST AND RETURN PROJECTIONS",
        "Calculated number of days on feed, = 142",
        " ",
        "VARIABLE COSTS ($ per head)",
        "Feedlot ration charge = $194.71",
        "Feedlot ration charge, ($ per day) , = $1.37",
        "Yardage charge = $0.00",
        "Interest charge = $31.86",
        "Total Variable Costs = $245.57",
        " ",
        "COST OF GAIN ($ per CWT) ",
        "Feed costs = $46.36",
        "Total costs = $59.47",
        " ",
        "RETURNS ($ per head)",
        "Value at sale = $840.00",
        "Purchase cost = $574.00",
        "Death loss = $4.20",
        "Gross returns = $261.80",
        "Gross returns minus variable costs, = $16.23",
        " ",
        "BREAK-EVEN PRICES ($ per CWT)",
        "Selling price = $73.55",
        "Purchasing price = $84.32",
    };
    return lines;
}

TEST(BuildReport, DefaultCaseGivesTheFiftyOneLines) {
    EXPECT_EQ(buildReport(defaultCaseTexts()), defaultCaseReport());
}

TEST(BuildReport, EmptyTextsLeaveTheFixedPartsAndBlanksExact) {
    // The default case's lines with the case, the date and each value cut away.
    std::vector<std::string> expected = defaultCaseReport();
    // These two lines are nothing but a value, with no "= " for the loop to find, so they are
    // emptied by hand.
    expected[1] = expected[2] = "";
    int valueLines = 0;
    for (std::string& line : expected) {
        // Searching from the end finds the separator before the value, and keeping two characters
        // from there leaves "Feed costs = $46.36" as "Feed costs = ". Headings and blank lines
        // have no separator and stay whole.
        const std::size_t value = line.rfind("= ");
        if (value == std::string::npos) continue;
        line.resize(value + 2);
        ++valueLines;
    }
    // Proves that the loop cut one line for each input and each output; otherwise a label without
    // "= " would leave its value in the expected list.
    ASSERT_EQ(valueLines, kInputCount + kOutputCount);
    EXPECT_EQ(buildReport(ReportTexts{}), expected);
}

TEST(BuildReport, TextsArePrintedAsTheyStand) {
    // A rejected typed text stays in its box and is printed unchanged; an uncomputed cost of
    // gain shows nothing.
    ReportTexts texts = defaultCaseTexts();
    texts.inputs[static_cast<std::size_t>(InputId::dailyGain)] = "  abc ";
    texts.results[static_cast<std::size_t>(OutputId::totalCostOfGain)] = "";
    texts.caseLabel = "Steers, 30 characters long   !";
    const std::vector<std::string> lines = buildReport(texts);
    EXPECT_EQ(lines[1], "Steers, 30 characters long   !");
    // Of the three spaces after the equals sign, one belongs to the label and two to the typed
    // text.
    EXPECT_EQ(lines[9], "Expected daily weight gain, lbs., =   abc ");
    EXPECT_EQ(lines[39], "Total costs = ");
    EXPECT_EQ(lines[38], "Feed costs = $46.36");
}

} // namespace
} // namespace varelto
