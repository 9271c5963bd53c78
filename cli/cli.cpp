#include "cli/cli.h"

#include "analysis/pen.h"
#include "cases/case_store.h"
#include "cli/cli_internal.h"
#include "cli/pdf_output.h"
#include "cli/text_io.h"
#include "interchange/case_csv_import.h"
#include "model/budget.h"
#include "model/messages.h"
#include "report/report.h"
#include "userlocale/charset.h"
#include "varelto_version.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <utility>

namespace varelto::cli {

namespace {

constexpr std::string_view kProgram = "varelto-cli";
constexpr OptionDef kFileOption{"--file", "PATH"};

// The options that build a case, in the order the usage shows them.
constexpr OptionDef kCaseOption{"--case", "NAME"};
constexpr OptionDef kPosOption{"--pos", "ID=N", true};
constexpr OptionDef kSetOption{"--set", "ID=TEXT", true};

constexpr std::string_view kUsageCase =
    R"(A case starts as the default case ("Default Screen"); its options apply left to right:
  --case NAME     loads every saved case of that name in file order (the last one decides)
  --pos ID=N      sets input ID to position N (brought into the input's range)
  --set ID=TEXT   types TEXT into input ID's box (in your locale's number format)
)";
constexpr std::string_view kUsageTail =
    R"(
Amounts (--target, --equity, the prices and percentages of risk) are typed in your locale's
number format, as into a box.
solve finds, with the other inputs held, the highest ration charge and purchase price and
the lowest selling price at which the net return per head (GretMV) still meets the target:
  per-head    GretMV >= AMOUNT (the default mode)
  per-day     GretMV >= AMOUNT * days on feed
  pen         GretMV >= AMOUNT / N, for a pen of --head N head
  roe         GretMV >= AMOUNT / 100 * (PCT / 100) * capital, with --equity PCT percent of
              the capital (purchase cost plus variable costs) put in as equity
  annual-roe  as roe, with AMOUNT percent a year: times days on feed / 365

risk takes the futures price at sale as lognormal (mean PRICE, default the selling price;
--volatility PCT a year, default 15) over the days on feed, and the basis as normal (default
the selling price minus the futures price, --basis-sd 0). Prices are $ per CWT; --commission
is paid on the futures and the put, the premiums per CWT of ending weight. CSV gives
probabilities with 4 decimals and amounts per head with 2. Quantity risk, margin calls and
feed prices are left out.

Names keep their first 30 characters, each in the Windows-1252 set ("?" for any other);
save says on stderr when it stored a name other than the one given. Arguments and output
use your locale's character set (export --format json is always UTF-8).

Exit status: 0 done, 1 case file failure, case not found or a file to import that cannot
be read, 2 usage error, refused input value or refused file to import, 3 failed
recalculation (or a target per day or per year, or a price risk, on a case whose days on
feed are not above 0), 4 the output could not be written (a full disk, a closed pipe), 5 an
unexpected failure (memory ran out).
)";

} // namespace

const std::vector<CommandDef>& commandTable() {
    static const std::string reportSummary =
        "Prints the data-and-results report of a case, one line per report line, or writes the "
        "printed page as a PDF file. --head adds the totals for a pen of N head (" +
        headRangeText() + ").";
    static const std::vector<CommandDef> table = {
        {"report",
         {},
         {{"--date", "YYYY-MM-DD"},
          kCaseOption,
          kPosOption,
          kSetOption,
          {"--pdf", "FILE"},
          {"--head", "N"}},
         reportSummary,
         reportCommand},
        {"list", {}, {}, "Prints the names of the saved cases in file order.", listCommand},
        {"save",
         {{"NAME", "a case name"}},
         {kCaseOption, kPosOption, kSetOption},
         "Appends a case to the case file under NAME.",
         saveCommand},
        {"delete",
         {{"NAME", "a case name"}},
         {},
         "Removes the first saved case of that name.",
         deleteCommand},
        {"export",
         {},
         {{"--format", "csv|json"}},
         "Prints every saved case with its results.",
         exportCommand},
        {"import",
         {{"FILE", "a file"}},
         {},
         "Appends the cases of a CSV file as export writes it, after checking every row: one "
         "problem and nothing is written.",
         importCommand},
        {"grid",
         {},
         {{"--rows", "ID=FROM:TO:STEP", false, true},
          {"--cols", "ID=FROM:TO:STEP", false, true},
          kCaseOption,
          kPosOption,
          kSetOption,
          {"--format", "text|csv"}},
         "Net return per head over a grid of two inputs.",
         gridCommand},
        {"solve",
         {},
         {{"--target", "AMOUNT"},
          {"--mode", "per-head|per-day|pen|roe|annual-roe"},
          {"--head", "N"},
          {"--equity", "PCT"},
          kCaseOption,
          kPosOption,
          kSetOption,
          {"--format", "text|csv"}},
         "The limit ration charge, purchase price and selling price for a target net return "
         "(default 0).",
         solveCommand},
        {"risk",
         {},
         {{"--volatility", "PCT"},
          {"--futures", "PRICE"},
          {"--basis", "PRICE"},
          {"--basis-sd", "PRICE"},
          {"--commission", "PRICE"},
          {"--put", "STRIKE:PREMIUM"},
          {"--lrp", "COVERAGE:PREMIUM"},
          {"--target", "AMOUNT"},
          kCaseOption,
          kPosOption,
          kSetOption,
          {"--format", "text|csv"}},
         "The chance of a loss and the spread of the net return per head when the selling "
         "price is not known until the sale: unprotected (cash), hedged with futures, and with "
         "a put or LRP insurance when given.",
         riskCommand},
        {"compare",
         {},
         {{"--format", "text|csv"}},
         "Every saved case side by side: its inputs, days on feed, total costs, net return and "
         "break-even prices.",
         compareCommand},
    };
    return table;
}

namespace {

constexpr std::size_t kUsageWidth = 92;

// Words joined into lines of at most kUsageWidth columns, each after `indent`.
void appendWrapped(std::string& text, const std::vector<std::string>& words, std::size_t first,
                   std::size_t indent) {
    std::size_t column = first;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0 && column + 1 + words[i].size() > kUsageWidth) {
            text += '\n' + std::string(indent, ' ');
            column = indent;
        } else if (i > 0) {
            text += ' ';
            ++column;
        }
        text += words[i];
        column += words[i].size();
    }
    text += '\n';
}

std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t blank = std::min(text.find(' ', from), text.size());
        if (blank > from) words.emplace_back(text.substr(from, blank - from));
        from = blank + 1;
    }
    return words;
}

} // namespace

// The notes after the commands: the case options, the case file, the inputs, the modes.
std::string usageTail() {
    std::string text = std::string(kUsageCase) +
                       "Every command takes --file PATH, the case file (default " +
                       std::string(kDefaultCaseFile) + ").\n";
    const std::string_view heading = "Input identifiers: ";
    std::vector<std::string> ids;
    for (const InputDef& def : inputTable())
        ids.emplace_back(def.id);
    text += heading;
    appendWrapped(text, ids, heading.size(), 2);
    return text + std::string(kUsageTail);
}

namespace {

// A command's two entries in the help: its synopsis and, below it, what it does.
void appendCommandHelp(std::string& text, const CommandDef& command) {
    std::vector<std::string> words{std::string(command.name)};
    for (const PositionalDef& positional : command.positionals)
        words.emplace_back(positional.value);
    for (const OptionDef& option : command.options) {
        std::string word = std::string(option.name) + ' ' + std::string(option.value);
        if (!option.required) word = '[' + word + ']';
        words.push_back(word + (option.repeats ? "..." : ""));
    }
    text += "  ";
    appendWrapped(text, words, 2, 3 + command.name.size());
    text += "      ";
    appendWrapped(text, wordsOf(command.summary), 6, 6);
}

std::string buildUsage() {
    std::string text = "Usage: varelto-cli COMMAND [OPTIONS]\n\nCommands:\n";
    for (const CommandDef& command : commandTable())
        appendCommandHelp(text, command);
    text += "  --help, -h, help [COMMAND]\n      shows this text, or one command's part of it\n";
    text += "  --version\n      shows the name and version\n";
    return text + '\n' + usageTail();
}

// `varelto-cli solve --help`: the command's own entry, then what every command shares.
std::string commandUsage(const CommandDef& command) {
    std::string text = "Usage: varelto-cli ";
    text += command.name;
    text += " [OPTIONS]\n\n";
    appendCommandHelp(text, command);
    return text + '\n' + usageTail();
}

bool asksForHelp(std::string_view arg) {
    return arg == "--help" || arg == "-h" || arg == "help";
}

const CommandDef* findCommand(std::string_view name) {
    for (const CommandDef& command : commandTable())
        if (command.name == name) return &command;
    return nullptr;
}

bool allows(const CommandDef& command, std::string_view option) {
    if (option == kFileOption.name) return true;
    return std::any_of(command.options.begin(), command.options.end(),
                       [&](const OptionDef& def) { return def.name == option; });
}

CommandLine parseCommandLine(const CommandDef& command, const std::vector<std::string>& args) {
    const std::string name(command.name);
    CommandLine line;
    bool onlyPositionals = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!onlyPositionals && arg == "--") {
            onlyPositionals = true;
        } else if (!onlyPositionals && (arg == "--help" || arg == "-h")) {
            line.help = true;
        } else if (!onlyPositionals && arg.starts_with("--")) {
            if (!allows(command, arg)) throw UsageError{"unknown option '" + arg + "' for " + name};
            if (i + 1 >= args.size()) throw UsageError{"option " + arg + " needs a value"};
            line.options.push_back({arg, args[++i]});
        } else {
            line.positionals.push_back(arg);
        }
    }
    if (line.help) return line;
    const std::size_t wanted = command.positionals.size();
    if (line.positionals.size() < wanted)
        throw UsageError{name + " needs " +
                         std::string(command.positionals[line.positionals.size()].what)};
    if (line.positionals.size() > wanted)
        throw UsageError{"unexpected argument '" + line.positionals[wanted] + "'"};
    return line;
}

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

std::pair<const InputDef*, std::string> splitAssignment(const Option& option) {
    const std::size_t equals = option.value.find('=');
    if (equals == std::string::npos)
        throw UsageError{option.name + " wants ID=VALUE, not '" + option.value + "'"};
    return {&inputNamed(option.value.substr(0, equals)), option.value.substr(equals + 1)};
}

Stop notFound(const std::string& name, const std::string& path) {
    return Stop{{"No case named '" + visibleName(name) + "' in " + shownPath(path)},
                kExitStoreFailure};
}

std::size_t indexOf(const InputDef& def) {
    return static_cast<std::size_t>(&def - inputTable().data());
}

void applyPos(CurrentCase& current, const Option& option) {
    const auto [def, text] = splitAssignment(option);
    const std::optional<std::int32_t> position = parseWholeNumber(text);
    if (!position)
        throw UsageError{"--pos " + std::string(def->id) + " wants a whole number, not '" + text +
                         "'"};
    current.inputs.positions[indexOf(*def)] = clampPosition(*def, *position);
}

// As if TEXT were typed into the box: an emptied box first gets its empty text.
void applySet(CurrentCase& current, const Option& option, const LocaleFormat& fmt) {
    const auto [def, typed] = splitAssignment(option);
    const std::string text = typed.empty() ? emptyText(*def, fmt) : typed;
    const TypedCheck check = checkTyped(*def, text, fmt);
    switch (check.outcome) {
    case TypedCheck::Outcome::accepted:
        current.inputs.positions[indexOf(*def)] = check.position;
        return;
    case TypedCheck::Outcome::outOfRange: {
        std::vector<std::string> lines;
        for (std::string_view part : rejectionLines(*def))
            lines.emplace_back(part);
        throw Stop{lines, kExitUsage};
    }
    case TypedCheck::Outcome::notANumber:
    case TypedCheck::Outcome::overflow:
        throw Stop{{withFullStop(check.error)}, kExitUsage};
    }
}

// As opening a case in the window: every record of the name in file order, positions
// brought into range, the last record deciding; the case label becomes the name.
void applyCase(CurrentCase& current, const std::string& name, CaseFile& file) {
    bool found = false;
    file.store().forEachCaseNamed(name, [&](const CaseRecord& record) {
        found = true;
        current.label = record.name();
        current.inputs = clampedInputs(record.inputs());
    });
    if (!found) throw notFound(name, file.path());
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

std::string formatOption(const CommandLine& line, std::string_view command) {
    const auto& table = commandTable();
    const auto def = std::find_if(table.begin(), table.end(),
                                  [&](const CommandDef& d) { return d.name == command; });
    const auto option = std::find_if(def->options.begin(), def->options.end(),
                                     [](const OptionDef& o) { return o.name == "--format"; });
    // "text|csv": the values allowed, the first the default.
    std::vector<std::string_view> allowed;
    for (std::string_view rest = option->value;;) {
        const std::size_t bar = rest.find('|');
        allowed.push_back(rest.substr(0, bar));
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    const std::string format = lastValue(line, "--format").value_or(std::string(allowed.front()));
    if (std::find(allowed.begin(), allowed.end(), format) != allowed.end()) return format;
    std::string message = "unknown " + std::string(command) + " format '" + format + "' (";
    for (std::size_t i = 0; i < allowed.size(); ++i) {
        if (i > 0) message += i + 1 == allowed.size() ? " or " : ", ";
        message += allowed[i];
    }
    throw UsageError{message + ")"};
}

std::string headRefusal(std::string_view text) {
    return "--head wants a whole number from " + headRangeText() + ", not '" + std::string(text) +
           "'";
}

namespace {

std::optional<std::int32_t> headOption(const CommandLine& line) {
    const auto text = lastValue(line, "--head");
    if (!text) return std::nullopt;
    const std::optional<std::int32_t> head = parseWholeNumber(*text);
    if (!head || *head < 1 || *head > kMaxHead) throw UsageError{headRefusal(*text)};
    return head;
}

} // namespace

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

int listCommand(const CommandContext& context) {
    std::ostream& out = context.out;
    CaseFile file = commandCaseFile(context, CaseFileAccess::readOnly);
    file.store().forEachCase([&](const CaseRecord& record) {
        if (!(out << shownName(record) << '\n')) throw OutputFailed{};
    });
    file.close();
    return kExitOk;
}

// As the window's SAVE: the case is recalculated first, and only a case that recalculates is
// appended. The lock is held from reading --case to the append.
int saveCommand(const CommandContext& context) {
    const CommandLine& line = context.line;
    const LocaleFormat& fmt = context.env.fmt;
    std::ostream& err = context.err;
    const std::string& name = line.positionals[0];
    if (name.empty()) throw Stop{{"Please enter a name"}, kExitUsage};
    CaseFile file = commandCaseFile(context, CaseFileAccess::createIfMissing, true);
    const CurrentCase current = buildCase(line, fmt, file);
    recalculate(current.inputs, fmt);
    const CaseRecord record = makeCaseRecord(name, current.inputs);
    file.store().appendCase(record);
    file.close();
    if (record.name() != name) err << renamedNotice(record) << '\n';
    return kExitOk;
}

// One pass under the lock: finding the name and removing its first record. A name matches in
// its stored form, so "Steer😀" finds "Steer?": the user is told which name was matched.
int deleteCommand(const CommandContext& context) {
    const CommandLine& line = context.line;
    const std::string& name = line.positionals[0];
    CaseFile file = commandCaseFile(context, CaseFileAccess::readWrite);
    const bool found = file.store().deleteFirstCaseNamed(name);
    file.close();
    if (!found) throw notFound(name, file.path());
    const std::string stored = makeCaseRecord(name, BudgetInputs{}).name();
    if (stored != name)
        context.err << "Deleted the case stored as '" << visibleName(stored)
                    << "': a name keeps its first 30 characters, and characters outside "
                       "Windows-1252 are stored as '?'\n";
    return kExitOk;
}

namespace {

int runParsed(const std::vector<std::string>& args, std::ostream& out, std::ostream& utf8Out,
              std::ostream& err, const Environment& env) {
    const std::string_view usage = usageText();
    return guarded(err, [&] {
        if (args.empty()) throw UsageError{"no command given"};
        const std::string& name = args[0];
        if (name == "--version") {
            if (args.size() > 1) throw UsageError{"unexpected argument '" + args[1] + "'"};
            out << kProgram << ' ' << VARELTO_VERSION << '\n';
            return int{kExitOk};
        }
        if (asksForHelp(name)) {
            if (args.size() > 2) throw UsageError{"unexpected argument '" + args[2] + "'"};
            if (args.size() == 2) {
                const CommandDef* command = findCommand(args[1]);
                if (command == nullptr) throw UsageError{"unknown command '" + args[1] + "'"};
                out << commandUsage(*command);
            } else {
                out << usage;
            }
            return int{kExitOk};
        }
        const CommandDef* command = findCommand(name);
        if (command == nullptr) throw UsageError{"unknown command '" + name + "'"};
        const CommandLine line =
            parseCommandLine(*command, std::vector<std::string>(args.begin() + 1, args.end()));
        if (line.help) {
            out << commandUsage(*command);
            return int{kExitOk};
        }
        return command->handler({line, out, utf8Out, err, env});
    });
}

// Why standard output failed, when the stream can tell.
std::string outputFailureReason(std::ostream& out) {
    if (const auto* fd = dynamic_cast<const FdOutputBuffer*>(out.rdbuf());
        fd != nullptr && fd->error() != 0)
        return std::string(": ") + std::strerror(fd->error());
    return {};
}

} // namespace

std::optional<std::string> lastValue(const CommandLine& line, std::string_view name) {
    std::optional<std::string> value;
    for (const Option& option : line.options)
        if (option.name == name) value = option.value;
    return value;
}

std::string casePath(const CommandLine& line) {
    return lastValue(line, "--file").value_or(std::string(kDefaultCaseFile));
}

CaseFile commandCaseFile(const CommandContext& context, CaseFileAccess access, bool lockAcross) {
    std::string path = casePath(context.line);
    std::ostream& err = context.err;
    CaseFileWait wait;
    wait.waiting = [&err, path](bool first) {
        if (first)
            err << shownPath(path) << ": waiting for another program that is using it\n"
                << std::flush;
    };
    return CaseFile(path, access, std::move(wait), lockAcross);
}

std::string shownName(const CaseRecord& record) {
    return visibleName(record.name());
}

const InputDef& inputNamed(std::string_view id) {
    const InputDef* def = findInput(id);
    if (def == nullptr) throw UsageError{"unknown input '" + std::string(id) + "'"};
    return *def;
}

CurrentCase buildCase(const CommandContext& context) {
    CaseFile file = commandCaseFile(context, CaseFileAccess::readOnly);
    const CurrentCase current = buildCase(context.line, context.env.fmt, file);
    file.close();
    return current;
}

CurrentCase buildCase(const CommandLine& line, const LocaleFormat& fmt, CaseFile& file) {
    const NamedCase start = defaultCase();
    CurrentCase current{start.name, start.inputs};
    for (const Option& option : line.options) {
        if (option.name == "--case")
            applyCase(current, option.value, file);
        else if (option.name == "--pos")
            applyPos(current, option);
        else if (option.name == "--set")
            applySet(current, option, fmt);
    }
    return current;
}

BudgetResults recalculate(const BudgetInputs& inputs, const LocaleFormat& fmt) {
    BudgetResults results = computeBudget(inputs, fmt);
    if (results.failure)
        throw Stop{{withFullStop(std::string(failureMessage(results.failure->kind)))},
                   kExitRecalcFailure};
    return results;
}

std::string_view usageText() {
    static const std::string usage = buildUsage();
    return usage;
}

int guarded(std::ostream& err, const std::function<int()>& body) {
    try {
        return body();
    } catch (const Stop& stop) {
        for (const std::string& text : stop.lines)
            err << text << '\n';
        if (stop.withUsage) err << '\n' << usageText();
        return stop.status;
    } catch (const IoError& error) {
        // Every case-file error names the file (or the folder) it is about.
        if (!error.place().empty()) err << error.place() << ": ";
        err << withFullStop(error.what()) << '\n';
        return kExitStoreFailure;
    } catch (const std::bad_alloc&) {
        err << kProgram << ": out of memory\n";
        return kExitUnexpected;
    } catch (const std::exception& error) {
        err << kProgram << ": " << withFullStop(error.what()) << '\n';
        return kExitUnexpected;
    }
}

std::optional<std::int32_t> parseWholeNumber(std::string_view text) {
    // Only a sign and decimal digits: the box's reader would also take blanks and "$1F".
    if (text.find_first_not_of("+-0123456789") != std::string_view::npos) return std::nullopt;
    const WholeRead read = readWhole(text);
    if (read.status != ReadStatus::ok) return std::nullopt;
    return read.value;
}

namespace {

// Arguments and text output are converted at this edge; inside, everything is UTF-8.
int runConverted(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const Environment& env) {
    std::vector<std::string> utf8Args = args;
    std::optional<CharsetOutputBuffer> outText;
    std::optional<CharsetOutputBuffer> errText;
    if (!env.codeset.empty()) {
        for (std::string& arg : utf8Args)
            arg = convertToUtf8(env.codeset, arg).value_or(arg);
        outText.emplace(*out.rdbuf(), env.codeset);
        errText.emplace(*err.rdbuf(), env.codeset);
    }
    std::ostream textOut(outText ? &*outText : out.rdbuf());
    std::ostream textErr(errText ? &*errText : err.rdbuf());
    int status = runParsed(utf8Args, textOut, out, textErr, env);
    textOut.flush();
    out.flush();
    if (!textOut || !out) {
        textErr << kProgram << ": cannot write the output" << outputFailureReason(out) << '\n';
        if (status == kExitOk) status = kExitOutputFailure;
    }
    textErr.flush();
    return status;
}

} // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const Environment& env) {
    // What the conversions at the edge throw (memory running out) is told on the raw stderr.
    return guarded(err, [&] { return runConverted(args, out, err, env); });
}

} // namespace varelto::cli
