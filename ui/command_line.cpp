/*
 * Decides from the argument count and the first argument whether the window runs, and otherwise
 * returns the text and exit status for the caller to print. Nothing is printed here and the
 * process is not ended.
 */
#include "ui/command_line.h"

#include "cases/case_store.h"

#include <string_view>

namespace varelto {

std::optional<CommandLineExit> readCommandLine(int argc, const char* const* argv,
                                               const std::string& version) {
    // An argc of 0 ends here too, so argv[1] is read only when there is one.
    if (argc <= 1) return std::nullopt;
    const std::string_view arg = argv[1];
    if (argc == 2 && (arg == "--help" || arg == "-h"))
        return CommandLineExit{0,
                               "Usage: varelto\n"
                               "Projects the costs and returns of custom feeding cattle in a "
                               "feedlot, per head.\n"
                               "Cases are kept in " +
                                   std::string(kDefaultCaseFile) +
                                   " in the working directory.\n"
                                   "The window takes no arguments; varelto-cli serves scripts.\n\n"
                                   "  --help     show this text and exit\n"
                                   "  --version  show the version and exit\n",
                               {}};
    if (argc == 2 && arg == "--version") return CommandLineExit{0, "varelto " + version + "\n", {}};
    // An option with anything after it also gets here: "--version x" has an argc of 3, so it
    // matches neither test above and yields status 2.
    std::string unknown(arg);
    return CommandLineExit{2,
                           {},
                           "varelto: unknown argument '" + unknown +
                               "'\nTry 'varelto --help' for more information.\n"};
}

} // namespace varelto
