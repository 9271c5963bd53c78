// The command line read and dispatched through the command table, the shared pieces of the
// commands, and the conversions at the edge: arguments and output in the locale's character set.

#include "cli/cli.h"

#include "cli/cli_internal.h"
#include "cli/text_io.h"
#include "interchange/case_csv_import.h"
#include "model/messages.h"
#include "userlocale/charset.h"
#include "varelto_version.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <ostream>
#include <utility>

namespace varelto::cli {

namespace {

constexpr std::string_view kProgram = "varelto-cli";
constexpr OptionDef kFileOption{"--file", "PATH"};
constexpr OptionDef kRangesOption{"--ranges", "default|today"};

// The bare word "help" counts only as the first argument; after a command name it is an ordinary
// positional, and parseCommandLine looks for --help and -h alone.
bool asksForHelp(std::string_view arg) {
    return arg == "--help" || arg == "-h" || arg == "help";
}

// --file and --ranges are accepted for every command, so the command table need not list them.
bool allows(const CommandDef& command, std::string_view option) {
    if (option == kFileOption.name || option == kRangesOption.name) return true;
    return std::any_of(command.options.begin(), command.options.end(),
                       [&](const OptionDef& def) { return def.name == option; });
}

// `args` starts after the command name. An option takes the next argument as its value whatever it
// looks like, so "--file --" names a file "--". The whole argument is compared with the option
// names, so "--file=x" is unknown. Arguments with a single dash, such as "-5", are positionals,
// except -h.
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
    // Help is answered without the positionals the command needs, but an unknown option or a
    // missing value has already been refused above.
    if (line.help) return line;
    // With two wanted and one given, positionals[1] is the one reported missing; with one wanted
    // and three given, the second is reported as unexpected.
    const std::size_t wanted = command.positionals.size();
    if (line.positionals.size() < wanted)
        throw UsageError{name + " needs " +
                         std::string(command.positionals[line.positionals.size()].what)};
    if (line.positionals.size() > wanted)
        throw UsageError{"unexpected argument '" + line.positionals[wanted] + "'"};
    return line;
}

// --ranges, else VARELTO_RANGES, else the default ranges.
RangeSet rangeSetting(const CommandLine& line, const Environment& env) {
    // An option that is given replaces the variable even when its value is empty, so --ranges ""
    // selects the default ranges whatever VARELTO_RANGES holds.
    const std::optional<std::string> option = lastValue(line, kRangesOption.name);
    const std::string value = option.value_or(env.rangesVariable);
    if (value.empty()) return RangeSet::standard;
    if (const std::optional<RangeSet> ranges = findRangeSet(value)) return *ranges;
    throw UsageError{(option ? std::string(kRangesOption.name) : std::string("VARELTO_RANGES")) +
                     " wants default or today, not '" + value + "'"};
}

} // namespace

// When a codeset is set, text output is converted to it but this stream stays UTF-8, and the byte
// order mark tells readers so. Each call writes the mark, so call this once, before the first row.
std::ostream& csvOutput(const CommandContext& context) {
    if (!context.env.codeset.empty()) context.utf8Out << "\xEF\xBB\xBF";
    return context.utf8Out;
}

// The command must be in the table and have a --format option, because both search results are
// dereferenced directly.
std::string formatOption(const CommandLine& line, std::string_view command) {
    const auto& table = commandTable();
    const auto def = std::find_if(table.begin(), table.end(),
                                  [&](const CommandDef& d) { return d.name == command; });
    const auto option = std::find_if(def->options.begin(), def->options.end(),
                                     [](const OptionDef& o) { return o.name == "--format"; });
    // "text|csv": the values allowed, the first the default.
    std::vector<std::string_view> allowed;
    // For "text|csv" the first pass stores "text" and leaves "csv"; the second finds no bar,
    // stores "csv" and ends.
    for (std::string_view rest = option->value;;) {
        const std::size_t bar = rest.find('|');
        allowed.push_back(rest.substr(0, bar));
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    const std::string format = lastValue(line, "--format").value_or(std::string(allowed.front()));
    if (std::find(allowed.begin(), allowed.end(), format) != allowed.end()) return format;
    std::string message = "unknown " + std::string(command) + " format '" + format + "' (";
    // Two values read "text or csv", three read "a, b or c".
    for (std::size_t i = 0; i < allowed.size(); ++i) {
        if (i > 0) message += i + 1 == allowed.size() ? " or " : ", ";
        message += allowed[i];
    }
    throw UsageError{message + ")"};
}

namespace {

int runParsed(const std::vector<std::string>& args, std::ostream& out, std::ostream& utf8Out,
              std::ostream& err, const Environment& env) {
    const std::string_view usage = usageText();
    // Errors of parsing and of the handler become an exit status here, so runConverted still
    // flushes and checks the output after a failed command.
    return guarded(err, [&] {
        if (args.empty()) throw UsageError{"no command given"};
        const std::string& name = args[0];
        if (name == "--version") {
            if (args.size() > 1) throw UsageError{"unexpected argument '" + args[1] + "'"};
            out << kProgram << ' ' << VARELTO_VERSION << '\n';
            // The lambda's return type is deduced, so every return in it must have the handler's
            // type, int.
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
        // The range setting is read only now, so a bad VARELTO_RANGES does not stop help or
        // --version.
        return command->handler({line, out, utf8Out, err, env, rangeSetting(line, env)});
    });
}

// Why standard output failed, when the stream can tell.
std::string outputFailureReason(std::ostream& out) {
    // Only an FdOutputBuffer keeps the system's error number; for another buffer the message goes
    // without a reason.
    if (const auto* fd = dynamic_cast<const FdOutputBuffer*>(out.rdbuf());
        fd != nullptr && fd->error() != 0)
        return std::string(": ") + std::strerror(fd->error());
    return {};
}

} // namespace

// The last one wins: "--file a --file b" gives b. An option not given yields nullopt, which
// differs from one given an empty value.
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
    // The callback outlives this function inside the CaseFile, so it holds its own copy of the
    // path; err is the context's stream and must last as long as the CaseFile. The flush shows the
    // message before the wait goes on.
    wait.waiting = [&err, path](bool first) {
        if (first)
            err << shownPath(path) << ": waiting for another program that is using it\n"
                << std::flush;
    };
    wait.notice = [&err](const std::string& what) {
        err << visibleEscapes(what) << '\n' << std::flush;
    };
    return CaseFile(path, access, std::move(wait), lockAcross);
}

std::string shownName(const CaseRecord& record) {
    return visibleName(record.name());
}

// A failed calculation leaves as a Stop, so callers get only results without a failure.
BudgetResults recalculate(const BudgetInputs& inputs, const LocaleFormat& fmt) {
    BudgetResults results = computeBudget(inputs, fmt);
    if (results.failure)
        throw Stop{{withFullStop(std::string(failureMessage(results.failure->kind)))},
                   kExitRecalcFailure};
    return results;
}

// Runs the body and turns what it throws into a message and an exit status. bad_alloc derives from
// std::exception, so its handler has to stand before the general one.
int guarded(std::ostream& err, const std::function<int()>& body) {
    try {
        return body();
    } catch (const Stop& stop) {
        // A message may echo what the user gave (a link, a value, a name): control characters
        // in it are shown escaped, never sent raw to the terminal.
        for (const std::string& text : stop.lines)
            err << visibleEscapes(text) << '\n';
        if (stop.withUsage) err << '\n' << usageText();
        return stop.status;
    } catch (const IoError& error) {
        // Every case-file error names the file (or the folder) it is about.
        if (!error.place().empty()) err << visibleEscapes(error.place()) << ": ";
        err << visibleEscapes(withFullStop(error.what())) << '\n';
        return kExitStoreFailure;
    } catch (const std::bad_alloc&) {
        err << kProgram << ": out of memory\n";
        return kExitUnexpected;
    } catch (const std::exception& error) {
        err << kProgram << ": " << visibleEscapes(withFullStop(error.what())) << '\n';
        return kExitUnexpected;
    }
}

std::optional<std::int32_t> parseWholeNumber(std::string_view text) {
    // Only a sign and decimal digits: the box's reader would also take blanks and "$1F".
    if (text.find_first_not_of("+-0123456789") != std::string_view::npos) return std::nullopt;
    // The test above checks characters, not their order: "5+3" and empty text pass it, and
    // readWhole's status decides.
    const WholeRead read = readWhole(text);
    if (read.status != ReadStatus::ok) return std::nullopt;
    return read.value;
}

namespace {

// Arguments and text output are converted at this edge; inside, everything is UTF-8.
int runConverted(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const Environment& env) {
    std::vector<std::string> utf8Args = args;
    // Declared before textOut and textErr, which keep plain pointers to these buffers, so the
    // buffers are destroyed after them.
    std::optional<CharsetOutputBuffer> outText;
    std::optional<CharsetOutputBuffer> errText;
    if (!env.codeset.empty()) {
        // An argument that cannot be converted is passed on with its bytes unchanged.
        for (std::string& arg : utf8Args)
            arg = convertToUtf8(env.codeset, arg).value_or(arg);
        outText.emplace(*out.rdbuf(), env.codeset);
        errText.emplace(*err.rdbuf(), env.codeset);
    }
    std::ostream textOut(outText ? &*outText : out.rdbuf());
    std::ostream textErr(errText ? &*errText : err.rdbuf());
    // `out` itself goes in as the UTF-8 stream, past the conversion that textOut applies.
    int status = runParsed(utf8Args, textOut, out, textErr, env);
    // textOut goes first because its text ends up in the buffer of `out`, which is flushed next.
    textOut.flush();
    out.flush();
    // The two streams keep separate error states even when they share one buffer, so both are
    // tested.
    if (!textOut || !out) {
        textErr << kProgram << ": cannot write the output" << outputFailureReason(out) << '\n';
        // Only success is replaced; a command that already failed keeps its own status.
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
