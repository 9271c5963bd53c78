/*
 * Builds the grid in three passes. axisAround lays out evenly spaced positions that stay inside an
 * input's range, and sensitivityTable runs the whole budget once per pair of positions. Only when
 * every cell is filled does markBreakEven compare neighbours, since it reads the cells to the
 * right and below as well.
 */
#include "analysis/sensitivity.h"

#include <algorithm>
#include <cmath>

namespace varelto {

namespace {

// Marks the cells either side of a change of sign.
void markBreakEven(std::vector<std::vector<SensitivityCell>>& cells) {
    for (std::size_t r = 0; r < cells.size(); ++r) {
        for (std::size_t c = 0; c < cells[r].size(); ++c) {
            const std::optional<double> v = cells[r][c].netReturn;
            if (!v) continue;
            bool mark = *v == 0.0;
            const auto across = [&](std::size_t nr, std::size_t nc) {
                // A neighbour without a net return, or one of exactly 0, never marks this cell.
                // The smaller magnitude wins: of -8 beside 12 only -8 is marked, while -10 beside
                // 10 marks both.
                const std::optional<double> n = cells[nr][nc].netReturn;
                if (n && ((*v < 0.0 && *n > 0.0) || (*v > 0.0 && *n < 0.0)) &&
                    std::abs(*v) <= std::abs(*n))
                    mark = true;
            };
            if (r > 0) across(r - 1, c);
            if (r + 1 < cells.size()) across(r + 1, c);
            if (c > 0) across(r, c - 1);
            if (c + 1 < cells[r].size()) across(r, c + 1);
            cells[r][c].breakEven = mark;
        }
    }
}

// Steps of `step` needed to cover `distance` (> 0).
std::int64_t stepsOver(std::int64_t distance, std::int64_t step) {
    // Integer division rounded up, for a step of at least 1: a distance of 150 in steps of 100
    // gives 249 / 100 = 2.
    return (distance + step - 1) / step;
}

} // namespace

SensitivityAxis axisAround(InputId input, std::int32_t current, std::int32_t step, int count,
                           RangeSet ranges) {
    SensitivityAxis axis{input, {}};
    if (step < 1 || count < 1) return axis;
    count = std::min(count, kMaxAxisCount);
    const InputDef& s = inputDef(input, ranges);
    const std::int64_t lo = s.minPos;
    const std::int64_t hi = s.maxPos;
    // An even count puts the extra position above current: with 4, one below and two above. 64-bit
    // arithmetic keeps the ends from overflowing before they are brought into range.
    std::int64_t first = current - std::int64_t{(count - 1) / 2} * step;
    const std::int64_t last = first + std::int64_t{count - 1} * step;
    // Shifts are whole steps, so current stays on the run. With a range of 0 to 1000, current 950,
    // step 100 and count 5, the run 750 to 1150 moves down two steps to 550 to 950.
    if (last > hi) first -= stepsOver(last - hi, step) * step;
    // Runs second so that the lower bound wins when the range is too short for both; the loop's
    // test against hi then cuts the run.
    if (first < lo) first += stepsOver(lo - first, step) * step;
    for (std::int64_t p = first; p <= hi && axis.positions.size() < static_cast<std::size_t>(count);
         p += step)
        axis.positions.push_back(static_cast<std::int32_t>(p));
    return axis;
}

SensitivityTable sensitivityTable(const BudgetInputs& base, SensitivityAxis rows,
                                  SensitivityAxis cols, const LocaleFormat& fmt, Padding padding) {
    SensitivityTable table;
    if (rows.input == cols.input)
        table.refusal = TableRefusal::sameInput;
    else if (rows.positions.size() > kMaxAxisCount || cols.positions.size() > kMaxAxisCount)
        table.refusal = TableRefusal::tooLarge;
    // Moved in before the refusal returns, so a refused table still carries its axes.
    table.rows = std::move(rows);
    table.cols = std::move(cols);
    if (table.refusal != TableRefusal::none) return table;

    const auto& rowPositions = table.rows.positions;
    const auto& colPositions = table.cols.positions;
    table.cells.assign(rowPositions.size(), std::vector<SensitivityCell>(colPositions.size()));
    // One working copy serves the whole grid: each computed cell overwrites both axis inputs, so
    // nothing carries over from the cell before.
    BudgetInputs inputs = base;
    for (std::size_t r = 0; r < rowPositions.size(); ++r) {
        for (std::size_t c = 0; c < colPositions.size(); ++c) {
            SensitivityCell& cell = table.cells[r][c];
            if (!rowPositions[r] || !colPositions[c]) continue;
            inputs[table.rows.input] = *rowPositions[r];
            inputs[table.cols.input] = *colPositions[c];
            cell.current = inputs == base;
            // The numbers, and the one text a cell shows.
            const BudgetValues results = budgetValues(inputs);
            if (results.failure) {
                cell.failure = results.failure;
            } else {
                cell.netReturn = results.value(OutputId::netReturn);
                appendResultText(cell.text, OutputId::netReturn, *cell.netReturn, fmt, padding);
            }
        }
    }
    markBreakEven(table.cells);
    return table;
}

} // namespace varelto
