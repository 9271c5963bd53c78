/*
 * Checks two steps that feed each other: axisAround lays out the positions one input takes around
 * its current value, and sensitivityTable computes a budget for each pairing of a row position
 * with a column position. Expected cells are not typed in but recomputed with computeBudget, so
 * the table is held to the same arithmetic as a single budget. The later tests cover the
 * break-even mark and the axes for which no table is made.
 */
#include "analysis/sensitivity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varelto {
namespace {

// An empty position fails the expectation but does not stop the test; it enters the list as -1, so
// later values keep their places in the comparison.
std::vector<std::int32_t> present(const SensitivityAxis& axis) {
    std::vector<std::int32_t> out;
    for (const auto& p : axis.positions) {
        EXPECT_TRUE(p.has_value());
        out.push_back(p.value_or(-1));
    }
    return out;
}

TEST(AxisAround, RunsAroundTheCurrentPositionWithinTheRange) {
    struct Row {
        const char* name;
        InputId input;
        std::int32_t current, step;
        int count;
        std::vector<std::int32_t> positions;
    };
    // With an odd count the current value sits in the middle; count 4 at 7500 puts one position
    // before it and two after. Near a limit the whole window slides instead of shrinking: 150 less
    // two steps would be -50, so the five positions start at 50. Only when the range is too narrow
    // are there fewer: 30 with step 40 leaves 30 and 70.
    const Row rows[] = {
        {"middle", InputId::sellingPrice, 7500, 100, 5, {7300, 7400, 7500, 7600, 7700}},
        {"even count, one more after",
         InputId::sellingPrice,
         7500,
         100,
         4,
         {7400, 7500, 7600, 7700}},
        {"near the bottom", InputId::sellingPrice, 150, 100, 5, {50, 150, 250, 350, 450}},
        {"near the top", InputId::sellingPrice, 14950, 100, 5, {14550, 14650, 14750, 14850, 14950}},
        {"range holds fewer", InputId::dailyGain, 30, 40, 7, {30, 70}},
        {"case outside the range", InputId::endWeight, 2000, 100, 3, {1300, 1400, 1500}},
        {"no step", InputId::dailyGain, 30, 0, 3, {}},
        {"no count", InputId::dailyGain, 30, 1, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SensitivityAxis axis = axisAround(row.input, row.current, row.step, row.count);
        EXPECT_EQ(axis.input, row.input);
        EXPECT_EQ(present(axis), row.positions);
    }
    // A count of 5000 is cut to kMaxAxisCount.
    EXPECT_EQ(axisAround(InputId::rationCharge, 50000, 1, 5000).positions.size(),
              std::size_t{kMaxAxisCount});
}

// Each cell is the budget of the case with the two positions put in: its value and text, or
// its failure; cells without a position stay empty.
TEST(SensitivityTable, CellsAreTheBudgetsOfTheirCases) {
    const BudgetInputs base = defaultCase().inputs;
    const LocaleFormat fmt = usEnglish();
    SensitivityAxis rows = axisAround(InputId::sellingPrice, 7500, 500, 3);
    rows.positions.push_back(std::nullopt); // a value the box refused
    // End weight 0 makes the budget fail at any of these prices, while 1120 is the base case's own
    // weight, so the current cell lies in the middle column.
    const SensitivityAxis cols{InputId::endWeight, {0, 1120, 1300}};
    const SensitivityTable table = sensitivityTable(base, rows, cols, fmt);
    ASSERT_EQ(table.refusal, TableRefusal::none);
    ASSERT_EQ(table.cells.size(), 4u);
    int currentCells = 0;
    // Stops before the fourth row, whose position is empty and must not be dereferenced.
    for (std::size_t r = 0; r < 3; ++r) {
        ASSERT_EQ(table.cells[r].size(), 3u);
        for (std::size_t c = 0; c < 3; ++c) {
            // A fresh copy for each cell keeps one cell's positions out of the next.
            BudgetInputs inputs = base;
            inputs[InputId::sellingPrice] = *rows.positions[r];
            inputs[InputId::endWeight] = *cols.positions[c];
            const BudgetResults expected = computeBudget(inputs, fmt);
            const SensitivityCell& cell = table.cells[r][c];
            if (c == 0) {
                ASSERT_TRUE(cell.failure);
                EXPECT_EQ(cell.failure->step, 14);
                EXPECT_FALSE(cell.netReturn);
                EXPECT_EQ(cell.text, "");
            } else {
                ASSERT_TRUE(cell.netReturn);
                EXPECT_EQ(*cell.netReturn, expected.value(OutputId::netReturn));
                EXPECT_EQ(cell.text, expected.text(OutputId::netReturn));
            }
            currentCells += cell.current ? 1 : 0;
        }
    }
    EXPECT_TRUE(table.cells[1][1].current);
    EXPECT_EQ(table.cells[1][1].text, "$16.23");
    EXPECT_EQ(currentCells, 1);
    for (const SensitivityCell& cell : table.cells[3])
        EXPECT_TRUE(!cell.netReturn && !cell.failure && !cell.current);
}

// Selling prices $73..$77 at the default case: about -6.06, 5.08, 16.23, 27.37, 38.51. The
// return changes sign between 73 and 74, and 74 is nearer zero.
TEST(SensitivityTable, MarksTheCellNearerZeroWhereTheSignChanges) {
    const BudgetInputs base = defaultCase().inputs;
    // A single column leaves only vertical neighbours to compare.
    const SensitivityTable column =
        sensitivityTable(base, axisAround(InputId::sellingPrice, 7500, 100, 5),
                         {InputId::rationCharge, {12000}}, usEnglish());
    std::vector<bool> marks;
    for (const auto& row : column.cells)
        marks.push_back(row[0].breakEven);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(marks, (std::vector<bool>{false, true, false, false, false}));
}

TEST(SensitivityTable, Refusals) {
    const BudgetInputs base = defaultCase().inputs;
    const SensitivityAxis sell = axisAround(InputId::sellingPrice, 7500, 100, 3);
    const SensitivityTable same = sensitivityTable(base, sell, sell, usEnglish());
    EXPECT_EQ(same.refusal, TableRefusal::sameInput);
    EXPECT_TRUE(same.cells.empty());

    SensitivityAxis tooLong{InputId::rationCharge, {}};
    // Built by hand, because axisAround would cap the count; one position over the limit is
    // enough.
    tooLong.positions.assign(kMaxAxisCount + 1, 0);
    EXPECT_EQ(sensitivityTable(base, sell, tooLong, usEnglish()).refusal, TableRefusal::tooLarge);
}

} // namespace
} // namespace varelto
