#pragma once
// What the command tests share: a run's streams and status, and a scratch directory per test.

#include "cli/cli.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace varelto::testing {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// The commands called in-process, on 5 March 2024.
inline Outcome callCli(const std::vector<std::string>& args, const LocaleFormat& fmt = usEnglish(),
                       const std::string& codeset = "") {
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::run(args, out, err, {fmt, {2024, 3, 5}, codeset});
    return {status, out.str(), err.str()};
}

using testing_support::ScratchDir;

} // namespace varelto::testing
