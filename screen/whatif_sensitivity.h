#pragma once
// The Sensitivity tab as every face shows it: the steps an axis offers, and the grid of net
// returns around the case with each cell's text, shade, ink and marks, the headers, the words
// a screen reader says for a cell, and the refusal when the grid cannot be drawn.
//
//   request {rows SellPrice step 100, columns rationCharge step 1000}
//     -> sensitivityView(positions, request, fmt).cells[3][2]
//        {text "$16.23", tone profit, ground {r,g,b}, ink black, current, ...}

#include "analysis/sensitivity.h"
#include "model/format.h"
#include "model/inputs.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varelto {

inline constexpr int kSensitivityRows = 7;
inline constexpr int kSensitivityColumns = 5;
// The steps an axis offers, as multiples of its input's arrow step.
inline constexpr std::array<int, 5> kSensitivityStepMultiples{1, 2, 5, 10, 25};

struct StepChoice {
    std::int32_t step = 0; // in positions
    std::string text;      // without the unit: "2.00"
};
std::vector<StepChoice> sensitivityStepChoices(InputId input, const LocaleFormat& fmt);

// The two axes as chosen: an input and a step (in positions) each, within the ranges the form
// takes.
struct SensitivityRequest {
    InputId rowInput = InputId::sellingPrice;
    std::int32_t rowStep = 200;
    InputId columnInput = InputId::rationCharge;
    std::int32_t columnStep = 1000;
    RangeSet ranges = RangeSet::standard;
};
// The axes the tab opens with: the selling price by $2.00 per CWT in the rows, the ration
// charge by $10.00 per ton in the columns.
SensitivityRequest defaultSensitivityRequest();

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The net return palette, read by the common colour-blindnesses: blue a profit, orange a loss.
inline constexpr Rgb kProfitRgb{0x21, 0x66, 0xac};
inline constexpr Rgb kLossRgb{0xb3, 0x58, 0x06};
inline constexpr Rgb kZeroRgb{0xf7, 0xf7, 0xf7};
inline constexpr Rgb kNoValueRgb{0xd0, 0xd0, 0xd0}; // a cell without a net return
// The text of a problem with what was typed in a tab: a darker loss colour, 7:1 on the pane's
// grey (the loss colour itself is 4.2:1 there, too little for text).
inline constexpr Rgb kProblemRgb{0x8a, 0x42, 0x04};

// WCAG 2.1's contrast ratio of two colours, 1 to 21; and black or white, whichever stands out
// more on a ground (at least 4.58:1 on any colour).
double contrastRatio(Rgb a, Rgb b);
Rgb inkOn(Rgb ground);

// The shading class of a cell: "profit", "loss", "zero", "error" or "none".
enum class CellTone { none, error, zero, profit, loss };
std::string_view toneName(CellTone tone);

struct SensitivityCellView {
    std::string text;    // the net return unpadded, "error", or "" where there is none
    std::string tooltip; // the amount, or the failure's message
    CellTone tone = CellTone::none;
    double depth = 0.0; // |net return| over the table's largest, 0..1
    Rgb ground = kNoValueRgb;
    Rgb ink{};
    bool current = false;   // the case itself: framed solid, bold
    bool breakEven = false; // either side of break-even: framed dashed
    std::string marks;      // in words: "this case", "near break-even", both, or ""
    std::string spoken;     // the text, or "no value"
    std::string where;      // "Selling price $74.00 per CWT, Feedlot ration charge $120.00 per ton"
};

struct SensitivityView {
    std::string refusal; // a sentence when no grid can be drawn; nothing else is set then
    // One per row and column: the position with its unit, the unit on a line of its own
    // ("$74.00\nper CWT"); "" where the axis has no position.
    std::vector<std::string> rowHeaders, columnHeaders;
    std::vector<std::vector<SensitivityCellView>> cells; // [row][column], as many as headers
    std::string rowTitle, columnTitle;                   // "Selling price ($ per CWT)"
    std::string rowName, columnName;                     // "Selling price"
    // What the shades and frames mean, true to analysis/sensitivity's marks.
    std::string legend;
};

inline constexpr std::string_view kSensitivityLegend =
    "Blue: a profit, orange: a loss, paler nearer to zero. Solid frame and bold: this case. "
    "Dashed frame: the cells either side of break-even (a net return of 0).";

// The grid of kSensitivityRows by kSensitivityColumns around the case.
SensitivityView sensitivityView(const BudgetInputs& inputs, const SensitivityRequest& request,
                                const LocaleFormat& fmt, int rows = kSensitivityRows,
                                int columns = kSensitivityColumns);

} // namespace varelto
