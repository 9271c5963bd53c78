// A process that uses the case file as a user's commands would, for the tests that run many of
// them at once or kill them. It calls the commands in-process and reports on stdout only what
// a command reported as done:
//
//   cli_worker saves FILE ID COUNT [NAME...]   saves "w<ID>-<i>" (Haul=i, HaulS=ID) COUNT
//                                              times, deleting the i-th NAME after save i;
//                                              prints "saved w3-7", "deleted D12", "failed ..."
//   cli_worker delete FILE NAME                prints "go", then deletes NAME, then "deleted"

#include "cli/cli.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

const varelto::cli::Environment kEnvironment{varelto::usEnglish(), {2024, 3, 5}, "", ""};

bool command(const std::vector<std::string>& args, const std::string& done) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = varelto::cli::run(args, out, err, kEnvironment);
    if (status == 0)
        std::printf("%s\n", done.c_str());
    else
        std::printf("failed %s %s: %d %s", args[0].c_str(), args[1].c_str(), status,
                    err.str().c_str());
    std::fflush(stdout);
    return status == 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 4 && args[0] == "saves") {
        const std::string& file = args[1];
        const std::string& id = args[2];
        const int count = std::atoi(args[3].c_str());
        for (int i = 0; i < count; ++i) {
            const std::string name = "w" + id + "-" + std::to_string(i);
            command({"save", name, "--pos", "Haul=" + std::to_string(i), "--pos", "HaulS=" + id,
                     "--file", file},
                    "saved " + name);
            if (static_cast<std::size_t>(i) + 4 < args.size()) {
                const std::string& victim = args[static_cast<std::size_t>(i) + 4];
                command({"delete", victim, "--file", file}, "deleted " + victim);
            }
        }
        return 0;
    }
    if (args.size() == 3 && args[0] == "delete") {
        std::printf("go\n");
        std::fflush(stdout);
        return command({"delete", args[2], "--file", args[1]}, "deleted") ? 0 : 1;
    }
    std::fprintf(stderr, "usage: cli_worker saves FILE ID COUNT [NAME...] | delete FILE NAME\n");
    return 2;
}
