// The installed program itself: exit statuses, what goes to stdout and stderr, the working
// directory's case file, the user's locale from the environment, and the PDF page.

#include "cli/cli.h"
#include "cli_test_support.h"
#include "interchange/case_record.h"
#include "tests/support/command_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace varelto {
namespace {

using testing::Outcome;

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

using testing::readFile;

using testing_support::commandOutput;

class CliBinary : public testing::ScratchDir {
  protected:
    // Runs the program in the scratch directory with a clean locale environment.
    // With `asNobody`, the program runs as the user "nobody" (the test runs as root).
    Outcome run(const std::vector<std::string>& args, const std::string& lang = "C",
                bool asNobody = false) const {
        std::string command =
            "cd " + shellQuoted(dir().string()) +
            " && env -u LC_ALL -u LC_MONETARY -u LC_NUMERIC -u LC_TIME LANG=" + lang + " " +
            (asNobody ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") + VARELTO_CLI;
        // Appended piece by piece: " " + std::string trips GCC 12's -Wrestrict at -O3.
        for (const std::string& arg : args) {
            command += ' ';
            command += shellQuoted(arg);
        }
        const std::string errPath = path("stderr.txt");
        command += " 2>";
        command += shellQuoted(errPath);
        Outcome outcome{};
        outcome.out = commandOutput(command, &outcome.status);
        outcome.err = readFile(errPath);
        std::filesystem::remove(errPath);
        return outcome;
    }
};

std::size_t lineCount(const std::string& text) {
    std::size_t count = 0;
    for (char c : text)
        count += c == '\n' ? 1 : 0;
    return count;
}

TEST_F(CliBinary, ExitStatusesAndStreams) {
    struct Row {
        std::vector<std::string> args;
        int status;
        std::size_t outLines; // stdout lines; 0 means stdout stays empty
        std::string err;      // exact stderr, or "*" for any non-empty text
    };
    const Row rows[] = {
        {{"report", "--date", "2024-03-05"}, 0, 51, ""},
        {{"--help"}, 0, lineCount(std::string(cli::usageText())), ""},
        {{"report", "--bogus", "x"}, 2, 0, "*"},
        {{"frobnicate"}, 2, 0, "*"},
        {{"report", "--set", "SellPrice=151"},
         2,
         0,
         "Retry\n\nSell price is invalid\nuse a number between $0.00 and 150.00\n"
         "Today's ranges accept this value: add --ranges today, or set VARELTO_RANGES=today.\n"},
        {{"report", "--set", "SellPrice=x"}, 2, 0, "'x' is not a valid floating point value.\n"},
        {{"save", ""}, 2, 0, "Please enter a name\n"},
        {{"report", "--pos", "EndWt=0"}, 3, 0, "Floating point division by zero.\n"},
        {{"save", "First"}, 0, 0, ""},
        {{"report", "--case", "Nobody"}, 1, 0, "No case named 'Nobody' in varelto.dat\n"},
        {{"delete", "Nobody"}, 1, 0, "No case named 'Nobody' in varelto.dat\n"},
        {{"list", "--file", "missing/varelto.dat"}, 1, 0, "no case file at missing/varelto.dat.\n"},
        {{"save", "A", "--file", "missing/varelto.dat"},
         1,
         0,
         "missing/varelto.dat: File not found.\n"},
        {{"save", "A name of thirty-one characters"},
         0,
         0,
         "Saved as 'A name of thirty-one character': a name keeps its first 30 characters, "
         "and characters outside Windows-1252 are stored as '?'\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args[0]);
        const Outcome result = run(row.args);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(lineCount(result.out), row.outLines);
        if (row.err == "*")
            EXPECT_FALSE(result.err.empty());
        else
            EXPECT_EQ(result.err, row.err);
    }
}

// Commands that only read (or delete) need the file and create none; save and import create it.
TEST_F(CliBinary, ReadingCommandsNeedTheFileAndCreateNone) {
    const std::vector<std::vector<std::string>> commands = {
        {"list"},
        {"export"},
        {"compare"},
        {"report", "--case", "A"},
        {"solve", "--case", "A"},
        {"grid", "--case", "A", "--rows", "ADG=2:3:1", "--cols", "EndWt=1000:1100:100"},
        {"delete", "A"},
    };
    for (std::vector<std::string> args : commands) {
        SCOPED_TRACE(args[0]);
        args.insert(args.end(), {"--file", "typo.dat"});
        const Outcome result = run(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "no case file at typo.dat.\n");
        EXPECT_FALSE(std::filesystem::exists(path("typo.dat")));
    }
    EXPECT_EQ(run({"save", "A", "--file", "typo.dat"}).status, 0);
    EXPECT_EQ(std::filesystem::file_size(path("typo.dat")), 100u);
}

// A name matches in its stored form; a deletion by a name that differs from it says so.
TEST_F(CliBinary, DeletingByANameStoredOtherwiseSaysWhichCaseWent) {
    ASSERT_EQ(run({"save", "Steer\xF0\x9F\x90\x84"}, "C.UTF-8").status, 0);
    const Outcome deleted = run({"delete", "Steer\xF0\x9F\x98\x80"}, "C.UTF-8");
    EXPECT_EQ(deleted.status, 0);
    EXPECT_EQ(deleted.err, "Deleted the case stored as 'Steer?': a name keeps its first 30 "
                           "characters, and characters outside Windows-1252 are stored as '?'\n");
    EXPECT_EQ(run({"save", "Steer"}).status, 0);
    EXPECT_EQ(run({"delete", "Steer"}).err, "") << "the name as given: nothing to tell";
}

// Another program's lock: after a second the wait is told on stderr, naming the file.
TEST_F(CliBinary, AWaitForAnotherProgramIsTold) {
    ASSERT_EQ(run({"save", "A"}).status, 0);
    const int fd = ::open(path("varelto.dat").c_str(), O_RDWR | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    std::thread other([fd] {
        ::usleep(1'600'000);
        ::close(fd);
    });
    const Outcome saved = run({"save", "B"});
    other.join();
    EXPECT_EQ(saved.status, 0);
    EXPECT_EQ(saved.err, "varelto.dat: waiting for another program that is using it\n");
    EXPECT_EQ(run({"list"}).out, "A\nB\n");
}

// Another user's file that this user may only read: the commands that only read work; what
// fails names the file, or the folder when it is the folder that refuses.
TEST_F(CliBinary, ReadingNeedsNoWriteAccess) {
    if (::geteuid() != 0 ||
        std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null") != 0)
        GTEST_SKIP() << "needs root and setpriv to run the program as another user";
    namespace fs = std::filesystem;
    fs::permissions(dir(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    ASSERT_EQ(run({"save", "A"}).status, 0);
    ASSERT_EQ(run({"save", "B"}).status, 0);
    fs::permissions(path("varelto.dat"), fs::perms::owner_read | fs::perms::owner_write |
                                             fs::perms::group_read | fs::perms::others_read);
    const std::string before = readFile(path("varelto.dat"));
    EXPECT_EQ(run({"list"}, "C", true).out, "A\nB\n");
    EXPECT_EQ(lineCount(run({"export"}, "C", true).out), 3u);
    EXPECT_EQ(run({"compare", "--format", "csv"}, "C", true).status, 0);
    EXPECT_EQ(run({"report", "--case", "B"}, "C", true).status, 0);

    const Outcome save = run({"save", "C"}, "C", true);
    EXPECT_EQ(save.status, 1);
    EXPECT_EQ(save.err, "varelto.dat: File access denied.\n");
    const Outcome create = run({"save", "C", "--file", "new.dat"}, "C", true);
    EXPECT_EQ(create.status, 1);
    EXPECT_EQ(create.err, "the folder . (creating new.dat): File access denied.\n");
    EXPECT_EQ(readFile(path("varelto.dat")), before);

    // A journal to play back needs a user who may write: it is named, with the file.
    std::ofstream(path("varelto.dat-journal")) << "an unfinished change";
    const Outcome list = run({"list"}, "C", true);
    EXPECT_EQ(list.status, 1);
    EXPECT_NE(
        list.err.find("varelto.dat has an unfinished change in " + path("varelto.dat-journal")),
        std::string::npos)
        << list.err;
    EXPECT_EQ(readFile(path("varelto.dat")), before);
}

TEST_F(CliBinary, CasesLiveInTheWorkingDirectory) {
    EXPECT_EQ(run({"save", "Steers", "--set", "ADG=3.5"}).status, 0);
    EXPECT_EQ(run({"save", "Heifers"}).status, 0);
    EXPECT_EQ(std::filesystem::file_size(path("varelto.dat")), 200u);
    EXPECT_EQ(run({"list"}).out, "Steers\nHeifers\n");
    const Outcome report = run({"report", "--case", "Steers"});
    EXPECT_NE(report.out.find("\nSteers\n"), std::string::npos);
    EXPECT_NE(report.out.find("Expected daily weight gain, lbs., = 3.5\n"), std::string::npos);
    const Outcome exported = run({"export"});
    EXPECT_EQ(lineCount(exported.out), 3u);
    EXPECT_NE(exported.out.find("\r\nSteers,120,0,700,1120,3.5,"), std::string::npos);
    EXPECT_EQ(run({"delete", "Steers"}).status, 0);
    EXPECT_EQ(run({"list"}).out, "Heifers\n");
}

TEST_F(CliBinary, GermanLocaleFromTheEnvironment) {
    const Outcome ok = run({"report", "--date", "2024-03-05", "--set", "ADG=3,5", "--pos",
                            "EndWt=1500", "--set", "SellPrice=80"},
                           "de_DE.UTF-8");
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_NE(ok.out.find("\n5 Mär 2024\n"), std::string::npos);
    EXPECT_NE(ok.out.find("Expected daily weight gain, lbs., = 3,5\n"), std::string::npos);
    EXPECT_NE(ok.out.find("Value at sale = 1.200,00 €\n"), std::string::npos);

    const Outcome refused = run({"report", "--set", "ADG=3.5"}, "de_DE.UTF-8");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "'3.5' is not a valid floating point value.\n");
    EXPECT_EQ(refused.out, "");
}

// VARELTO_RANGES from the environment chooses today's ranges; --ranges overrides it.
TEST_F(CliBinary, RangesFromTheEnvironment) {
    const std::vector<std::string> args{"report", "--set", "SellPrice=235"};
    const Outcome narrow = run(args);
    EXPECT_EQ(narrow.status, 2);
    EXPECT_NE(narrow.err.find("add --ranges today, or set VARELTO_RANGES=today."),
              std::string::npos)
        << narrow.err;
    const Outcome wide = run(args, "C VARELTO_RANGES=today");
    ASSERT_EQ(wide.status, 0) << wide.err;
    EXPECT_NE(wide.out.find("Selling price, $ per CWT , = 235\n"), std::string::npos) << wide.out;
    std::vector<std::string> overridden = args;
    overridden.insert(overridden.end(), {"--ranges", "default"});
    EXPECT_EQ(run(overridden, "C VARELTO_RANGES=today").status, 2);
}

// A locale of another character set, when one is installed: "café" typed there is byte E9.
TEST_F(CliBinary, LatinOneLocaleTypesAndReadsItsOwnBytes) {
    const char* latin1 = nullptr;
    for (const char* name : {"en_US", "de_DE", "fr_FR", "en_US.ISO-8859-1"}) {
        if (commandOutput(std::string("LC_ALL=") + name + " locale charmap 2>/dev/null") ==
            "ISO-8859-1\n") {
            latin1 = name;
            break;
        }
    }
    if (latin1 == nullptr) GTEST_SKIP() << "no ISO-8859-1 locale is installed (locales-all)";
    const Outcome saved = run({"save", "caf\xE9"}, latin1);
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.err, "");
    EXPECT_EQ(readFile(path("varelto.dat")).substr(0, 5), "\x04"
                                                          "caf\xE9");
    EXPECT_EQ(run({"list"}, latin1).out, "caf\xE9\n");
    EXPECT_EQ(run({"list"}, "C.UTF-8").out, "café\n");
    EXPECT_NE(run({"report", "--case", "caf\xE9"}, latin1).out.find("\ncaf\xE9\n"),
              std::string::npos);
    EXPECT_EQ(run({"delete", "café"}, "C.UTF-8").status, 0);
}

// Standard output that cannot be written: a full disk, a reader that went away.
TEST_F(CliBinary, FailedOutputIsToldWithItsOwnStatus) {
    ASSERT_EQ(run({"save", "Steers"}).status, 0);
    const std::string cli = VARELTO_CLI;
    const std::string in = "cd " + shellQuoted(dir().string()) + " && ";
    if (std::filesystem::exists("/dev/full")) {
        for (const std::string command : {"report", "list", "export --format json"}) {
            SCOPED_TRACE(command);
            int status = -1;
            const std::string err =
                commandOutput(in + cli + " " + command + " 2>&1 >/dev/full", &status);
            EXPECT_EQ(status, 4);
            EXPECT_EQ(err, "varelto-cli: cannot write the output: No space left on device\n");
        }
    }
    // The reading end is closed before the program starts: its first write fails with EPIPE.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ::close(pipeFds[0]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        const std::string errPath = path("stderr.txt");
        std::freopen(errPath.c_str(), "w", stderr);
        ::execl(VARELTO_CLI, VARELTO_CLI, "report", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 4);
    EXPECT_EQ(readFile(path("stderr.txt")), "varelto-cli: cannot write the output: Broken pipe\n");
}

std::string recordName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "R%06d", i);
    return name;
}

// An export whose reader has stopped reading (export | less) keeps no save or deletion
// waiting, and is the file as it was when the export began.
TEST_F(CliBinary, AStalledExportKeepsNoSaveWaitingAndIsOneStateOfTheFile) {
    {
        std::ofstream file(path("varelto.dat"), std::ios::binary);
        for (int i = 0; i < 5000; ++i) { // far more rows than a pipe holds
            const CaseRecord record = makeCaseRecord(recordName(i), defaultCase().inputs);
            file.write(reinterpret_cast<const char*>(record.bytes.data()), kRecordSize);
        }
    }
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t exporter = ::fork();
    if (exporter == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        if (::chdir(dir().c_str()) != 0) ::_exit(126);
        ::execl(VARELTO_CLI, VARELTO_CLI, "export", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // Wait until the pipe is full: the exporter is then blocked in a write.
    const int capacity = ::fcntl(pipeFds[0], F_GETPIPE_SZ);
    int queued = 0;
    for (int i = 0; i < 2000 && queued < capacity; ++i) {
        ::usleep(10'000);
        ASSERT_EQ(::ioctl(pipeFds[0], FIONREAD, &queued), 0);
    }
    ASSERT_EQ(queued, capacity) << "the export never filled its pipe";

    // Bounded, so that a save that waits for the exporter fails the test instead of hanging it.
    int status = -1;
    commandOutput("cd " + shellQuoted(dir().string()) + " && timeout 30 " + VARELTO_CLI +
                      " save Heifers 2>&1",
                  &status);
    EXPECT_EQ(status, 0) << "the save waited for the stalled export";
    commandOutput("cd " + shellQuoted(dir().string()) + " && timeout 30 " + VARELTO_CLI +
                      " delete R000005 2>&1",
                  &status);
    EXPECT_EQ(status, 0) << "the deletion waited for the stalled export";

    FILE* rows = ::fdopen(pipeFds[0], "r");
    std::string exported;
    std::array<char, 65536> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), rows)) > 0;)
        exported.append(buffer.data(), n);
    std::fclose(rows);
    int exportStatus = 0;
    ::waitpid(exporter, &exportStatus, 0);
    EXPECT_TRUE(WIFEXITED(exportStatus) && WEXITSTATUS(exportStatus) == 0);
    EXPECT_EQ(std::filesystem::file_size(path("varelto.dat")), 5000u * kRecordSize);
    // Every record as it was at the start, in order; neither the save nor the deletion.
    std::istringstream lines(exported);
    std::string line;
    std::getline(lines, line); // the header
    int expected = 0;
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.substr(0, line.find(',')), recordName(expected)) << "row " << expected;
        ++expected;
    }
    EXPECT_EQ(expected, 5000);
}

TEST_F(CliBinary, PdfHoldsTheReportLines) {
#ifndef VARELTO_CLI_HAS_PDF
    GTEST_SKIP() << "this build has no Qt";
#endif
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext is not installed";
    const std::vector<std::string> args = {"report", "--date", "2024-03-05", "--set", "ADG=3.5"};
    const Outcome text = run(args);
    std::vector<std::string> pdfArgs = args;
    pdfArgs.insert(pdfArgs.end(), {"--pdf", "report.pdf"});
    const Outcome pdf = run(pdfArgs);
    ASSERT_EQ(pdf.status, 0) << pdf.err;
    EXPECT_EQ(pdf.out, "");
    EXPECT_EQ(pdf.err, "");

    // pdftotext keeps the blank separator lines as empty ones and measures blanks by their
    // width, so runs of blanks and trailing ones are evened out on both sides.
    auto printed = [](const std::string& all) {
        std::vector<std::string> kept;
        std::istringstream in(all);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string even;
            for (std::string word; words >> word;)
                even += (even.empty() ? "" : " ") + word;
            if (!even.empty()) kept.push_back(even);
        }
        return kept;
    };
    const std::string extracted =
        commandOutput("pdftotext -layout " + shellQuoted(path("report.pdf")) + " -");
    EXPECT_EQ(printed(extracted), printed(text.out));
    EXPECT_EQ(printed(text.out).size(), 51u - 8u); // 51 lines, 8 of them one blank

    const Outcome unwritable = run({"report", "--pdf", "missing/report.pdf"});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.err, "Cannot write 'missing/report.pdf': File not found\n");
}

// The closeout's page holds every line of its text, down to the total: one page is enough.
TEST_F(CliBinary, CloseoutPdfHoldsItsLinesOnOnePage) {
#ifndef VARELTO_CLI_HAS_PDF
    GTEST_SKIP() << "this build has no Qt";
#endif
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext is not installed";
    const std::vector<std::string> args = {
        "closeout", "--head", "120", "--actual-set", "SellPrice=72.85", "--actual-pos", "EndWt=1150"};
    const Outcome text = run(args);
    std::vector<std::string> pdfArgs = args;
    pdfArgs.insert(pdfArgs.end(), {"--pdf", "closeout.pdf"});
    const Outcome pdf = run(pdfArgs);
    ASSERT_EQ(pdf.status, 0) << pdf.err;
    EXPECT_EQ(pdf.out, "");
    const std::string extracted =
        commandOutput("pdftotext " + shellQuoted(path("closeout.pdf")) + " -");
    // One page: pdftotext ends each page with a form feed.
    EXPECT_EQ(std::count(extracted.begin(), extracted.end(), '\f'), 1) << extracted;
    for (const std::string line :
         {"Selling price: $2.15 a CWT lower than budgeted cost", "Per-head charges = $0.00",
          "Net return per head, actual minus budget = "})
        EXPECT_NE(extracted.find(line), std::string::npos) << line << "\n" << extracted;
    EXPECT_NE(text.out.find("Net return per head, actual minus budget = "), std::string::npos);
}

} // namespace
} // namespace varelto
