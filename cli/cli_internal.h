#pragma once
// The pieces the commands share: the command table, the parsed command line, the case being
// built from the options, and Stop, the one way a command stops early.

#include "cases/case_file.h"
#include "cases/case_store.h"
#include "cli/cli.h"
#include "model/budget.h"
#include "model/inputs.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varelto::cli {

// Every way a command stops early is a Stop: the lines for stderr and the exit status.
// run() catches Stop first and any other std::exception last (kExitUnexpected).
struct Stop : std::exception {
    Stop(std::vector<std::string> stderrLines, int exitStatus, bool thenUsage = false)
        : lines(std::move(stderrLines)), status(exitStatus), withUsage(thenUsage) {}
    const char* what() const noexcept override {
        return lines.empty() ? "stopped" : lines.front().c_str();
    }
    std::vector<std::string> lines;
    int status;
    bool withUsage; // the usage text follows the lines
};

// A bad command line: "varelto-cli: MESSAGE" and the usage on stderr, status 2.
struct UsageError : Stop {
    explicit UsageError(const std::string& message)
        : Stop({"varelto-cli: " + message}, kExitUsage, true) {}
};

// Standard output failed: run() tells why on stderr, status kExitOutputFailure.
struct OutputFailed : Stop {
    OutputFailed() : Stop({}, kExitOutputFailure) {}
};

// Runs a command body, turning whatever it throws into lines on `err` and an exit status.
int guarded(std::ostream& err, const std::function<int()>& body);

struct Option {
    std::string name;
    std::string value;
};

struct CommandLine {
    std::vector<Option> options; // in command-line order
    std::vector<std::string> positionals;
    bool help = false;
};

// The value of the last occurrence of an option.
std::optional<std::string> lastValue(const CommandLine& line, std::string_view name);
// --file, or varelto.dat in the working directory.
std::string casePath(const CommandLine& line);

// The input of an identifier, its row in the ranges given; a usage error when there is none.
const InputDef& inputNamed(std::string_view id, RangeSet ranges = RangeSet::standard);

// The case on screen: the case label and the seventeen spinner positions.
struct CurrentCase {
    std::string label;
    BudgetInputs inputs;
    std::string notice; // a link's notice, for the user's error stream
};

struct CommandContext;

// The case file of a command (--file), opened at its first use; a wait for another program is
// told on stderr. Commands that only read open it with CaseFileAccess::readOnly.
CaseFile commandCaseFile(const CommandContext& context, CaseFileAccess access,
                         bool lockAcross = false);

// The default case with --case, --link, --pos and --set applied left to right, --case read
// from the case file for reading only, within the command's ranges; a case or link brought
// into the default ranges is told on stderr.
CurrentCase buildCase(const CommandContext& context);
// The same, reading --case from a case file the caller holds.
CurrentCase buildCase(const CommandContext& context, CaseFile& file);
// A link's notice (a link without a check), on the error stream; nothing for other cases.
void tellLinkNotice(std::ostream& err, const CurrentCase& current);

// How the command line turns today's ranges on, for the lines that say they would accept a
// value or keep a case: "add --ranges today, or set VARELTO_RANGES=today".
inline constexpr std::string_view kTodayRangesHow =
    "add --ranges today, or set VARELTO_RANGES=today";

// computeBudget; a failed recalculation stops the command with status 3.
BudgetResults recalculate(const BudgetInputs& inputs, const LocaleFormat& fmt);

// A case name as text output shows it: control characters as visible stand-ins.
std::string shownName(const CaseRecord& record);

// What a command gets: its parsed line, the two output streams (`out` carries text in the
// user's character set, `utf8Out` the same stream unconverted), stderr and the surroundings.
struct CommandContext {
    const CommandLine& line;
    std::ostream& out;
    std::ostream& utf8Out;
    std::ostream& err;
    const Environment& env;
    RangeSet ranges = RangeSet::standard; // --ranges, else VARELTO_RANGES
};

// One row of the command table: --help, the option check and the dispatch all read it.
struct OptionDef {
    std::string_view name;  // "--case"
    std::string_view value; // "NAME", shown in the usage
    bool repeats = false;   // "[--pos ID=N]..."
    bool required = false;  // shown without brackets; the command checks it
};
struct PositionalDef {
    std::string_view value; // "NAME", shown in the usage
    std::string_view what;  // "a case name", for the message when it is missing
};
struct CommandDef {
    std::string_view name;
    std::vector<PositionalDef> positionals; // each required
    std::vector<OptionDef> options;         // --file is added to every command
    std::string_view summary;               // what the command does, for --help
    int (*handler)(const CommandContext&);
};
const std::vector<CommandDef>& commandTable();
// The row of a command, or nullptr.
const CommandDef* findCommand(std::string_view name);
// `varelto-cli solve --help`: the command's own entry, then what every command shares.
std::string commandUsage(const CommandDef& command);

// A whole number in decimal, with an optional sign and nothing else: "+7", "-3".
std::optional<std::int32_t> parseWholeNumber(std::string_view text);
// The command's --format: one of the values its table row allows ("text|csv"), the first when
// the option is not given; anything else is a usage error.
std::string formatOption(const CommandLine& line, std::string_view command);
// Where a CSV of names goes: always UTF-8, a file for programs, which our import and
// spreadsheets read back whole. Converted to a locale's own character set, names could change
// on the way (a character it lacks becomes "?" or "EUR") and curly quotes could turn into CSV
// quotes nobody doubled. Outside a UTF-8 locale it begins with a byte order mark, written
// here, which tells our import, and spreadsheets, that it is UTF-8 all the same.
std::ostream& csvOutput(const CommandContext& context);
// "--head wants a whole number from 1 to 100,000, not 'TEXT'".
std::string headRefusal(std::string_view text);
// --head N, from 1 to 100,000, when given, digits grouped or not as the locale groups them.
std::optional<std::int32_t> headOption(const CommandLine& line, const LocaleFormat& fmt);

// "No case named 'NAME' in PATH", status 1.
Stop caseNotFound(const std::string& name, const std::string& path);

// The command handlers, one per row of the table.
int reportCommand(const CommandContext& context);
int listCommand(const CommandContext& context);
int saveCommand(const CommandContext& context);
int deleteCommand(const CommandContext& context);
// Writes rows as the records are read; JSON goes to utf8Out.
int exportCommand(const CommandContext& context);
int gridCommand(const CommandContext& context);
int solveCommand(const CommandContext& context);
int compareCommand(const CommandContext& context);
int importCommand(const CommandContext& context);
int riskCommand(const CommandContext& context);
int linkCommand(const CommandContext& context);
int closeoutCommand(const CommandContext& context);

} // namespace varelto::cli
