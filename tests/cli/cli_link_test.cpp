// link and --link: a case written as a link and read back by the command line gives the same
// report, grid and saved record as the case itself; a damaged link stops the command before
// anything is printed or written.

#include "cases/case_store.h"
#include "cli_test_support.h"
#include "interchange/case_link.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace varelto {
namespace {

using testing::callCli;
using testing::Outcome;
using testing::readFile;
using CliLink = testing::ScratchDir;

std::string withoutNewline(const std::string& text) {
    return text.ends_with('\n') ? text.substr(0, text.size() - 1) : text;
}

TEST_F(CliLink, CasesComeBackThroughTheirLinks) {
    const std::string file = path("cases.dat");
    struct Row {
        const char* name;
        std::string caseName;
        std::vector<std::string> options; // applied after --case
    };
    const std::vector<Row> rows = {
        {"plain", "Steers", {}},
        {"punctuation a link uses", "a.b#c/d?e=f&g h%20", {"--set", "ADG=3.7"}},
        {"Windows-1252 letters", "Bl\u00fche \u20ac \u0153uf", {"--pos", "SellPrice=9150"}},
        {"stored with '?'", "Steer\U0001F600", {"--pos", "EndWt=1500", "--pos", "Death=100"}},
        {"a control character", "Bell\x07", {}},
        // An older file's case with no name (no save writes one: at the end of the file it is
        // no case), followed by another.
        {"empty", "", {}},
        {"thirty characters", std::string(30, 'z'), {"--pos", "ADG=1"}},
    };
    {
        CaseStore store(file);
        store.openCaseFile();
        std::vector<CaseRecord> records;
        for (const Row& row : rows)
            records.push_back(makeCaseRecord(row.caseName, defaultCase().inputs));
        store.appendCases(records); // one append: a save would write over the nameless one

        store.closeCaseFile();
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> fromCase{"--file", file, "--case", row.caseName};
        fromCase.insert(fromCase.end(), row.options.begin(), row.options.end());
        const auto run = [&](std::string command, std::vector<std::string> options) {
            options.insert(options.begin(), command);
            return callCli(options);
        };
        const Outcome link = run("link", fromCase);
        ASSERT_EQ(link.status, 0) << link.err;
        EXPECT_TRUE(link.out.starts_with("v2.")) << link.out;
        const std::string fragment = withoutNewline(link.out);

        const Outcome byCase = run("report", fromCase);
        const Outcome byLink = callCli({"report", "--link", fragment});
        ASSERT_EQ(byCase.status, 0) << byCase.err;
        EXPECT_EQ(byLink.status, 0) << byLink.err;
        EXPECT_EQ(byLink.out, byCase.out);
        EXPECT_EQ(callCli({"report", "--link", "https://example.org/v/#" + fragment}).out,
                  byCase.out);
        EXPECT_EQ(callCli({"grid", "--link", fragment}).out, run("grid", fromCase).out);

        // A link of the linked case is the same link; with --base, the base and '#' before it.
        EXPECT_EQ(callCli({"link", "--link", fragment}).out, link.out);
        std::vector<std::string> withBase = fromCase;
        withBase.insert(withBase.end(), {"--base", "https://example.org/varelto/"});
        EXPECT_EQ(run("link", withBase).out, "https://example.org/varelto/#" + link.out);

        // Saved from the link: the positions of the case, under the name given.
        const std::string copy = path("copy.dat");
        ASSERT_EQ(callCli({"save", "Copy", "--file", copy, "--link", fragment}).status, 0);
        EXPECT_EQ(callCli({"link", "--file", copy, "--case", "Copy"}).out,
                  caseLinkFragment("Copy", readCaseLink(fragment).linked->inputs) + "\n");
        std::filesystem::remove(copy);
    }
    // Options after --link apply to the linked case, left to right, as after --case.
    const std::string base = withoutNewline(callCli({"link", "--set", "ADG=2.5"}).out);
    EXPECT_EQ(callCli({"report", "--link", base, "--set", "SellPrice=80"}).out,
              callCli({"report", "--set", "ADG=2.5", "--set", "SellPrice=80"}).out);
    EXPECT_EQ(callCli({"report", "--set", "SellPrice=80", "--link", base}).out,
              callCli({"report", "--set", "ADG=2.5"}).out);
}

TEST_F(CliLink, DamagedLinksChangeNothing) {
    const std::string file = path("cases.dat");
    ASSERT_EQ(callCli({"save", "Kept", "--file", file}).status, 0);
    const std::string before = readFile(file);
    const std::string good = withoutNewline(callCli({"link"}).out);
    // The ".450" of a weight cut to ".45": another case, refused by the check.
    const std::string damaged =
        good.substr(0, good.find(".700.")) + ".70" + good.substr(good.find(".700.") + 4);
    const Outcome saved = callCli({"save", "Broken", "--file", file, "--link", damaged});
    EXPECT_EQ(saved.status, 2);
    EXPECT_EQ(saved.out, "");
    EXPECT_EQ(saved.err, "varelto-cli: the link is damaged: what it holds does not match its "
                         "check (a character was changed, added or lost)\n");
    EXPECT_EQ(readFile(file), before);
    // A link made before links carried a check: opened, with a notice.
    const std::string unchecked = "v1" + good.substr(2, good.rfind('.') - 2);
    const Outcome old = callCli({"report", "--link", unchecked});
    EXPECT_EQ(old.status, 0);
    EXPECT_EQ(old.out, callCli({"report"}).out);
    EXPECT_EQ(old.err, "varelto-cli: This link was made before links carried a check: a character "
                       "changed in it could not be told. Share the case again for a link with a "
                       "check.\n");

    testing::expectRefusals(
        "report",
        {{"foreign",
          {"--link", "https://example.org/#top"},
          usEnglish(),
          2,
          "varelto-cli: the link holds no case: its part after '#' does not begin with v2.\n"},
         {"newer",
          {"--link", "v9.QQ.1"},
          usEnglish(),
          2,
          "varelto-cli: the link was made by another version of Varelto (v9): this one reads v2 "
          "and v1 links\n"},
         {"out of range",
          {"--link", unchecked.substr(0, unchecked.rfind('.')) + ".20001"},
          usEnglish(),
          2,
          "varelto-cli: the link is damaged: the position of Misc, 20001, is outside its range "
          "0 to 20000\n"},
         {"control bytes, shown escaped",
          {"--link", unchecked.substr(0, unchecked.rfind('.')) + ".\x1B[2J\r\x01"},
          usEnglish(),
          2,
          "varelto-cli: the link is damaged: the position of Misc ('\\x1B[2J\\x0D\\x01') is not "
          "a whole number\n"}});
    testing::expectRefusals("link",
                            {{"a base with a fragment",
                              {"--base", "https://example.org/#x"},
                              usEnglish(),
                              2,
                              "varelto-cli: --base wants an address without a '#' part, not "
                              "'https://example.org/#x'\n\n" +
                                  std::string(cli::usageText())}});
}

// A command that would have created the case file and was refused leaves none behind.
TEST_F(CliLink, ARefusedCommandCreatesNoFile) {
    const std::string file = path("new.dat");
    const std::string good = withoutNewline(callCli({"link"}).out);
    std::ofstream(path("bad.csv"), std::ios::binary) << "name,ADG\nX,1\n";
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"save", "X", "--case", "Nope", "--file", file},
                                               {"save", "X", "--link", good + "x", "--file", file},
                                               {"delete", "X", "--file", file},
                                               {"import", path("bad.csv"), "--file", file},
                                               {"import", path("missing.csv"), "--file", file}}) {
        SCOPED_TRACE(command[0] + " " + command[2]);
        EXPECT_NE(callCli(command).status, 0);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

} // namespace
} // namespace varelto
