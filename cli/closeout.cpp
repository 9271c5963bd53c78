// closeout: a case as the pen really went beside its budget, and what explains the difference.
// The budget is built by the case options; the actual starts as a copy of it and takes the
// --actual-case, --actual-link, --actual-pos and --actual-set options in their order.
//
//   varelto-cli closeout --case Steers --actual-set SellPrice=72.85
//     -> the inputs and results side by side, then "Selling price = ($23.96)" and its words

#include "analysis/closeout.h"
#include "analysis/pen.h"
#include "cli/cli_internal.h"
#include "cli/pdf_output.h"
#include "interchange/case_rows.h"
#include "report/closeout_report.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <ostream>

namespace varelto::cli {

namespace {

// The actual's options as the case options they stand for.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kActualOptions = {{
    {"--actual-case", "--case"},
    {"--actual-link", "--link"},
    {"--actual-pos", "--pos"},
    {"--actual-set", "--set"},
}};

// The budget's case options, then the actual's renamed: the actual is the budget changed.
CommandLine actualLine(const CommandLine& line) {
    CommandLine out;
    std::vector<Option> changes;
    for (const Option& option : line.options) {
        const auto* actual = std::ranges::find(
            kActualOptions, option.name, &std::pair<std::string_view, std::string_view>::first);
        if (actual == kActualOptions.end())
            out.options.push_back(option);
        else
            changes.push_back({std::string(actual->second), option.value});
    }
    out.options.insert(out.options.end(), changes.begin(), changes.end());
    return out;
}

// A failed budget on either side stops the command, as a failed report does.
void refuseFailure(CloseoutSide side, const BudgetValues& values) {
    if (values.failure) throw Stop{{refusalText({side, *values.failure})}, kExitRecalcFailure};
}

// "section,id,caption,budget,actual,difference,words": a row per input, result and driver,
// then the total; numbers as export writes them.
void writeCsv(const CloseoutTexts& texts, std::ostream& out) {
    const auto row = [&](std::initializer_list<std::string_view> fields) {
        std::string text;
        for (std::string_view field : fields) {
            if (!text.empty()) text += ',';
            text += csvField(field);
        }
        if (!(out << text << "\r\n")) throw OutputFailed{};
    };
    out << "section,id,caption,budget,actual,difference,words\r\n";
    for (const CloseoutRow& input : texts.inputs)
        row({"input", input.id, input.caption, input.budget, input.actual, input.difference, ""});
    for (const CloseoutRow& result : texts.results)
        row({"result", result.id, result.caption, result.budget, result.actual, result.difference,
             ""});
    for (std::size_t d = 0; d < texts.drivers.size(); ++d) {
        std::string ids;
        for (int i = 0; i < kDrivers[d].count; ++i) {
            if (i > 0) ids += ' ';
            ids += inputDef(kDrivers[d].inputs[static_cast<std::size_t>(i)]).id;
        }
        row({"driver", ids, texts.drivers[d].caption, "", "", texts.drivers[d].amount,
             texts.drivers[d].words});
    }
    row({"total", outputTable()[static_cast<std::size_t>(OutputId::netReturn)].id,
         texts.total.caption, "", "", texts.total.amount, ""});
}

} // namespace

int closeoutCommand(const CommandContext& context) {
    const CommandLine& line = context.line;
    const LocaleFormat& fmt = context.env.fmt;
    const std::string format = formatOption(line, "closeout");
    const std::optional<std::int32_t> head = headOption(line, fmt);
    const auto pdf = lastValue(line, "--pdf");
    if (pdf && format == "csv") throw UsageError{"--pdf writes the printed page, not CSV"};
    CaseFile file = commandCaseFile(context, CaseFileAccess::readOnly);
    const CurrentCase budget = buildCase(context, file);
    const CommandLine actualOptions = actualLine(line);
    const CommandContext actualContext{actualOptions, context.out, context.utf8Out,
                                       context.err,   context.env, context.ranges};
    const CurrentCase actual = buildCase(actualContext, file);
    file.close();
    tellLinkNotice(context.err, budget);
    tellLinkNotice(context.err, actual);

    const Closeout numbers = closeout(budget.inputs, actual.inputs);
    refuseFailure(CloseoutSide::budget, numbers.budget);
    refuseFailure(CloseoutSide::actual, numbers.actual);
    if (format == "csv") {
        writeCsv(closeoutTexts(numbers, budget.inputs, actual.inputs, plainNumberFormat(), head),
                 context.out);
        return kExitOk;
    }
    const std::vector<std::string> lines =
        closeoutReport(visibleName(budget.label), visibleName(actual.label),
                       closeoutTexts(numbers, budget.inputs, actual.inputs, fmt, head), head);
    if (pdf) {
        std::string error;
        if (!writeReportPdfFile(*pdf, lines, error)) throw Stop{{error}, kExitStoreFailure};
        return kExitOk;
    }
    for (const std::string& text : lines)
        context.out << text << '\n';
    return kExitOk;
}

} // namespace varelto::cli
