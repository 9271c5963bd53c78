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

// Standard output failed: run() tells why on stderr, status kExitOutputFailure.
struct OutputFailed {};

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

// The case file of one command, opened at its first use. With `lockAcross`, the first use also
// takes the file's lock, held until close(): what the command read is still so when it writes.
class CaseFile {
  public:
    explicit CaseFile(std::string path, bool lockAcross = false);
    CaseStore& store();
    const std::string& path() const { return path_; }
    // Lets go of the lock and closes the file, when it was opened; errors are thrown.
    void close();

  private:
    std::string path_;
    bool lockAcross_;
    CaseStore store_;
    std::optional<CaseStore::Lock> lock_;
};

const InputDef& inputNamed(std::string_view id);

// The case on screen: the case label and the seventeen spinner positions.
struct CurrentCase {
    std::string label;
    BudgetInputs inputs;
};

// The default case with --case, --pos and --set applied left to right.
CurrentCase buildCase(const CommandLine& line, const LocaleFormat& fmt);
// The same, reading --case from a case file the caller holds.
CurrentCase buildCase(const CommandLine& line, const LocaleFormat& fmt, CaseFile& file);

// computeBudget; a failed recalculation stops the command with status 3.
BudgetResults recalculate(const BudgetInputs& inputs, const LocaleFormat& fmt);

// A display text without the spaces that pad it to its minimum width.
std::string withoutPadding(std::string text);

// A case name as text output shows it: control characters as visible stand-ins.
std::string shownName(const CaseRecord& record);

// Writes rows as the records are read; `out` is UTF-8 for JSON, the user's text stream else.
int exportCommand(const CommandLine& line, std::ostream& out);
int gridCommand(const CommandLine& line, std::ostream& out, const LocaleFormat& fmt);
int importCommand(const CommandLine& line, std::ostream& err, const std::string& codeset);

} // namespace varelto::cli
