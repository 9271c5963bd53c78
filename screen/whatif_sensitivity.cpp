// The Sensitivity tab's grid: the analysis library's table, shaded and marked for a face.

#include "screen/whatif_sensitivity.h"

#include <algorithm>
#include <cmath>

namespace varelto {

namespace {

// The relative luminance of an sRGB colour.
double luminance(Rgb c) {
    // Undoes the sRGB encoding of one channel: 0 to 255 becomes 0 to 1, then a straight line for
    // the darkest values and a power curve above them. Luminance has to be summed from linear
    // light, not from the stored values.
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

// Moves each channel the fraction t of the way, rounded to the nearest whole: from 247 to 33 at
// 0.5 gives 140. Keep t within 0 to 1, since a result outside 0 to 255 would not fit the byte.
Rgb blend(Rgb from, Rgb to, double t) {
    const auto mix = [t](int a, int b) {
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
    };
    return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue)};
}

} // namespace

std::vector<StepChoice> sensitivityStepChoices(InputId input, const LocaleFormat& fmt) {
    const InputDef& def = inputDef(input);
    std::vector<StepChoice> out;
    // Steps are whole positions, so an arrow step of 100 offers 100, 200, 500, 1000 and 2500, each
    // with its text made from the same number.
    for (const int multiple : kSensitivityStepMultiples)
        out.push_back({def.arrowStep * multiple, displayText(def, def.arrowStep * multiple, fmt)});
    return out;
}

SensitivityRequest defaultSensitivityRequest() {
    SensitivityRequest request;
    request.rowInput = InputId::sellingPrice;
    // Both opening steps are picked from kSensitivityStepMultiples, twice the arrow step here and
    // once for the columns, so each is one of the choices sensitivityStepChoices offers.
    request.rowStep = inputDef(request.rowInput).arrowStep * kSensitivityStepMultiples[1];
    request.columnInput = InputId::rationCharge;
    request.columnStep = inputDef(request.columnInput).arrowStep * kSensitivityStepMultiples[0];
    return request;
}

double contrastRatio(Rgb a, Rgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // Lighter over darker, so the order of the arguments does not matter. The 0.05 keeps the
    // divisor above zero: white against black is 1.05 / 0.05, or 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb inkOn(Rgb ground) {
    const Rgb black{0, 0, 0};
    const Rgb white{255, 255, 255};
    // A tie goes to black. On the full profit blue white wins, at about 5.9 against 3.6 for black.
    return contrastRatio(black, ground) >= contrastRatio(white, ground) ? black : white;
}

std::string_view toneName(CellTone tone) {
    switch (tone) {
    case CellTone::error:
        return "error";
    case CellTone::zero:
        return "zero";
    case CellTone::profit:
        return "profit";
    case CellTone::loss:
        return "loss";
    case CellTone::none:
        break;
    }
    return "none";
}

SensitivityView sensitivityView(const BudgetInputs& inputs, const SensitivityRequest& request,
                                const LocaleFormat& fmt, int rows, int columns) {
    const SensitivityTable table =
        sensitivityTable(inputs,
                         axisAround(request.rowInput, inputs[request.rowInput], request.rowStep,
                                    rows, request.ranges),
                         axisAround(request.columnInput, inputs[request.columnInput],
                                    request.columnStep, columns, request.ranges),
                         fmt, Padding::none);
    SensitivityView view;
    const InputDef& rowDef = inputDef(request.rowInput);
    const InputDef& columnDef = inputDef(request.columnInput);
    // The titles, names and legend are set before the refusal is looked at, so a refused view
    // carries them too, but no headers or cells.
    view.rowTitle = inputTitle(rowDef);
    view.columnTitle = inputTitle(columnDef);
    view.rowName = shortCaption(rowDef);
    view.columnName = shortCaption(columnDef);
    view.legend = kSensitivityLegend;
    switch (table.refusal) {
    case TableRefusal::sameInput:
        view.refusal = "Choose two different inputs for the rows and the columns.";
        return view;
    case TableRefusal::tooLarge:
        view.refusal = "The table would be too large.";
        return view;
    case TableRefusal::none:
        break;
    }

    // Each position's header and the words a screen reader says for it, made once per axis.
    const auto axisTexts = [&fmt](const SensitivityAxis& axis, std::vector<std::string>& headers,
                                  std::vector<std::string>& places) {
        const InputDef& def = inputDef(axis.input);
        const std::string name = shortCaption(def);
        // A position the axis lacks still adds an empty string to both lists, which keeps their
        // indexes in step with the table's rows and columns.
        for (const auto& p : axis.positions) {
            headers.push_back(p ? valueWithUnit(def, *p, fmt, "\n") : std::string());
            places.push_back(p ? name + ' ' + valueWithUnit(def, *p, fmt) : std::string());
        }
    };
    std::vector<std::string> rowPlaces, columnPlaces;
    axisTexts(table.rows, view.rowHeaders, rowPlaces);
    axisTexts(table.cols, view.columnHeaders, columnPlaces);

    // The largest size of net return, profit or loss, sets one scale for the whole grid. It stays
    // 0 when no cell has a return or all of them are 0.
    double largest = 0.0;
    for (const auto& row : table.cells)
        for (const SensitivityCell& cell : row)
            if (cell.netReturn) largest = std::max(largest, std::abs(*cell.netReturn));

    view.cells.resize(table.cells.size());
    for (std::size_t r = 0; r < table.cells.size(); ++r) {
        view.cells[r].resize(table.cells[r].size());
        for (std::size_t c = 0; c < table.cells[r].size(); ++c) {
            const SensitivityCell& cell = table.cells[r][c];
            SensitivityCellView& out = view.cells[r][c];
            if (cell.netReturn) {
                const double v = *cell.netReturn;
                // The test avoids dividing 0 by 0 in a grid of zeros. With a largest of 40, a
                // return of -10 has depth 0.25 and is shaded a quarter of the way from the zero
                // grey to the loss orange.
                out.depth = largest > 0.0 ? std::abs(v) / largest : 0.0;
                out.tone = v > 0.0 ? CellTone::profit : v < 0.0 ? CellTone::loss : CellTone::zero;
                out.ground = v == 0.0 ? kZeroRgb
                                      : blend(kZeroRgb, v > 0.0 ? kProfitRgb : kLossRgb, out.depth);
                out.text = cell.text;
                out.tooltip = cell.text;
            } else if (cell.failure) {
                // The ground is left at its default, kNoValueRgb, so a failed cell is told from an
                // empty one by its text and tone. A cell with neither return nor failure keeps all
                // its defaults.
                out.tone = CellTone::error;
                out.text = "error";
                out.tooltip = failureMessage(cell.failure->kind);
            }
            // Has to come after the ground is settled, and runs for cells without a value as well.
            out.ink = inkOn(out.ground);
            out.current = cell.current;
            out.breakEven = cell.breakEven;
            if (cell.current) out.marks = "this case";
            // A cell can carry both marks, and then reads "this case, near break-even".
            if (cell.breakEven)
                out.marks += out.marks.empty() ? "near break-even" : ", near break-even";
            out.spoken = out.text.empty() ? "no value" : out.text;
            // Named only when both axes have a position here; otherwise it stays empty and no half
            // a place is read out.
            if (!rowPlaces[r].empty() && !columnPlaces[c].empty())
                out.where = rowPlaces[r] + ", " + columnPlaces[c];
        }
    }
    return view;
}

} // namespace varelto
