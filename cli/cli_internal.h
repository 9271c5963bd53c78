#pragma once
// The pieces the commands share: the parsed command line, the case being built from the
// options, and the two ways a command stops early.

#include "cases/case_store.h"
#include "cli/cli.h"
#include "model/budget.h"
#include "model/inputs.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelto::cli {

// A bad command line: run() prints the message and the usage on stderr, status 2.
struct UsageError {
    std::string message;
};

// A command that stops with lines on stderr and a status.
struct Stop {
    std::vector<std::string> lines;
    int status;
};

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

// Opens the case file, runs the action, closes the file.
void withStore(const std::string& path, const std::function<void(CaseStore&)>& action);

const InputDef& inputNamed(std::string_view id);

// The case on screen: the case label and the seventeen spinner positions.
struct CurrentCase {
    std::string label;
    BudgetInputs inputs;
};

// The default case with --case, --pos and --set applied left to right.
CurrentCase buildCase(const CommandLine& line, const LocaleFormat& fmt);

// computeBudget; a failed recalculation stops the command with status 3.
BudgetResults recalculate(const BudgetInputs& inputs, const LocaleFormat& fmt);

// Plain numbers for files: a period, no symbol, no grouping, a minus sign for negatives.
LocaleFormat plainNumberFormat();
// A display text without the spaces that pad it to its minimum width.
std::string withoutPadding(std::string text);

int exportCommand(const CommandLine& line, std::ostream& out);
int gridCommand(const CommandLine& line, std::ostream& out, const LocaleFormat& fmt);

} // namespace varelto::cli
