// report: the data-and-results report of a case as lines of text or a PDF page; with --head N
// the totals for a pen and the return on capital, with --equity PCT also on equity.

#include "report/report.h"
#include "analysis/limits.h"
#include "analysis/pen.h"
#include "cli/cli_internal.h"
#include "cli/pdf_output.h"
#include "screen/whatif_targets.h"

#include <array>
#include <ostream>

namespace varelto::cli {

namespace {

// The Gregorian rule: 2024 passes the first test, 1900 fails both, and 2000 passes only by the
// last.
bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// "2024-03-05" -> 5 March 2024; anything else, or a day the month lacks, is refused.
CalendarDate parseDate(const std::string& text) {
    // Built before the checks so that each of them, the one inside the lambda too, throws the same
    // message quoting the whole text.
    const UsageError bad{"invalid date '" + text + "', expected YYYY-MM-DD"};
    // Length and dashes come first because the fixed offsets read below rely on ten characters;
    // "2024-3-5" has eight and stops here.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') throw bad;
    // Digits alone are taken, so a sign or a space is refused. "03" gives 0, then 0 * 10 + 3 = 3,
    // and with four digits at most the int cannot overflow.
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
    // The month has to be in range before it picks an entry of kMonthDays: 0 or 13 would read
    // outside the twelve.
    if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1) throw bad;
    // The condition adds 0 or 1: February 2024 gets 28 + 1 = 29 days, February 2023 keeps 28, so
    // "2023-02-29" is refused.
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
    // One index serves the input table, the case's positions and the report's boxes, so the three
    // must keep the same order.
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
    // A total that has no amount is left out, caption and all, rather than printed as an empty
    // line.
    for (const PenTotalName& name : kPenTotalNames)
        if (const auto& amount = totals[name.total])
            out << name.caption << " = " << amount->text << '\n';
}

// "Return on capital = 1.98 % for the days on feed, 5.08 % a year simple, 5.16 % a year
// compounded".
void writeMoneyReturn(std::string_view caption, const MoneyReturn& figures, const LocaleFormat& fmt,
                      std::ostream& out) {
    const std::array<std::string, 3> texts = moneyReturnTexts(figures, fmt);
    out << caption << " = " << texts[0] << " for the days on feed, " << texts[1]
        << " a year simple, " << texts[2] << " a year compounded\n";
}

// --equity PCT, a percentage above 0 and at most 100, given with --head.
std::optional<double> equityOption(const CommandLine& line, const LocaleFormat& fmt, bool head) {
    // An empty result means the option was not given; a value that is given but cannot be used
    // throws instead, so the caller need not tell the two apart.
    const auto text = lastValue(line, "--equity");
    if (!text) return std::nullopt;
    // Tested before the number is read, so a lone --equity gets this message even when its value
    // is unreadable too.
    if (!head) throw UsageError{"--equity goes with --head"};
    const std::optional<double> share = readAmount(*text, fmt, AmountKind::number);
    if (!share)
        throw Stop{{"varelto-cli: --equity wants a percentage in your locale's number format, "
                    "not '" +
                    *text + "'"},
                   kExitUsage};
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // as well. 0 is refused and 100 accepted.
    if (!(*share > 0.0 && *share <= kPercent))
        throw Stop{{"varelto-cli: " + std::string(refusalMessage(TargetRefusal::equityOutOfRange))},
                   kExitUsage};
    return share;
}

} // namespace

std::string headRefusal(std::string_view text) {
    return "--head wants a whole number from " + headRangeText() + ", not '" + std::string(text) +
           "'";
}

// Empty only when --head is absent; unreadable text throws. The risk command reads its head count
// through this as well.
std::optional<std::int32_t> headOption(const CommandLine& line, const LocaleFormat& fmt) {
    const auto text = lastValue(line, "--head");
    if (!text) return std::nullopt;
    const std::optional<std::int32_t> head = readHeadCount(*text, fmt);
    if (!head) throw UsageError{headRefusal(*text)};
    return head;
}

// Options are checked before the case is built, so a usage error costs no calculation. One
// recalculation then feeds the report lines, the pen totals and the returns, which keeps their
// figures in step.
int reportCommand(const CommandContext& context) {
    const CommandLine& line = context.line;
    const Environment& env = context.env;
    const std::optional<std::int32_t> head = headOption(line, env.fmt);
    if (head && lastValue(line, "--pdf"))
        throw UsageError{"--head adds lines to the printed report, not to the PDF page"};
    // Because --equity needs --head and --head excludes --pdf, --equity together with --pdf is
    // refused as well.
    const std::optional<double> equity = equityOption(line, env.fmt, head.has_value());
    CalendarDate date = env.today;
    if (const auto text = lastValue(line, "--date")) date = parseDate(*text);
    const CurrentCase current = buildCase(context);
    const BudgetResults results = recalculate(current.inputs, env.fmt);
    const std::vector<std::string> lines = buildReport(shownTexts(current, results, date, env.fmt));
    if (const auto pdf = lastValue(line, "--pdf")) {
        std::string error;
        // The message written into error becomes the whole text of the Stop. On success nothing
        // goes to context.out.
        if (!writeReportPdfFile(*pdf, lines, error)) throw Stop{{error}, kExitStoreFailure};
        return kExitOk;
    }
    for (const std::string& text : lines)
        context.out << text << '\n';
    if (head) {
        writePenTotals(results, *head, env.fmt, context.out);
        writeMoneyReturn(kReturnOnCapitalCaption, returnOnCapital(results), env.fmt, context.out);
    }
    // equity is set only when head is, so this line always follows the return on capital printed
    // above.
    if (equity)
        writeMoneyReturn(kReturnOnEquityCaption, returnOnCapital(results, equity), env.fmt,
                         context.out);
    return kExitOk;
}

} // namespace varelto::cli
