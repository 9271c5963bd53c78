// The case file shared by many processes at once, and a deletion killed at any moment. Every
// save and delete a process reported as done must be found in the file afterwards; a killed
// deletion must leave the file, after the next command, exactly as before it or as after it.

#include "interchange/case_record.h"
#include "cli_test_support.h"
#include "tests/support/command_output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Runs real worker and command-line processes against one case file and judges the file by its raw
// bytes. The first test starts all workers before waiting for any, reads each one's log of
// finished saves and deletes, and compares those claims with the records left in the file. The
// second times one deletion run to its end, then kills further ones after random delays, runs a
// list command and accepts just two results, byte for byte. Both build their expected bytes with
// the record library through recordBytes and keep their files in the fixture's scratch directory.
extern char** environ;

namespace varelto {
namespace {

// The prefix followed by the number, appended: "literal" + std::string trips GCC 12's false
// -Wrestrict at -O3.
std::string numbered(std::string_view prefix, long long n) {
    std::string text(prefix);
    text += std::to_string(n);
    return text;
}

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using testing::readFile;

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string recordBytes(const CaseRecord& record) {
    return std::string(reinterpret_cast<const char*>(record.bytes.data()), kRecordSize);
}

// Starts a program with its stdout on `outFd`; returns its process id.
pid_t spawn(const std::vector<std::string>& args, int outFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The redirection is carried out in the child, so the test's own stdout stays as it is and the
    // caller still owns outFd, to close once the child has started.
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Gives the raw wait status, not the exit code: 0 means a normal exit with code 0, while a kill or
// another code gives a nonzero value. A signal that interrupts the wait just starts it again.
int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

using CaseFileProcesses = testing::ScratchDir;

// A record of the seeds and saves below: the default case with Haul and HaulS set.
std::string expectedRecord(const std::string& name, int haul, int haulS) {
    BudgetInputs inputs = defaultCase().inputs;
    inputs.positions[static_cast<int>(InputId::haulToFeedlot)] = haul;
    inputs.positions[static_cast<int>(InputId::haulToSlaughter)] = haulS;
    return recordBytes(makeCaseRecord(name, inputs));
}

TEST_F(CaseFileProcesses, ConcurrentSavesAndDeletesKeepEverythingReported) {
    // 12 workers with 30 saves and 5 deletes each make 360 saves and 60 deletes. The seed holds 60
    // keepers and 60 records to delete, so 60 + 360 = 420 records must remain.
    constexpr int kWorkers = 12;
    constexpr int kSaves = 30;
    constexpr int kDeletesEach = 5;
    const std::string file = path("varelto.dat");

    // Keepers nobody touches, interleaved with the records the workers delete.
    std::map<std::string, std::string> expected; // name -> its record's bytes
    std::vector<std::string> keepers;
    std::string seed;
    for (int k = 0; k < kWorkers * kDeletesEach; ++k) {
        for (const char* prefix : {"K", "D"}) {
            const std::string name = prefix + std::to_string(k);
            // The D records stay in this map after their deletion, so one that survives is
            // reported by the deleted check below and not as an unknown record.
            expected[name] = expectedRecord(name, k, prefix[0] == 'K' ? 900 : 950);
            seed += expected[name];
        }
        keepers.push_back(numbered("K", k));
    }
    writeFile(file, seed);

    std::vector<pid_t> workers;
    for (int w = 0; w < kWorkers; ++w) {
        std::vector<std::string> args = {VARELTO_WORKER, "saves", file, std::to_string(w),
                                         std::to_string(kSaves)};
        // Each worker gets its own run of D records, worker 2 for example D10 to D14, so no two
        // compete for one name and all 60 deletions can succeed.
        for (int d = 0; d < kDeletesEach; ++d)
            args.push_back(numbered("D", w * kDeletesEach + d));
        const std::string log = path("worker" + std::to_string(w) + ".log");
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        workers.push_back(spawn(args, fd));
        ::close(fd);
        ASSERT_GT(workers.back(), 0);
    }
    for (pid_t pid : workers)
        EXPECT_EQ(waitFor(pid), 0);

    // What the workers were told.
    std::vector<std::string> saved;
    std::vector<std::string> deleted;
    for (int w = 0; w < kWorkers; ++w) {
        std::istringstream log(readFile(path("worker" + std::to_string(w) + ".log")));
        for (std::string line; std::getline(log, line);) {
            if (line.starts_with("saved "))
                saved.push_back(line.substr(6));
            else if (line.starts_with("deleted "))
                deleted.push_back(line.substr(8));
            else
                ADD_FAILURE() << "worker " << w << ": " << line;
        }
        for (int i = 0; i < kSaves; ++i) {
            // Worker 3's save 4 is named w3-4 and has Haul 4 and HaulS 3, so a record whose name
            // and values come from different saves does not match.
            const std::string name = numbered("w", w) + "-" + std::to_string(i);
            expected[name] = expectedRecord(name, i, w);
        }
    }
    EXPECT_EQ(saved.size(), static_cast<std::size_t>(kWorkers * kSaves));
    EXPECT_EQ(deleted.size(), static_cast<std::size_t>(kWorkers * kDeletesEach));

    // What the file holds: whole records of known names, each name as often as reported.
    const std::string bytes = readFile(file);
    // Must stop the test: with a partial record at the end, the last copy_n below would read past
    // the end of bytes.
    ASSERT_EQ(bytes.size() % kRecordSize, 0u);
    std::map<std::string, int> seen;
    std::vector<std::string> order;
    for (std::size_t at = 0; at < bytes.size(); at += kRecordSize) {
        CaseRecord record;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize,
                    record.bytes.begin());
        const std::string name = record.name();
        const auto known = expected.find(name);
        if (known == expected.end() || known->second != recordBytes(record)) {
            ADD_FAILURE() << "record " << at / kRecordSize << " is torn or unknown: '" << name
                          << "'";
            continue;
        }
        ++seen[name];
        order.push_back(name);
    }
    // operator[] gives 0 for a name never seen, so a lost save shows as 0 and a doubled one as 2.
    for (const std::string& name : saved)
        EXPECT_EQ(seen[name], 1) << "saved " << name;
    for (const std::string& name : deleted)
        EXPECT_EQ(seen[name], 0) << "deleted " << name;
    for (const std::string& name : keepers)
        EXPECT_EQ(seen[name], 1) << "untouched " << name;
    EXPECT_EQ(order.size(), keepers.size() + saved.size());
    // Keepers stay in their order, and each worker's saves in the order it made them.
    std::size_t nextKeeper = 0;
    // Counts per worker, from 0: w3-4 splits into the key w3 and the number 4, which must be the
    // fifth save seen from that worker. Saves of different workers may mix in any order.
    std::map<std::string, int> nextSave;
    for (const std::string& name : order) {
        if (name[0] == 'K') {
            EXPECT_EQ(name, keepers.at(nextKeeper++));
        } else if (name[0] == 'w') {
            const std::size_t dash = name.find('-');
            EXPECT_EQ(std::stoi(name.substr(dash + 1)), nextSave[name.substr(0, dash)]++)
                << name << " out of order";
        }
    }
}

TEST_F(CaseFileProcesses, KilledDeletionLeavesTheFileAsBeforeOrAsAfter) {
    constexpr int kRecords = 100'000;
    const std::string file = path("varelto.dat");
    std::string all;
    all.reserve(static_cast<std::size_t>(kRecords) * kRecordSize);
    for (int i = 0; i < kRecords; ++i) {
        BudgetInputs inputs;
        inputs.positions.fill(i); // every record differs from its neighbours in every field
        all += recordBytes(makeCaseRecord(numbered("R", i), inputs));
    }
    // Victim takes the place of record number index, so the count stays at 100,000 and its offset
    // is index * kRecordSize.
    const auto withVictim = [&](int index) {
        std::string bytes = all;
        BudgetInputs inputs;
        inputs.positions.fill(-index);
        bytes.replace(static_cast<std::size_t>(index) * kRecordSize, kRecordSize,
                      recordBytes(makeCaseRecord("Victim", inputs)));
        return bytes;
    };

    // One deletion from "go" to its end, a kill somewhere in or after it; then one command.
    struct Trial {
        bool killedMidway = false; // a journal was on disk when the kill came
        bool before = false;
        bool after = false;
    };
    // With took set, the deletion runs to its end and is timed; with null, it is killed after
    // delay.
    const auto trial = [&](int victim, std::chrono::microseconds delay, Clock::duration* took) {
        const std::string before = withVictim(victim);
        std::string after = before;
        after.erase(static_cast<std::size_t>(victim) * kRecordSize, kRecordSize);
        writeFile(file, before);
        int pipeFds[2];
        EXPECT_EQ(::pipe(pipeFds), 0);
        const pid_t pid = spawn({VARELTO_WORKER, "delete", file, "Victim"}, pipeFds[1]);
        ::close(pipeFds[1]);
        // Blocks until the worker reports that it is ready, so its start-up is not counted in the
        // delay. With the parent's write end closed, a worker that dies early makes read return 0
        // and not hang.
        char go[3] = {};
        EXPECT_EQ(::read(pipeFds[0], go, 3), 3);
        const Clock::time_point start = Clock::now();
        if (took == nullptr) {
            std::this_thread::sleep_for(delay);
            ::kill(pid, SIGKILL);
        }
        // Until this wait the process id cannot be reused, so a kill that comes after the worker's
        // exit hits nothing else.
        const int status = waitFor(pid);
        if (took != nullptr) *took = Clock::now() - start;
        ::close(pipeFds[0]);
        Trial result;
        // Must come before the list command, after which the journal is expected to be gone.
        result.killedMidway = fs::exists(file + "-journal");
        if (took != nullptr) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }

        int listed = -1;
        const std::string names = testing_support::commandOutput(
            std::string(VARELTO_CLI) + " list --file '" + file + "'", &listed);
        EXPECT_EQ(listed, 0);
        const std::string bytes = readFile(file);
        result.before = bytes == before;
        result.after = bytes == after;
        EXPECT_TRUE(result.before || result.after)
            << "victim " << victim << ", kill after " << delay.count()
            << " us: " << bytes.size() / kRecordSize << " records";
        EXPECT_EQ(names.find("Victim") != std::string::npos, result.before);
        EXPECT_FALSE(fs::exists(file + "-journal"));
        return result;
    };

    Clock::duration whole{};
    ASSERT_TRUE(trial(0, {}, &whole).after);
    // A fifth more than the timed deletion, 12,000 us for 10,000, so that some delays can outlast
    // it.
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(whole) * 6 / 5;

    const char* wanted = std::getenv("VARELTO_KILL_TRIALS");
    const int trials = wanted != nullptr ? std::atoi(wanted) : 16;
    // The fixed seed repeats the victims on each run; the delays also depend on the measured span.
    std::mt19937 random(15);
    int midway = 0;
    int before = 0;
    for (int t = 0; t < trials; ++t) {
        // Every eighth trial, such as t = 7 and t = 15, takes record 99,999 at the end of the
        // file, which random picks would hardly ever hit.
        const int victim = t % 8 == 7 ? kRecords - 1 : static_cast<int>(random() % kRecords);
        const std::chrono::microseconds delay(random() % (span.count() + 1));
        const Trial result = trial(victim, delay, nullptr);
        midway += result.killedMidway ? 1 : 0;
        before += result.before ? 1 : 0;
    }
    // The counts are only shown, not checked: where a kill lands depends on the machine's timing.
    std::printf("%d kills over %lld us (one deletion took %lld us): %d with a journal on disk, "
                "%d files as before, %d as after\n",
                trials, static_cast<long long>(span.count()),
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::microseconds>(whole).count()),
                midway, before, trials - before);
}

} // namespace
} // namespace varelto
