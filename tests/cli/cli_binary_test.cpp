// The installed program itself: exit statuses, what goes to stdout and stderr, the working
// directory's case file, the user's locale from the environment, and the PDF page.

#include "cases/case_record.h"
#include "cli/cli.h"
#include "cli_test_support.h"
#include "tests/support/command_output.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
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

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using testing_support::commandOutput;

class CliBinary : public testing::ScratchDir {
  protected:
    // Runs the program in the scratch directory with a clean locale environment.
    Outcome run(const std::vector<std::string>& args, const std::string& lang = "C") const {
        std::string command =
            "cd " + shellQuoted(dir().string()) +
            " && env -u LC_ALL -u LC_MONETARY -u LC_NUMERIC -u LC_TIME LANG=" + lang + " " +
            VARELTO_CLI;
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
         "Retry\n\nSell price is invalid\nuse a number between $0.00 and 150.00\n"},
        {{"report", "--set", "SellPrice=x"}, 2, 0, "'x' is not a valid floating point value.\n"},
        {{"save", ""}, 2, 0, "Please enter a name\n"},
        {{"report", "--pos", "EndWt=0"}, 3, 0, "Floating point division by zero.\n"},
        {{"report", "--case", "Nobody"}, 1, 0, "No case named 'Nobody' in varelto.dat\n"},
        {{"delete", "Nobody"}, 1, 0, "No case named 'Nobody' in varelto.dat\n"},
        {{"list", "--file", "missing/varelto.dat"}, 1, 0, "File not found.\n"},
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

TEST_F(CliBinary, CasesLiveInTheWorkingDirectory) {
    ASSERT_EQ(run({"list"}).out, ""); // opening creates the empty file, as the window does
    EXPECT_EQ(std::filesystem::file_size(path("varelto.dat")), 0u);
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
    EXPECT_EQ(readFile(path("varelto.dat")).substr(0, 5), "\x04" "caf\xE9");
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

// An export whose reader has stopped reading (export | less) keeps no save waiting: the file's
// lock is held while records are read, not while rows wait to be written.
TEST_F(CliBinary, AStalledExportKeepsNoSaveWaiting) {
    {
        std::ofstream file(path("varelto.dat"), std::ios::binary);
        const CaseRecord record = makeCaseRecord("Steers", defaultCase().inputs);
        for (int i = 0; i < 5000; ++i) // far more rows than a pipe holds
            file.write(reinterpret_cast<const char*>(record.bytes.data()), kRecordSize);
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

    FILE* rows = ::fdopen(pipeFds[0], "r");
    std::array<char, 65536> buffer{};
    while (std::fread(buffer.data(), 1, buffer.size(), rows) > 0) {
    }
    std::fclose(rows);
    int exportStatus = 0;
    ::waitpid(exporter, &exportStatus, 0);
    EXPECT_TRUE(WIFEXITED(exportStatus) && WEXITSTATUS(exportStatus) == 0);
    EXPECT_EQ(std::filesystem::file_size(path("varelto.dat")), 5001u * kRecordSize);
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
    EXPECT_EQ(unwritable.err, "Cannot write 'missing/report.pdf': cannot create a file in "
                              "'missing': No such file or directory\n");
}

} // namespace
} // namespace varelto
