// export: every saved case in file order with its shown values and results, as CSV or JSON.

#include "cli/cli_internal.h"

#include <array>
#include <optional>
#include <ostream>

namespace varelto::cli {

namespace {

struct ExportRow {
    std::string name;
    std::array<std::string, kInputCount> inputs;
    std::array<std::optional<std::string>, kOutputCount> results;
    std::optional<std::string> error;
};

// The records in file order. The store visits records by name, so each name's records are
// collected once and dealt out again along the list of names.
std::vector<CaseRecord> recordsInFileOrder(const std::string& path) {
    std::vector<CaseRecord> records;
    withStore(path, [&](CaseStore& store) {
        store.forEachCase([&](const CaseRecord& record) { records.push_back(record); });
    });
    return records;
}

ExportRow exportRow(const CaseRecord& record) {
    const LocaleFormat plain = plainNumberFormat();
    ExportRow row;
    row.name = record.name();
    BudgetInputs inputs = record.inputs();
    for (std::size_t i = 0; i < kInputCount; ++i) {
        const InputDef& def = inputTable()[i];
        inputs.positions[i] = clampPosition(def, inputs.positions[i]);
        row.inputs[i] = displayText(def, inputs.positions[i], plain);
    }
    const BudgetResults results = computeBudget(inputs, plain);
    if (results.failure) {
        row.error = std::string(failureMessage(results.failure->kind));
        return row;
    }
    for (std::size_t i = 0; i < kOutputCount; ++i)
        if (results.computed[i]) row.results[i] = withoutPadding(results.texts[i]);
    return row;
}

std::vector<std::string> headerKeys() {
    std::vector<std::string> keys{"name"};
    for (const InputDef& def : inputTable())
        keys.emplace_back(def.id);
    for (const OutputDef& output : outputTable())
        keys.emplace_back(output.id);
    keys.emplace_back("error");
    return keys;
}

void writeCsv(const std::vector<ExportRow>& rows, std::ostream& out) {
    auto writeLine = [&out](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            out << (i > 0 ? "," : "") << csvField(fields[i]);
        out << "\r\n";
    };
    writeLine(headerKeys());
    for (const ExportRow& row : rows) {
        std::vector<std::string> fields{row.name};
        fields.insert(fields.end(), row.inputs.begin(), row.inputs.end());
        for (const auto& result : row.results)
            fields.push_back(result.value_or(""));
        fields.push_back(row.error.value_or(""));
        writeLine(fields);
    }
}

void writeJson(const std::vector<ExportRow>& rows, std::ostream& out) {
    const std::vector<std::string> keys = headerKeys();
    out << '[';
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const ExportRow& row = rows[r];
        // Values in key order: name, inputs, results, error.
        std::vector<std::string> values{jsonString(row.name)};
        values.insert(values.end(), row.inputs.begin(), row.inputs.end());
        for (const auto& result : row.results)
            values.push_back(result.value_or("null"));
        values.push_back(row.error ? jsonString(*row.error) : "null");
        out << (r > 0 ? ",\n " : "\n ") << '{';
        for (std::size_t k = 0; k < keys.size(); ++k)
            out << (k > 0 ? ", " : "") << jsonString(keys[k]) << ": " << values[k];
        out << '}';
    }
    out << (rows.empty() ? "]\n" : "\n]\n");
}

} // namespace

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string jsonString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            quoted += "\\u00";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 0xF];
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

LocaleFormat plainNumberFormat() {
    LocaleFormat plain;
    plain.currencySymbol = "";
    plain.positiveCurrencyFormat = 0; // "1"
    plain.negativeCurrencyFormat = 1; // "-1"
    plain.thousandSeparator = "";
    plain.decimalSeparator = ".";
    return plain;
}

std::string withoutPadding(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

int exportCommand(const CommandLine& line, std::ostream& out) {
    const std::string format = lastValue(line, "--format").value_or("csv");
    if (format != "csv" && format != "json")
        throw UsageError{"unknown export format '" + format + "' (csv or json)"};
    std::vector<ExportRow> rows;
    for (const CaseRecord& record : recordsInFileOrder(casePath(line)))
        rows.push_back(exportRow(record));
    if (format == "csv")
        writeCsv(rows, out);
    else
        writeJson(rows, out);
    return kExitOk;
}

} // namespace varelto::cli
