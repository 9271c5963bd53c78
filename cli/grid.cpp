// grid: the net return per head (GretMV) of one case over a grid of two inputs.
//
//   varelto-cli grid --rows SellPrice=60:90:5 --cols rationCharge=100:160:10
//
// Each cell types its row and column values into the two boxes (checkTyped) and recalculates.

#include "cli/cli_internal.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>

namespace varelto::cli {

namespace {

constexpr int kMaxDecimals = 6;
constexpr std::int64_t kMaxSteps = 500;

// A decimal number as integer units of 10^-decimals: "60.5" -> {605, 1}.
struct Decimal {
    std::int64_t units = 0;
    int decimals = 0;
};

// Accepts "-12.5", "12,5" when the locale writes a comma, "7"; nothing else.
std::optional<Decimal> parseDecimal(std::string_view text, std::string_view localeSeparator) {
    Decimal value;
    bool negative = false;
    if (text.starts_with('-')) {
        negative = true;
        text.remove_prefix(1);
    }
    bool digits = false;
    bool fraction = false;
    while (!text.empty()) {
        if (text[0] >= '0' && text[0] <= '9') {
            if (value.units > 99'999'999'999 || (fraction && value.decimals == kMaxDecimals))
                return std::nullopt;
            value.units = value.units * 10 + (text[0] - '0');
            value.decimals += fraction ? 1 : 0;
            digits = true;
            text.remove_prefix(1);
        } else if (!fraction && text.starts_with('.')) {
            fraction = true;
            text.remove_prefix(1);
        } else if (!fraction && !localeSeparator.empty() && text.starts_with(localeSeparator)) {
            fraction = true;
            text.remove_prefix(localeSeparator.size());
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    if (negative) value.units = -value.units;
    return value;
}

std::int64_t rescale(const Decimal& value, int decimals) {
    std::int64_t units = value.units;
    for (int i = value.decimals; i < decimals; ++i)
        units *= 10;
    return units;
}

// Units of 10^-decimals as the box would hold the typed text: "60,5", "-3", "0,25".
std::string decimalText(std::int64_t units, int decimals, std::string_view separator) {
    std::string digits = std::to_string(units < 0 ? -units : units);
    if (static_cast<int>(digits.size()) <= decimals)
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    std::string fraction = digits.substr(whole.size());
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string text = (units < 0 ? "-" : "") + whole;
    if (!fraction.empty()) text += std::string(separator) + fraction;
    return text;
}

struct Axis {
    const InputDef* def = nullptr;
    std::vector<std::string> typed; // as typed into the box, locale separator
    std::vector<std::string> plain; // with a period, for CSV
};

Axis parseAxis(const std::string& option, const std::string& value, const LocaleFormat& fmt) {
    const std::size_t equals = value.find('=');
    if (equals == std::string::npos)
        throw UsageError{option + " wants ID=FROM:TO:STEP, not '" + value + "'"};
    Axis axis;
    axis.def = &inputNamed(value.substr(0, equals));
    const std::string range = value.substr(equals + 1);
    const std::size_t first = range.find(':');
    const std::size_t second = first == std::string::npos ? first : range.find(':', first + 1);
    if (second == std::string::npos || range.find(':', second + 1) != std::string::npos)
        throw UsageError{option + " wants ID=FROM:TO:STEP, not '" + value + "'"};
    const auto from = parseDecimal(range.substr(0, first), fmt.decimalSeparator);
    const auto to = parseDecimal(range.substr(first + 1, second - first - 1), fmt.decimalSeparator);
    const auto step = parseDecimal(range.substr(second + 1), fmt.decimalSeparator);
    if (!from || !to || !step)
        throw UsageError{option + ": FROM, TO and STEP must be numbers with at most " +
                         std::to_string(kMaxDecimals) + " decimals"};
    const int decimals = std::max({from->decimals, to->decimals, step->decimals});
    if (axis.def->kind == InputKind::whole && decimals > 0)
        throw UsageError{option + ": " + std::string(axis.def->id) + " takes whole numbers"};
    const std::int64_t start = rescale(*from, decimals);
    const std::int64_t end = rescale(*to, decimals);
    const std::int64_t stride = rescale(*step, decimals);
    if (stride == 0 || (end - start) / stride < 0 || (end - start) / stride >= kMaxSteps)
        throw UsageError{option + ": STEP must lead from FROM to TO in at most " +
                         std::to_string(kMaxSteps) + " values"};
    for (std::int64_t k = 0; k <= (end - start) / stride; ++k) {
        const std::int64_t units = start + k * stride;
        axis.typed.push_back(decimalText(units, decimals, fmt.decimalSeparator));
        axis.plain.push_back(decimalText(units, decimals, "."));
    }
    return axis;
}

struct Cell {
    std::string text;  // the money text, or a short reason
    std::string plain; // the same for CSV
    std::optional<double> value;
};

// The positions each value of an axis gives, or none where the box refuses it.
std::vector<std::optional<std::int32_t>> axisPositions(const Axis& axis, const LocaleFormat& fmt) {
    std::vector<std::optional<std::int32_t>> positions;
    for (const std::string& text : axis.typed) {
        const TypedCheck check = checkTyped(*axis.def, text, fmt);
        positions.push_back(check.outcome == TypedCheck::Outcome::accepted
                                ? std::optional<std::int32_t>(check.position)
                                : std::nullopt);
    }
    return positions;
}

Cell computeCell(BudgetInputs inputs, const Axis& rows, std::optional<std::int32_t> row,
                 const Axis& cols, std::optional<std::int32_t> col, const LocaleFormat& fmt) {
    if (!row || !col) return {"range", "range", std::nullopt};
    inputs[static_cast<InputId>(rows.def - inputTable().data())] = *row;
    inputs[static_cast<InputId>(cols.def - inputTable().data())] = *col;
    const BudgetResults results = computeBudget(inputs, fmt);
    if (results.failure) {
        const char* reason =
            results.failure->kind == FailureKind::divisionByZero ? "div/0" : "invalid";
        return {reason, reason, std::nullopt};
    }
    const double value = results.value(OutputId::GretMV);
    return {withoutPadding(results.text(OutputId::GretMV)),
            withoutPadding(formatMoney(value, plainNumberFormat())), value};
}

// Break-even cells: those with a neighbour across zero and no farther from zero than it.
std::vector<std::vector<bool>> breakEvenMarks(const std::vector<std::vector<Cell>>& cells) {
    std::vector<std::vector<bool>> marks(cells.size());
    for (std::size_t r = 0; r < cells.size(); ++r) {
        marks[r].assign(cells[r].size(), false);
        for (std::size_t c = 0; c < cells[r].size(); ++c) {
            const std::optional<double> v = cells[r][c].value;
            if (!v) continue;
            bool mark = *v == 0.0;
            auto across = [&](std::size_t nr, std::size_t nc) {
                const std::optional<double> n = cells[nr][nc].value;
                if (n && ((*v < 0.0 && *n > 0.0) || (*v > 0.0 && *n < 0.0)) &&
                    std::abs(*v) <= std::abs(*n))
                    mark = true;
            };
            if (r > 0) across(r - 1, c);
            if (r + 1 < cells.size()) across(r + 1, c);
            if (c > 0) across(r, c - 1);
            if (c + 1 < cells[r].size()) across(r, c + 1);
            marks[r][c] = mark;
        }
    }
    return marks;
}

// Characters, not bytes: "€" and the narrow no-break space are one column each.
std::size_t columns(std::string_view text) {
    std::size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

std::string padLeft(const std::string& text, std::size_t width) {
    const std::size_t used = columns(text);
    return used >= width ? text : std::string(width - used, ' ') + text;
}

void writeText(const Axis& rows, const Axis& cols, const std::vector<std::vector<Cell>>& cells,
               std::ostream& out) {
    const std::vector<std::vector<bool>> marks = breakEvenMarks(cells);
    const std::string corner = std::string(rows.def->id) + " \\ " + std::string(cols.def->id);
    std::size_t firstWidth = columns(corner);
    for (const std::string& text : rows.typed)
        firstWidth = std::max(firstWidth, columns(text));
    std::vector<std::size_t> widths;
    for (std::size_t c = 0; c < cols.typed.size(); ++c) {
        std::size_t width = columns(cols.typed[c]);
        for (const auto& row : cells)
            width = std::max(width, columns(row[c].text));
        widths.push_back(width);
    }
    out << corner << std::string(firstWidth - columns(corner), ' ');
    for (std::size_t c = 0; c < cols.typed.size(); ++c)
        out << "  " << padLeft(cols.typed[c], widths[c]) << ' ';
    out << '\n';
    for (std::size_t r = 0; r < cells.size(); ++r) {
        out << padLeft(rows.typed[r], firstWidth);
        for (std::size_t c = 0; c < cells[r].size(); ++c)
            out << "  " << padLeft(cells[r][c].text, widths[c]) << (marks[r][c] ? '*' : ' ');
        out << '\n';
    }
    out << "* break-even: net return per head closest to zero where it changes sign\n";
}

void writeCsv(const Axis& rows, const Axis& cols, const std::vector<std::vector<Cell>>& cells,
              std::ostream& out) {
    out << csvField(std::string(rows.def->id) + "\\" + std::string(cols.def->id));
    for (const std::string& text : cols.plain)
        out << ',' << csvField(text);
    out << "\r\n";
    for (std::size_t r = 0; r < cells.size(); ++r) {
        out << csvField(rows.plain[r]);
        for (const Cell& cell : cells[r])
            out << ',' << csvField(cell.plain);
        out << "\r\n";
    }
}

} // namespace

int gridCommand(const CommandLine& line, std::ostream& out, const LocaleFormat& fmt) {
    const auto rowsOption = lastValue(line, "--rows");
    const auto colsOption = lastValue(line, "--cols");
    if (!rowsOption || !colsOption) throw UsageError{"grid needs --rows and --cols"};
    const std::string format = lastValue(line, "--format").value_or("text");
    if (format != "text" && format != "csv")
        throw UsageError{"unknown grid format '" + format + "' (text or csv)"};
    const Axis rows = parseAxis("--rows", *rowsOption, fmt);
    const Axis cols = parseAxis("--cols", *colsOption, fmt);
    if (rows.def == cols.def) throw UsageError{"--rows and --cols name the same input"};

    const CurrentCase base = buildCase(line, fmt);
    const auto rowPositions = axisPositions(rows, fmt);
    const auto colPositions = axisPositions(cols, fmt);
    std::vector<std::vector<Cell>> cells(rows.typed.size());
    for (std::size_t r = 0; r < rows.typed.size(); ++r)
        for (std::size_t c = 0; c < cols.typed.size(); ++c)
            cells[r].push_back(
                computeCell(base.inputs, rows, rowPositions[r], cols, colPositions[c], fmt));

    if (format == "csv")
        writeCsv(rows, cols, cells, out);
    else
        writeText(rows, cols, cells, out);
    return kExitOk;
}

} // namespace varelto::cli
