// compare: every saved case side by side, read in one pass over the case file.
//
//   varelto-cli compare                ->  a column per case: its name, the seventeen inputs,
//                                          days on feed, total costs, net return and the two
//                                          break-even prices
//   varelto-cli compare --format csv   ->  a row per case: name,rationCharge,...,BEpurch,error

#include "cases/case_export.h"
#include "cases/case_summaries.h"
#include "cli/cli_internal.h"
#include "model/utf8.h"

#include <algorithm>
#include <array>
#include <ostream>

namespace varelto::cli {

namespace {

// The column of one case: its name, the inputs' and results' texts, and the failure; as in
// export, a case whose budget fails has no results.
std::vector<std::string> caseColumn(const CaseSummary& summary, const LocaleFormat& fmt,
                                    bool shownName) {
    std::vector<std::string> column{shownName ? visibleName(summary.name) : summary.name};
    for (std::size_t i = 0; i < kInputCount; ++i)
        column.push_back(displayText(inputTable()[i], summary.inputs.positions[i], fmt));
    for (const SummaryColumn& result : kSummaryColumns)
        column.push_back(summary.failure ? "" : (summary.*result.value).text);
    column.emplace_back(summary.failure ? failureMessage(summary.failure->kind) : "");
    return column;
}

void writeCsv(CaseFile& file, std::ostream& out) {
    out << "name";
    for (const InputDef& def : inputTable())
        out << ',' << def.id;
    for (const SummaryColumn& result : kSummaryColumns)
        out << ',' << outputTable()[static_cast<int>(result.result)].id;
    out << ",error\r\n";
    forEachCaseSummary(file.store(), plainNumberFormat(), [&](const CaseSummary& summary) {
        const std::vector<std::string> fields = caseColumn(summary, plainNumberFormat(), false);
        for (std::size_t i = 0; i < fields.size(); ++i)
            out << (i > 0 ? "," : "") << csvField(fields[i]);
        if (!(out << "\r\n")) throw OutputFailed{};
    });
}

// A row per field, a column per case, each column as wide as its widest text.
void writeText(CaseFile& file, const LocaleFormat& fmt, std::ostream& out) {
    std::vector<std::string> labels{"Case"};
    for (const InputDef& def : inputTable())
        labels.emplace_back(def.id);
    for (const SummaryColumn& result : kSummaryColumns)
        labels.emplace_back(result.caption);
    labels.emplace_back("Error");
    std::vector<std::vector<std::string>> columns{labels};
    bool anyFailed = false;
    forEachCaseSummary(file.store(), fmt, [&](const CaseSummary& summary) {
        columns.push_back(caseColumn(summary, fmt, true));
        anyFailed = anyFailed || summary.failure.has_value();
    });
    const std::size_t rows = labels.size() - (anyFailed ? 0 : 1);
    std::vector<std::size_t> widths;
    for (const auto& column : columns) {
        std::size_t width = 0;
        for (std::size_t r = 0; r < rows; ++r)
            width = std::max(width, utf8::codePointCount(column[r]));
        widths.push_back(width);
    }
    for (std::size_t r = 0; r < rows; ++r) {
        std::string text;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string& cell = columns[c][r];
            const std::string pad(widths[c] - utf8::codePointCount(cell), ' ');
            // Labels to the left, amounts to the right, names and messages to the left.
            const bool right = c > 0 && r > 0 && r < labels.size() - 1;
            text += (c > 0 ? "  " : "") + (right ? pad + cell : cell + pad);
        }
        text.erase(text.find_last_not_of(' ') + 1);
        out << text << '\n';
    }
}

} // namespace

int compareCommand(const CommandContext& context) {
    const std::string format = formatOption(context.line, "compare");
    CaseFile file = commandCaseFile(context, CaseFileAccess::readOnly);
    file.store(); // a file that cannot be opened leaves the output empty
    if (format == "csv")
        writeCsv(file, csvOutput(context));
    else
        writeText(file, context.env.fmt, context.out);
    file.close();
    return kExitOk;
}

} // namespace varelto::cli
