#pragma once
// What the command tests share: a run's streams and status, and a scratch directory per test.

#include "cli/cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace varelto::testing {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// The commands called in-process, on 5 March 2024.
inline Outcome callCli(const std::vector<std::string>& args,
                       const LocaleFormat& fmt = usEnglish(), const std::string& codeset = "") {
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::run(args, out, err, {fmt, {2024, 3, 5}, codeset});
    return {status, out.str(), err.str()};
}

class ScratchDir : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "varelto-cli-" + std::to_string(::getpid()) + "-" +
                           info->test_suite_name() + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

} // namespace varelto::testing
