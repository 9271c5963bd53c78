// grid: the net return per head (GretMV) of one case over a grid of two inputs.
//
//   varelto-cli grid --rows SellPrice=60:90:5 --cols rationCharge=100:160:10
//
// Each cell types its row and column values into the two boxes (checkTyped); the cells and
// their break-even marks are those of the sensitivity table.

#include "analysis/sensitivity.h"
#include "cases/case_export.h"
#include "cli/cli_internal.h"
#include "model/utf8.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>

namespace varelto::cli {

namespace {

constexpr int kMaxDecimals = 6;
constexpr std::int64_t kMaxSteps = 500;
constexpr double kMaxWhole = 1e11; // whole part; with kMaxDecimals, exact in a double

// A decimal number as integer units of 10^-decimals: "60.5" -> {605, 1}.
struct Decimal {
    std::int64_t units = 0;
    int decimals = 0;
};

// A number as typed into a box ("-12.5"; "12,5" where the locale writes a comma, and a period
// as well), as integer units of 10^-decimals with the fewest decimals that give it exactly.
std::optional<Decimal> parseDecimal(std::string_view text, std::string_view localeSeparator) {
    DecimalRead read = readDecimal(text, localeSeparator);
    if (read.status != ReadStatus::ok && localeSeparator != ".") read = readDecimal(text, ".");
    if (read.status != ReadStatus::ok || !(std::abs(read.value) < kMaxWhole)) return std::nullopt;
    double scale = 1;
    for (int decimals = 0; decimals <= kMaxDecimals; ++decimals, scale *= 10) {
        // Exact: both sides are the double nearest to the same decimal number.
        const double units = std::round(read.value * scale);
        if (units / scale == read.value) return Decimal{static_cast<std::int64_t>(units), decimals};
    }
    return std::nullopt;
}

std::int64_t rescale(const Decimal& value, int decimals) {
    std::int64_t units = value.units;
    for (int i = value.decimals; i < decimals; ++i)
        units *= 10;
    return units;
}

struct Axis {
    const InputDef* def = nullptr;
    std::vector<std::string> typed; // as typed into the box, locale separator
    std::vector<std::string> plain; // with a period, for CSV
};

Axis parseAxis(const std::string& option, const std::string& value, const LocaleFormat& fmt,
               RangeSet ranges) {
    const std::size_t equals = value.find('=');
    if (equals == std::string::npos)
        throw UsageError{option + " wants ID=FROM:TO:STEP, not '" + value + "'"};
    Axis axis;
    axis.def = &inputNamed(value.substr(0, equals), ranges);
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
        // As the box would hold the typed text: "60,5", "-3", "0,25".
        axis.typed.push_back(NumberText(fmt.decimalSeparator).exact(units, decimals));
        axis.plain.push_back(NumberText().exact(units, decimals));
    }
    return axis;
}

// The positions each value of an axis gives, or none where the box refuses it.
SensitivityAxis axisPositions(const Axis& axis, const LocaleFormat& fmt) {
    SensitivityAxis positions{inputIdOf(*axis.def), {}};
    for (const std::string& text : axis.typed) {
        const TypedCheck check = checkTyped(*axis.def, text, fmt);
        positions.positions.push_back(check.outcome == TypedCheck::Outcome::accepted
                                          ? std::optional<std::int32_t>(check.position)
                                          : std::nullopt);
    }
    return positions;
}

// What a cell shows: the amount, "range" where the box refuses a value, or the failure.
std::string cellText(const SensitivityCell& cell, const LocaleFormat& fmt) {
    if (cell.netReturn) return formatMoney(*cell.netReturn, fmt, Padding::none);
    if (!cell.failure) return "range";
    return cell.failure->kind == FailureKind::divisionByZero ? "div/0" : "invalid";
}

void writeText(const Axis& rows, const Axis& cols, const SensitivityTable& table,
               const LocaleFormat& fmt, std::ostream& out) {
    std::vector<std::vector<std::string>> texts;
    for (const auto& row : table.cells) {
        texts.emplace_back();
        for (const SensitivityCell& cell : row)
            texts.back().push_back(cellText(cell, fmt));
    }
    const std::string corner = std::string(rows.def->id) + " \\ " + std::string(cols.def->id);
    std::size_t firstWidth = utf8::codePointCount(corner);
    for (const std::string& text : rows.typed)
        firstWidth = std::max(firstWidth, utf8::codePointCount(text));
    std::vector<std::size_t> widths;
    for (std::size_t c = 0; c < cols.typed.size(); ++c) {
        std::size_t width = utf8::codePointCount(cols.typed[c]);
        for (const auto& row : texts)
            width = std::max(width, utf8::codePointCount(row[c]));
        widths.push_back(width);
    }
    out << corner << std::string(firstWidth - utf8::codePointCount(corner), ' ');
    for (std::size_t c = 0; c < cols.typed.size(); ++c)
        out << "  " << utf8::padLeft(cols.typed[c], widths[c]) << ' ';
    out << '\n';
    for (std::size_t r = 0; r < texts.size(); ++r) {
        out << utf8::padLeft(rows.typed[r], firstWidth);
        for (std::size_t c = 0; c < texts[r].size(); ++c)
            out << "  " << utf8::padLeft(texts[r][c], widths[c])
                << (table.cells[r][c].breakEven ? '*' : ' ');
        out << '\n';
    }
    out << "* break-even: net return per head closest to zero where it changes sign\n";
}

void writeCsv(const Axis& rows, const Axis& cols, const SensitivityTable& table,
              std::ostream& out) {
    out << csvField(std::string(rows.def->id) + "\\" + std::string(cols.def->id));
    for (const std::string& text : cols.plain)
        out << ',' << csvField(text);
    out << "\r\n";
    for (std::size_t r = 0; r < table.cells.size(); ++r) {
        out << csvField(rows.plain[r]);
        for (const SensitivityCell& cell : table.cells[r])
            out << ',' << csvField(cellText(cell, plainNumberFormat()));
        out << "\r\n";
    }
}

} // namespace

int gridCommand(const CommandContext& context) {
    const CommandLine& line = context.line;
    const LocaleFormat& fmt = context.env.fmt;
    std::ostream& out = context.out;
    const auto rowsOption = lastValue(line, "--rows");
    const auto colsOption = lastValue(line, "--cols");
    if (!rowsOption || !colsOption) throw UsageError{"grid needs --rows and --cols"};
    const std::string format = formatOption(line, "grid");
    const Axis rows = parseAxis("--rows", *rowsOption, fmt, context.ranges);
    const Axis cols = parseAxis("--cols", *colsOption, fmt, context.ranges);
    if (rows.def == cols.def) throw UsageError{"--rows and --cols name the same input"};

    const CurrentCase base = buildCase(context);
    const SensitivityTable table =
        sensitivityTable(base.inputs, axisPositions(rows, fmt), axisPositions(cols, fmt), fmt);

    if (format == "csv")
        writeCsv(rows, cols, table, out);
    else
        writeText(rows, cols, table, fmt, out);
    return kExitOk;
}

} // namespace varelto::cli
