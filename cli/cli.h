#pragma once
// varelto-cli: the arguments in, text on two streams and an exit status out. Everything the
// window would show is built from the same model, store and report as the window's.
//
//   varelto-cli report --set ADG=3.5 --date 2024-03-05   -> the 51 report lines, status 0
//   varelto-cli report --set ADG=11                      -> "Retry" ... on stderr, status 2
//   varelto-cli export --format json                     -> every saved case with its results

#include "model/format.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace varelto::cli {

enum ExitStatus : int {
    kExitOk = 0,
    kExitStoreFailure = 1, // the case file failed, or a name was not found in it
    kExitUsage = 2,        // an unknown option, a bad value, or a typed value refused
    kExitRecalcFailure = 3,
    kExitOutputFailure = 4, // standard output could not be written (a full disk, a closed pipe)
    kExitUnexpected = 5,    // anything else that went wrong (memory ran out)
};

// What the program reads from its surroundings once at start.
struct Environment {
    LocaleFormat fmt;
    CalendarDate today;
    // The character set of arguments and output when it is not UTF-8 ("ISO-8859-1"); empty
    // for UTF-8. Export as JSON stays UTF-8 whatever it is.
    std::string codeset;
    // VARELTO_RANGES as set ("today", "default"), or empty: the ranges when --ranges is not
    // given.
    std::string rangesVariable;
};

// args excludes the program name. When `out` fails, a message goes to `err` and the status is
// kExitOutputFailure (unless the command had already failed otherwise).
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const Environment& env);

// The usage text printed by --help.
std::string_view usageText();

} // namespace varelto::cli
