// report: the data-and-results report of a case as lines of text or a PDF page, and with
// --head N the totals for a pen.

#include "report/report.h"
#include "analysis/pen.h"
#include "cli/cli_internal.h"
#include "cli/pdf_output.h"

#include <ostream>

namespace varelto::cli {

namespace {

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// "2024-03-05" -> 5 March 2024; anything else, or a day the month lacks, is refused.
CalendarDate parseDate(const std::string& text) {
    const UsageError bad{"invalid date '" + text + "', expected YYYY-MM-DD"};
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') throw bad;
    auto number = [&](std::size_t from, std::size_t length) {
        int value = 0;
        for (std::size_t i = from; i < from + length; ++i) {
            if (text[i] < '0' || text[i] > '9') throw bad;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const CalendarDate date{number(0, 4), number(5, 2), number(8, 2)};
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1) throw bad;
    const int days = kMonthDays[date.month - 1] + (date.month == 2 && isLeapYear(date.year));
    if (date.day > days) throw bad;
    return date;
}

// The shown texts of a case: what its seventeen boxes and fifteen labels hold.
ReportTexts shownTexts(const CurrentCase& current, const BudgetResults& results,
                       const CalendarDate& date, const LocaleFormat& fmt) {
    ReportTexts texts;
    texts.caseLabel = visibleName(current.label);
    texts.dateLabel = formatDate(date, fmt);
    for (std::size_t i = 0; i < kInputCount; ++i)
        texts.inputs[i] = displayText(inputTable()[i], current.inputs.positions[i], fmt);
    texts.results = results.texts;
    return texts;
}

// The pen totals for --head N, after the report's lines.
void writePenTotals(const BudgetResults& results, std::int32_t head, const LocaleFormat& fmt,
                    std::ostream& out) {
    const PenTotals totals = penTotals(results, head, fmt);
    out << "\nFor a pen of " << head << " head:\n";
    for (const PenTotalName& name : kPenTotalNames)
        if (const auto& amount = totals[name.total])
            out << name.caption << " = " << amount->text << '\n';
}

} // namespace

std::string headRefusal(std::string_view text) {
    return "--head wants a whole number from " + headRangeText() + ", not '" + std::string(text) +
           "'";
}

std::optional<std::int32_t> headOption(const CommandLine& line) {
    const auto text = lastValue(line, "--head");
    if (!text) return std::nullopt;
    const std::optional<std::int32_t> head = parseWholeNumber(*text);
    if (!head || *head < 1 || *head > kMaxHead) throw UsageError{headRefusal(*text)};
    return head;
}

int reportCommand(const CommandContext& context) {
    const CommandLine& line = context.line;
    const Environment& env = context.env;
    const std::optional<std::int32_t> head = headOption(line);
    if (head && lastValue(line, "--pdf"))
        throw UsageError{"--head adds lines to the printed report, not to the PDF page"};
    CalendarDate date = env.today;
    if (const auto text = lastValue(line, "--date")) date = parseDate(*text);
    const CurrentCase current = buildCase(context);
    const BudgetResults results = recalculate(current.inputs, env.fmt);
    const std::vector<std::string> lines = buildReport(shownTexts(current, results, date, env.fmt));
    if (const auto pdf = lastValue(line, "--pdf")) {
        std::string error;
        if (!writeReportPdfFile(*pdf, lines, error)) throw Stop{{error}, kExitStoreFailure};
        return kExitOk;
    }
    for (const std::string& text : lines)
        context.out << text << '\n';
    if (head) writePenTotals(results, *head, env.fmt, context.out);
    return kExitOk;
}

} // namespace varelto::cli
