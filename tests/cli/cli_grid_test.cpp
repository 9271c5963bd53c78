// grid: cells against the budget formulas written out again here, the refused and failing
// cells, and the break-even marks.

#include "cli_test_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace varelto {
namespace {

testing::Outcome grid(std::vector<std::string> args) {
    // The arguments are taken by value, so the command name goes into a copy and the caller's list
    // stays as it was.
    args.insert(args.begin(), "grid");
    return testing::callCli(args);
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    // An empty part between two separators is kept, but one after a final separator is not: "a,,b"
    // gives three parts and "a," gives one. A closing newline therefore adds no empty row.
    while (std::getline(in, part, sep))
        parts.push_back(part);
    return parts;
}

std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    for (std::string line : split(text, '\n')) {
        // Without this the last cell of a row would keep its "\r" and fail the exact comparisons.
        // Quoted fields are not handled, so this suits only tables whose cells hold no comma.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        rows.push_back(split(line, ','));
    }
    return rows;
}

// Net return per head of the default case with another selling price ($/CWT) and ration
// charge ($/ton), step by step in plain doubles.
double defaultCaseNetReturn(double sellPerCwt, double rationPerTon) {
    const double beginWt = 700, endWt = 1120, adg = 3, feedCon = 7.6, shrink = 0.01;
    const double death = 0.005, interest = 0.12, purchPrice = 0.82;
    const double perHead = 5.25 + 5 + 6.75 + 2; // processing, vet, hauling, miscellaneous
    // Gain is counted from the shrunk weight: 700 less 1% is 693, so 427 pounds at 3 a day take
    // 142.33 days.
    const double days = (endWt - (beginWt - beginWt * shrink)) / adg;
    // The charge is per ton of 2000 pounds. At $120 the feed is 3 x 7.6 x 142.33 = 3245.2 pounds
    // at $0.06, or $194.71.
    const double ration = adg * feedCon * days * (rationPerTon / 2000);
    // Interest runs on the whole purchase but only half of the other costs. At a $120 ration that
    // is (106.86 + 574) x 0.12 / 365 x 142.33 = $31.86.
    const double interestCharge =
        ((ration + perHead) / 2 + purchPrice * beginWt) * (interest / 365) * days;
    const double variableCosts = ration + perHead + interestCharge;
    const double sale = sellPerCwt / 100 * endWt;
    // For $75 and $120: 840 - 574 - 4.20 - 245.57 = 16.23.
    return sale - purchPrice * beginWt - sale * death - variableCosts;
}

TEST(CliGrid, EveryCellMatchesTheFormulas) {
    const testing::Outcome result = grid(
        {"--rows", "SellPrice=60:90:5", "--cols", "rationCharge=100:160:10", "--format", "csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto rows = csvRows(result.out);
    // Both ends of a range are included: 60 to 90 by 5 makes seven rows, and the header makes
    // eight.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"SellPrice\\rationCharge", "100", "110", "120",
                                                 "130", "140", "150", "160"}));
    for (std::size_t r = 1; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), 8u);
        const double sell = 60 + 5.0 * static_cast<double>(r - 1);
        EXPECT_EQ(rows[r][0], std::to_string(static_cast<int>(sell)));
        for (std::size_t c = 1; c < rows[r].size(); ++c) {
            const double ration = 100 + 10.0 * static_cast<double>(c - 1);
            // Cells are rounded to the cent, so they may be off by half a cent; the 1e-9 allows
            // for binary rounding at that edge.
            EXPECT_NEAR(std::stod(rows[r][c]), defaultCaseNetReturn(sell, ration), 0.005 + 1e-9)
                << sell << " x " << ration;
        }
    }
    // Row 4 is 60 + 3 x 5 = 75 and column 3 is 100 + 2 x 10 = 120.
    EXPECT_EQ(rows[4][3], "16.23"); // the default case itself
}

TEST(CliGrid, RefusedAndFailingCells) {
    // 160 $/CWT is beyond the selling price's range; a sale weight of 0 divides by zero.
    const testing::Outcome refused =
        grid({"--rows", "SellPrice=140:160:10", "--cols", "EndWt=0:1000:1000", "--format", "csv"});
    // A cell that fails shows a word in its place, and the command as a whole still succeeds.
    ASSERT_EQ(refused.status, 0) << refused.err;
    const auto rows = csvRows(refused.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][1], "div/0");
    // This cell has both faults, a price of 160 and a weight of 0; the range is what must be
    // reported.
    EXPECT_EQ(rows[3][1], "range");
    EXPECT_EQ(rows[3][2], "range");

    // Nothing to pay and nothing bought or sold: 0 / 0.
    const testing::Outcome zero =
        grid({"--rows", "BeginWt=0:10:10", "--cols", "EndWt=0:0:1", "--pos", "rationCharge=0",
              "--pos", "ProcCharge=0", "--pos", "Vet=0", "--pos", "Haul=0", "--pos", "Misc=0",
              "--format", "csv"});
    ASSERT_EQ(zero.status, 0) << zero.err;
    const auto zeroRows = csvRows(zero.out);
    EXPECT_EQ(zeroRows[1][1], "invalid");
    // Ten pounds bought leave a cost above zero to divide by the zero weight, so this is no longer
    // 0 / 0.
    EXPECT_EQ(zeroRows[2][1], "div/0");
}

TEST(CliGrid, TextTableMarksTheBreakEvenCells) {
    const testing::Outcome result =
        grid({"--rows", "SellPrice=70:80:5", "--cols", "rationCharge=120:140:10"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> table = split(result.out, '\n');
    ASSERT_GE(table.size(), 4u);
    std::vector<std::vector<std::string>> cells;
    for (std::size_t r = 1; r <= 3; ++r) {
        // Reading by words ignores the padding, so this test checks values and marks but not
        // alignment.
        std::istringstream in(table[r]);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        cells.push_back(words);
    }
    // Row 75 crosses zero between $16.23 and ($0.38); the column of 140 between 75 and 80.
    EXPECT_EQ(cells[0], (std::vector<std::string>{"70", "($39.49)", "($56.10)", "($72.70)"}));
    // In each column the mark sits on the cell nearer zero of the two where the sign changes. For
    // 120 that is 16.23 rather than (39.49), and for 140 it is (16.98) rather than 38.74.
    EXPECT_EQ(cells[1], (std::vector<std::string>{"75", "$16.23*", "($0.38)*", "($16.98)*"}));
    EXPECT_EQ(cells[2], (std::vector<std::string>{"80", "$71.95", "$55.34", "$38.74"}));
}

} // namespace
} // namespace varelto
