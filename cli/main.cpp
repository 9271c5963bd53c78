#include "cli/cli.h"
#include "cli/text_io.h"
#include "userlocale/user_locale.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    // A reader that goes away is a failed write, told on stderr, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    varelto::cli::FdOutputBuffer stdoutBuffer(STDOUT_FILENO);
    std::ostream out(&stdoutBuffer);
    const char* ranges = std::getenv("VARELTO_RANGES");
    const varelto::cli::Environment env{varelto::userLocaleFormat(), varelto::todayLocalDate(),
                                        varelto::userTextCodeset(), ranges ? ranges : ""};
    const std::vector<std::string> args(argv + 1, argv + argc);
    return varelto::cli::run(args, out, std::cerr, env);
}
