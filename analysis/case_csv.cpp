/*
 * Streams a header and then one row per record, with results computed afresh from each record's
 * inputs. The header and the rows walk the input table and then the output table in the same
 * order, which keeps values under their titles. Each row goes straight to the stream, so no list
 * of cases is built up.
 */
#include "analysis/case_csv.h"

#include "model/budget.h"
#include "model/inputs.h"

#include <ostream>
#include <string>
#include <string_view>

namespace varelto {

namespace {

LocaleFormat plainNumbers() {
    LocaleFormat plain;
    plain.currencySymbol = "";
    plain.positiveCurrencyFormat = 0; // "1"
    plain.negativeCurrencyFormat = 1; // "-1"
    plain.thousandSeparator = "";
    plain.decimalSeparator = ".";
    return plain;
}

void writeField(std::ostream& out, std::string_view text, bool first) {
    if (!first) out << ',';
    // A name such as Pen "A", north is written as "Pen ""A"", north"; text without these
    // characters goes out unquoted.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out << text;
        return;
    }
    out << '"';
    for (char c : text)
        out << (c == '"' ? "\"\"" : std::string_view(&c, 1));
    out << '"';
}

} // namespace

void writeCasesCsv(CaseStore& store, std::ostream& out) {
    writeField(out, "name", true);
    for (const InputDef& def : inputTable())
        writeField(out, def.id, false);
    for (const OutputDef& output : outputTable())
        writeField(out, output.id, false);
    writeField(out, "error", false);
    out << "\r\n";

    const LocaleFormat plain = plainNumbers();
    store.forEachCase([&](const CaseRecord& record) {
        writeField(out, record.name(), true);
        BudgetInputs inputs = record.inputs();
        for (std::size_t i = 0; i < kInputCount; ++i) {
            const InputDef& def = inputTable()[i];
            // The clamped position is both written and computed with, so a row's results belong to
            // the inputs shown beside them.
            inputs.positions[i] = clampPosition(def, inputs.positions[i]);
            writeField(out, displayText(def, inputs.positions[i], plain), false);
        }
        const BudgetResults results = computeBudget(inputs, plain);
        for (std::size_t k = 0; k < kOutputCount; ++k) {
            // Results only for a budget that went through; padding blanks dropped.
            std::string_view text = results.failure ? "" : std::string_view(results.texts[k]);
            // For empty or all-blank text the search gives npos; min turns that into the full
            // length, since remove_prefix must not go past the end.
            text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
            writeField(out, text, false);
        }
        writeField(out, results.failure ? failureMessage(results.failure->kind) : "", false);
        out << "\r\n";
    });
}

} // namespace varelto
