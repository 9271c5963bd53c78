#pragma once
// The window program's command line, read before the toolkit sees it: the program takes no
// arguments, so nothing of it reaches the window (a toolkit option such as -reverse would
// mirror the layout and the arrow keys).
//
//   varelto            -> run the window
//   varelto --version  -> "varelto 1.0.0", exit status 0
//   varelto -reverse   -> "varelto: unknown argument '-reverse'" on stderr, exit status 2

#include <optional>
#include <string>

namespace varelto {

struct CommandLineExit {
    int status = 0;
    std::string out; // for standard output
    std::string err; // for standard error
};

// Nothing when the window is to run; otherwise what to print and the exit status.
std::optional<CommandLineExit> readCommandLine(int argc, const char* const* argv,
                                               const std::string& version);

} // namespace varelto
