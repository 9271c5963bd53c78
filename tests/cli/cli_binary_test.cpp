// The installed program itself: exit statuses, what goes to stdout and stderr, the working
// directory's case file, the user's locale from the environment, and the PDF page.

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
#include <sys/wait.h>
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
            "cd " + shellQuoted(dir_.string()) +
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
