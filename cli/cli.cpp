#include "cli/cli.h"

#include "cases/case_store.h"
#include "cli/cli_internal.h"
#include "cli/pdf_output.h"
#include "model/budget.h"
#include "report/report.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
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

Exit status: 0 done, 1 case file failure or case not found, 2 usage error or refused
input value, 3 failed recalculation.
)";

const std::map<std::string_view, std::vector<std::string_view>>& commandOptions() {
    static const std::map<std::string_view, std::vector<std::string_view>> options = {
        {"report", {"--date", "--case", "--pos", "--set", "--pdf", "--file"}},
        {"list", {"--file"}},
        {"save", {"--case", "--pos", "--set", "--file"}},
        {"delete", {"--file"}},
        {"export", {"--format", "--file"}},
        {"grid", {"--rows", "--cols", "--case", "--pos", "--set", "--format", "--file"}},
    };
    return options;
}

std::size_t positionalCount(std::string_view command) {
    return command == "save" || command == "delete" ? 1 : 0;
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
        throw UsageError{std::string(command) + " needs a case name"};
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
void applyCase(CurrentCase& current, const std::string& name, const std::string& path) {
    bool found = false;
    withStore(path, [&](CaseStore& store) {
        store.forEachCaseNamed(name, [&](const CaseRecord& record) {
            found = true;
            current.label = record.name();
            const BudgetInputs stored = record.inputs();
            for (std::size_t i = 0; i < kInputCount; ++i)
                current.inputs.positions[i] = clampPosition(inputTable()[i], stored.positions[i]);
        });
    });
    if (!found) throw Stop{{"No case named '" + name + "' in " + path}, kExitStoreFailure};
}

// The shown texts of a case: what its seventeen boxes and fifteen labels hold.
ReportTexts shownTexts(const CurrentCase& current, const BudgetResults& results,
                       const CalendarDate& date, const LocaleFormat& fmt) {
    ReportTexts texts;
    texts.caseLabel = current.label;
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
    std::vector<std::string> names;
    withStore(casePath(line), [&](CaseStore& store) { names = store.listCaseNames(); });
    for (const std::string& name : names)
        out << name << '\n';
    return kExitOk;
}

// As the window's SAVE: the case is recalculated first, and only a case that recalculates is
// appended.
int saveCommand(const CommandLine& line, const LocaleFormat& fmt) {
    const std::string& name = line.positionals[0];
    if (name.empty()) throw Stop{{"Please enter a name"}, kExitUsage};
    const CurrentCase current = buildCase(line, fmt);
    recalculate(current.inputs, fmt);
    withStore(casePath(line),
              [&](CaseStore& store) { store.appendCase(makeCaseRecord(name, current.inputs)); });
    return kExitOk;
}

int deleteCommand(const CommandLine& line) {
    const std::string& name = line.positionals[0];
    const std::string path = casePath(line);
    bool found = false;
    withStore(path, [&](CaseStore& store) {
        const std::vector<std::string> names = store.listCaseNames();
        found = std::find(names.begin(), names.end(), name) != names.end();
        if (found) store.deleteFirstCaseNamed(name);
    });
    if (!found) throw Stop{{"No case named '" + name + "' in " + path}, kExitStoreFailure};
    return kExitOk;
}

int runCommand(const std::string& command, const CommandLine& line, std::ostream& out,
               const Environment& env) {
    if (command == "report") return reportCommand(line, out, env);
    if (command == "list") return listCommand(line, out);
    if (command == "save") return saveCommand(line, env.fmt);
    if (command == "delete") return deleteCommand(line);
    if (command == "export") return exportCommand(line, out);
    return gridCommand(line, out, env.fmt);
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

void withStore(const std::string& path, const std::function<void(CaseStore&)>& action) {
    CaseStore store(path);
    store.openCaseFile();
    action(store);
    store.closeCaseFile();
}

const InputDef& inputNamed(std::string_view id) {
    const InputDef* def = findInput(id);
    if (def == nullptr) throw UsageError{"unknown input '" + std::string(id) + "'"};
    return *def;
}

CurrentCase buildCase(const CommandLine& line, const LocaleFormat& fmt) {
    const NamedCase start = defaultCase();
    CurrentCase current{start.name, start.inputs};
    const std::string path = casePath(line);
    for (const Option& option : line.options) {
        if (option.name == "--case")
            applyCase(current, option.value, path);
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

std::string withFullStop(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

std::string_view usageText() {
    return kUsage;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const Environment& env) {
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
        return runCommand(command, line, out, env);
    } catch (const UsageError& error) {
        err << kProgram << ": " << error.message << "\n\n" << kUsage;
        return kExitUsage;
    } catch (const Stop& stop) {
        for (const std::string& text : stop.lines)
            err << text << '\n';
        return stop.status;
    } catch (const EInOutError& error) {
        err << withFullStop(error.what()) << '\n';
        return kExitStoreFailure;
    }
}

} // namespace varelto::cli
