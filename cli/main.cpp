#include "cli/cli.h"
#include "userlocale/user_locale.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const varelto::cli::Environment env{varelto::userLocaleFormat(), varelto::todayLocalDate()};
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = varelto::cli::run(args, std::cout, std::cerr, env);
    std::cout.flush();
    return std::cout ? status : varelto::cli::kExitStoreFailure;
}
