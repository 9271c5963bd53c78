#include "cli/cli.h"

#include "cases/case_store.h"
#include "cli/cli_internal.h"
#include "model/messages.h"
#include "cli/pdf_output.h"
#include "cli/text_io.h"
#include "model/budget.h"
#include "report/report.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <utility>

namespace varelto::cli {

namespace {

constexpr std::string_view kProgram = "varelto-cli";
constexpr std::string_view kDefaultFile = "varelto.dat";

constexpr std::string_view kUsage =
    R"(Usage: varelto-cli COMMAND [OPTIONS]

Commands:
  report [--date YYYY-MM-DD] [--case NAME] [--pos ID=N]... [--set ID=TEXT]... [--pdf FILE]
      Prints the data-and-results report of a case, one line per report line, or writes
      the printed page as a PDF file.
  list                          Prints the names of the saved cases in file order.
  save NAME [--case NAME] [--pos ID=N]... [--set ID=TEXT]...
                                Appends a case to the case file under NAME.
  delete NAME                   Removes the first saved case of that name.
  export [--format csv|json]    Prints every saved case with its results.
  import FILE                   Appends the cases of a CSV file as export writes it.
  grid --rows ID=FROM:TO:STEP --cols ID=FROM:TO:STEP [--case NAME] [--pos ID=N]...
       [--set ID=TEXT]... [--format text|csv]
                                Net return per head over a grid of two inputs.

A case starts as the default case ("Default Screen"); its options apply left to right:
  --case NAME     loads every saved case of that name in file order (the last one decides)
  --pos ID=N      sets input ID to position N (brought into the input's range)
  --set ID=TEXT   types TEXT into input ID's box (in your locale's number format)
Every command takes --file PATH, the case file (default varelto.dat).
Input identifiers: rationCharge dayYard BeginWt EndWt ADG FeedCon Shrink Death ProcCharge
  Interest PurchPrice SellPrice PregCheck Vet Haul HaulS Misc

Names keep their first 30 characters, each in the Windows-1252 set ("?" for any other);
save says on stderr when it stored a name other than the one given. Arguments and output
use your locale's character set (export --format json is always UTF-8).

Exit status: 0 done, 1 case file failure or case not found, 2 usage error or refused
input value, 3 failed recalculation, 4 the output could not be written (a full disk, a
closed pipe).
)";

const std::map<std::string_view, std::vector<std::string_view>>& commandOptions() {
    static const std::map<std::string_view, std::vector<std::string_view>> options = {
        {"report", {"--date", "--case", "--pos", "--set", "--pdf", "--file"}},
        {"list", {"--file"}},
        {"save", {"--case", "--pos", "--set", "--file"}},
        {"delete", {"--file"}},
        {"export", {"--format", "--file"}},
        {"import", {"--file"}},
        {"grid", {"--rows", "--cols", "--case", "--pos", "--set", "--format", "--file"}},
    };
    return options;
}

std::size_t positionalCount(std::string_view command) {
    return command == "save" || command == "delete" || command == "import" ? 1 : 0;
}

CommandLine parseCommandLine(std::string_view command, const std::vector<std::string>& args) {
    const std::vector<std::string_view>& allowed = commandOptions().at(command);
    CommandLine line;
    bool onlyPositionals = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!onlyPositionals && arg == "--") {
            onlyPositionals = true;
        } else if (!onlyPositionals && arg == "--help") {
            line.help = true;
        } else if (!onlyPositionals && arg.starts_with("--")) {
            if (std::find(allowed.begin(), allowed.end(), arg) == allowed.end())
                throw UsageError{"unknown option '" + arg + "' for " + std::string(command)};
            if (i + 1 >= args.size()) throw UsageError{"option " + arg + " needs a value"};
            line.options.push_back({arg, args[++i]});
        } else {
            line.positionals.push_back(arg);
        }
    }
    if (line.help) return line;
    const std::size_t wanted = positionalCount(command);
    if (line.positionals.size() < wanted)
        throw UsageError{std::string(command) +
                         (command == "import" ? " needs a file" : " needs a case name")};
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
    return Stop{{"No case named '" + visibleName(name) + "' in " + path}, kExitStoreFailure};
}

std::size_t indexOf(const InputDef& def) {
    return static_cast<std::size_t>(&def - inputTable().data());
}

// A signed 32-bit integer written in decimal, with an optional sign; nothing else.
std::optional<std::int32_t> parsePosition(std::string_view text) {
    const bool plus = text.starts_with('+');
    if (plus) text.remove_prefix(1);
    if (text.empty() || text[0] == '+' || (plus && text[0] == '-')) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void applyPos(CurrentCase& current, const Option& option) {
    const auto [def, text] = splitAssignment(option);
    const std::optional<std::int32_t> position = parsePosition(text);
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
        const BudgetInputs stored = record.inputs();
        for (std::size_t i = 0; i < kInputCount; ++i)
            current.inputs.positions[i] = clampPosition(inputTable()[i], stored.positions[i]);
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

int reportCommand(const CommandLine& line, std::ostream& out, const Environment& env) {
    CalendarDate date = env.today;
    if (const auto text = lastValue(line, "--date")) date = parseDate(*text);
    const CurrentCase current = buildCase(line, env.fmt);
    const BudgetResults results = recalculate(current.inputs, env.fmt);
    const std::vector<std::string> lines = buildReport(shownTexts(current, results, date, env.fmt));
    if (const auto pdf = lastValue(line, "--pdf")) {
        std::string error;
        if (!writeReportPdfFile(*pdf, lines, error)) throw Stop{{error}, kExitStoreFailure};
        return kExitOk;
    }
    for (const std::string& text : lines)
        out << text << '\n';
    return kExitOk;
}

int listCommand(const CommandLine& line, std::ostream& out) {
    CaseFile file(casePath(line));
    file.store().forEachCase([&](const CaseRecord& record) {
        if (!(out << shownName(record) << '\n')) throw OutputFailed{};
    });
    file.close();
    return kExitOk;
}

// As the window's SAVE: the case is recalculated first, and only a case that recalculates is
// appended. The lock is held from reading --case to the append.
int saveCommand(const CommandLine& line, const LocaleFormat& fmt, std::ostream& err) {
    const std::string& name = line.positionals[0];
    if (name.empty()) throw Stop{{"Please enter a name"}, kExitUsage};
    CaseFile file(casePath(line), true);
    const CurrentCase current = buildCase(line, fmt, file);
    recalculate(current.inputs, fmt);
    const CaseRecord record = makeCaseRecord(name, current.inputs);
    file.store().appendCase(record);
    file.close();
    if (record.name() != name)
        err << "Saved as '" << shownName(record)
            << "': a name keeps its first 30 characters, and characters outside Windows-1252 "
               "are stored as '?'\n";
    return kExitOk;
}

// One pass under the lock: finding the name and removing its first record.
int deleteCommand(const CommandLine& line) {
    const std::string& name = line.positionals[0];
    CaseFile file(casePath(line));
    const bool found = file.store().deleteFirstCaseNamed(name);
    file.close();
    if (!found) throw notFound(name, file.path());
    return kExitOk;
}

// `out` carries text in the user's character set, `utf8Out` the same stream unconverted.
int runCommand(const std::string& command, const CommandLine& line, std::ostream& out,
               std::ostream& utf8Out, std::ostream& err, const Environment& env) {
    if (command == "report") return reportCommand(line, out, env);
    if (command == "list") return listCommand(line, out);
    if (command == "save") return saveCommand(line, env.fmt, err);
    if (command == "delete") return deleteCommand(line);
    if (command == "import") return importCommand(line, err, env.codeset);
    if (command == "export")
        return exportCommand(line, lastValue(line, "--format") == "json" ? utf8Out : out);
    return gridCommand(line, out, env.fmt);
}

int runParsed(const std::vector<std::string>& args, std::ostream& out, std::ostream& utf8Out,
              std::ostream& err, const Environment& env) {
    try {
        if (args.empty()) throw UsageError{"no command given"};
        const std::string& command = args[0];
        if (command == "--help") {
            out << kUsage;
            return kExitOk;
        }
        if (!commandOptions().contains(command))
            throw UsageError{"unknown command '" + command + "'"};
        const CommandLine line =
            parseCommandLine(command, std::vector<std::string>(args.begin() + 1, args.end()));
        if (line.help) {
            out << kUsage;
            return kExitOk;
        }
        return runCommand(command, line, out, utf8Out, err, env);
    } catch (const UsageError& error) {
        err << kProgram << ": " << error.message << "\n\n" << kUsage;
        return kExitUsage;
    } catch (const Stop& stop) {
        for (const std::string& text : stop.lines)
            err << text << '\n';
        return stop.status;
    } catch (const OutputFailed&) {
        return kExitOutputFailure;
    } catch (const EInOutError& error) {
        err << withFullStop(error.what()) << '\n';
        return kExitStoreFailure;
    }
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
    return lastValue(line, "--file").value_or(std::string(kDefaultFile));
}

CaseFile::CaseFile(std::string path, bool lockAcross)
    : path_(std::move(path)), lockAcross_(lockAcross), store_(path_) {}

CaseStore& CaseFile::store() {
    if (!store_.isOpen()) {
        store_.openCaseFile();
        if (lockAcross_) lock_.emplace(store_);
    }
    return store_;
}

void CaseFile::close() {
    lock_.reset();
    if (store_.isOpen()) store_.closeCaseFile();
}

std::string shownName(const CaseRecord& record) {
    return visibleName(record.name());
}

const InputDef& inputNamed(std::string_view id) {
    const InputDef* def = findInput(id);
    if (def == nullptr) throw UsageError{"unknown input '" + std::string(id) + "'"};
    return *def;
}

CurrentCase buildCase(const CommandLine& line, const LocaleFormat& fmt) {
    CaseFile file(casePath(line));
    const CurrentCase current = buildCase(line, fmt, file);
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
    return kUsage;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const Environment& env) {
    // Arguments and text output are converted at this edge; inside, everything is UTF-8.
    std::vector<std::string> utf8Args = args;
    std::optional<CharsetOutputBuffer> outText;
    std::optional<CharsetOutputBuffer> errText;
    if (!env.codeset.empty()) {
        for (std::string& arg : utf8Args)
            arg = toUtf8From(env.codeset, arg);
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

} // namespace varelto::cli
