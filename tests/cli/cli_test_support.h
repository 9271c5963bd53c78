#pragma once
// What the command tests share: a run's streams and status, and a scratch directory per test.

#include "cli/cli.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace varelto::testing {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// The commands called in-process, on 5 March 2024; ranges as VARELTO_RANGES would give them.
inline Outcome callCli(const std::vector<std::string>& args, const LocaleFormat& fmt = usEnglish(),
                       const std::string& codeset = "", const std::string& ranges = "") {
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::run(args, out, err, {fmt, {2024, 3, 5}, codeset, ranges});
    return {status, out.str(), err.str()};
}

// One refused command line: nothing on stdout, the status and the whole of stderr.
struct RefusalRow {
    const char* name;
    std::vector<std::string> args; // after the command's name
    LocaleFormat fmt;
    int status;
    std::string err;
};

inline void expectRefusals(const std::string& command, const std::vector<RefusalRow>& rows) {
    for (const RefusalRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args{command};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const Outcome result = callCli(args, row.fmt);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.err, row.err);
        EXPECT_EQ(result.out, "");
    }
}

// A file's bytes, "" when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using testing_support::ScratchDir;

} // namespace varelto::testing
