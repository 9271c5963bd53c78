#pragma once
// Sensitivity table: the net return per head (GretMV) over a grid of positions of two inputs,
// the other fifteen held at the case's positions. Each cell is the budget of that case: its
// GretMV and display text, or the failure that stopped it. Cells where the return changes sign
// and the cell of the case itself are marked.
//
//   rows = axisAround(InputId::sellingPrice, 7500, 100, 5)     -> 7300 7400 7500 7600 7700
//   cols = axisAround(InputId::rationCharge, 12000, 1000, 3) -> 11000 12000 13000
//   sensitivityTable(defaultCase().inputs, rows, cols, fmt).cells[2][1].text -> "$16.23"

#include "model/budget.h"
#include "model/inputs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varelto {

inline constexpr int kMaxAxisCount = 1000;

struct SensitivityAxis {
    InputId input = InputId::sellingPrice;
    // In order along the axis; none where the input cannot take the value asked for.
    std::vector<std::optional<std::int32_t>> positions;
};

// `count` positions `step` apart with `current` among them, as near the middle as the spinner
// range allows (within the ranges given): near an end of the range the run shifts inwards, and
// it is cut short when the range holds fewer. Empty when step or count is below 1; count is
// capped at kMaxAxisCount.
SensitivityAxis axisAround(InputId input, std::int32_t current, std::int32_t step, int count,
                           RangeSet ranges = RangeSet::standard);

struct SensitivityCell {
    std::optional<double> netReturn;      // GretMV, when the budget computed every step
    std::optional<BudgetFailure> failure; // where it stopped otherwise
    std::string text;                     // GretMV's display text, with netReturn
    // A value of zero, or one with a neighbour (up, down, left, right) of the other sign that
    // is no nearer to zero: the cells either side of where the return crosses zero.
    bool breakEven = false;
    bool current = false; // both positions are those of the case
};

enum class TableRefusal { none, sameInput, tooLarge };

struct SensitivityTable {
    TableRefusal refusal = TableRefusal::none; // when not none, cells is empty
    SensitivityAxis rows;
    SensitivityAxis cols;
    std::vector<std::vector<SensitivityCell>> cells; // cells[row][column]
};

// A cell without a position on either axis has neither netReturn nor failure. The cells'
// texts are padded as the form's results are, or not at all (Padding::none: "$16.23").
SensitivityTable sensitivityTable(const BudgetInputs& base, SensitivityAxis rows,
                                  SensitivityAxis cols, const LocaleFormat& fmt,
                                  Padding padding = Padding::padded);

} // namespace varelto
