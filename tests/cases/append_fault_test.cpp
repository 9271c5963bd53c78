// An append of several records that fails or is killed part-way: every pwrite to the case
// file comes through the test seam's writeFault().

#include "cases/case_store.h"
#include "tests/support/io_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace varelto {
namespace {

// Bytes that pwrites to `target` may still write; then one write fails with ENOSPC (and the
// fault passes) or the process is killed. Negative: no fault.
testing_support::IoFault& fault = testing_support::writeFault();
long long& writeAllowance = fault.allowance;
bool& killAtFault = fault.kill;
std::string& target = fault.path;

class FailingAppend : public ::testing::Test {
  protected:
    void SetUp() override {
        char dirName[] = "/tmp/varelto-append-XXXXXX";
        ASSERT_NE(::mkdtemp(dirName), nullptr);
        dir_ = dirName;
        fault = {.error = ENOSPC, .passes = true, .path = (dir_ / "varelto.dat").string()};
        // Two records and a torn one after them: the append overwrites those 50 bytes.
        std::ofstream out(target, std::ios::binary);
        for (const char* name : {"A", "B"}) {
            const CaseRecord r = makeCaseRecord(name, defaultCase().inputs);
            out.write(reinterpret_cast<const char*>(r.bytes.data()), kRecordSize);
        }
        const CaseRecord torn = makeCaseRecord("Torn", defaultCase().inputs);
        out.write(reinterpret_cast<const char*>(torn.bytes.data()), 50);
        out.close();
        before_ = bytes();
        for (int i = 0; i < 5; ++i)
            added_.push_back(makeCaseRecord("New " + std::to_string(i), BudgetInputs{}));
    }
    void TearDown() override {
        fault = {};
        fs::remove_all(dir_);
    }

    static std::string bytes() {
        std::ifstream in(target, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // What the next user of the file finds.
    static std::vector<std::string> namesFound() {
        CaseStore store(target);
        store.openCaseFile();
        const std::vector<std::string> names = store.listCaseNames();
        store.closeCaseFile();
        return names;
    }

    fs::path dir_;
    std::string before_;
    std::vector<CaseRecord> added_;
};

// Nothing written, part of the tail, past the tail into a record, all but the last byte.
const long long kAllowances[] = {0, 30, 130, 5 * kRecordSize - 1};

TEST_F(FailingAppend, AFailedWriteTakesBackEveryRecordOfTheAppend) {
    for (const long long allowance : kAllowances) {
        SCOPED_TRACE(allowance);
        CaseStore store(target);
        store.openCaseFile();
        writeAllowance = allowance;
        try {
            store.appendCases(added_);
            ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
            EXPECT_EQ(e.code(), 101);
        }
        EXPECT_EQ(bytes(), before_);
        EXPECT_FALSE(fs::exists(target + "-journal"));
        store.closeCaseFile();
    }
}

// One record goes without a journal: a failure part-way leaves the file as it was, no stub.
TEST_F(FailingAppend, AFailedSingleAppendLeavesTheFileAsItWas) {
    for (const long long allowance : {0LL, 30LL, 36LL, kRecordSize - 1LL}) {
        SCOPED_TRACE(allowance);
        CaseStore store(target);
        store.openCaseFile();
        writeAllowance = allowance;
        try {
            store.appendCase(added_[0]);
            ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
            EXPECT_EQ(e.code(), 101);
        }
        EXPECT_EQ(bytes(), before_);
        store.closeCaseFile();
    }
}

TEST_F(FailingAppend, AKillPartWayIsUndoneByTheNextUser) {
    for (const long long allowance : kAllowances) {
        SCOPED_TRACE(allowance);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            CaseStore store(target);
            store.openCaseFile();
            writeAllowance = allowance;
            killAtFault = true;
            store.appendCases(added_);
            ::_exit(0); // not killed: the parent sees the file changed
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_TRUE(fs::exists(target + "-journal"));
        EXPECT_EQ(namesFound(), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(bytes(), before_);
        EXPECT_FALSE(fs::exists(target + "-journal"));
    }
}

} // namespace
} // namespace varelto
