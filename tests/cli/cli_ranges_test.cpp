// --ranges and VARELTO_RANGES: a value today's ranges accept is taken under them and refused
// with one more line under the default ones; a case saved wide and opened narrow is brought
// into range and told, its record left as it is; links and CSV carry it; solve and grid search
// the ranges chosen.

#include "cli/cli.h"
#include "tests/cli/cli_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace varelto {
namespace {

using testing::callCli;
using testing::readFile;
using CliRanges = testing::ScratchDir;

// Runs the command line through callCli and checks status, output and messages under the narrow
// default ranges and the wider ones of today. One rule is shown from several sides: a value given
// with --set or imported from CSV is refused when it is outside the ranges in force, while a
// stored case or a link is brought into range with a notice. The tests that need a file save a
// case wide first and then open it both ways. The line defined here is the hint expected after a
// refusal only when the wider ranges would take the value.
const std::string kAcceptLine =
    "Today's ranges accept this value: add --ranges today, or set VARELTO_RANGES=today.\n";

TEST(CliRangesOption, ATypedValueUnderEitherRangeSet) {
    const std::string sellRetry = "Retry\n\nSell price is invalid\n"
                                  "use a number between $0.00 and 150.00\n";
    // The hint depends on both range sets: 235 is above 150 but within 1000, so it follows;
    // 1000.01 fails both, and ADG has the limit 10 in both, so it is absent there.
    testing::expectRefusals(
        "report",
        {{"235 under the default ranges",
          {"--set", "SellPrice=235"},
          usEnglish(),
          2,
          sellRetry + kAcceptLine},
         {"beyond both", {"--set", "SellPrice=1000.01"}, usEnglish(), 2, sellRetry},
         {"beyond today's",
          {"--ranges", "today", "--set", "SellPrice=1000.01"},
          usEnglish(),
          2,
          "Retry\n\nSell price is invalid\nuse a number between $0.00 and 1000.00\n"},
         {"a weight",
          {"--set", "EndWt=1600"},
          usEnglish(),
          2,
          "Retry\n\nEnding weight is invalid\nuse a number between 1 and 1500\n" + kAcceptLine},
         {"an input today's leave alone",
          {"--set", "ADG=11"},
          usEnglish(),
          2,
          "Retry\n\nDaily gain is invalid\nuse a number between 0 and 10\n"},
         {"an unknown range set",
          {"--ranges", "wide"},
          usEnglish(),
          2,
          "varelto-cli: --ranges wants default or today, not 'wide'\n\n" +
              std::string(cli::usageText())}});

    const testing::Outcome wide =
        callCli({"link", "--ranges", "today", "--set", "SellPrice=235", "--pos", "Vet=99999"});
    ASSERT_EQ(wide.status, 0) << wide.err;
    // 235 is carried as 23500 hundredths. The position 99999 given for Vet comes out as 20000:
    // --pos is held to the range, where --set refuses.
    EXPECT_NE(wide.out.find(".23500.0.20000."), std::string::npos) << wide.out;
    // The variable chooses them too; --ranges has the last word.
    EXPECT_EQ(
        callCli({"link", "--set", "SellPrice=235", "--pos", "Vet=99999"}, usEnglish(), "", "today")
            .out,
        wide.out);
    EXPECT_EQ(
        callCli({"link", "--set", "SellPrice=235", "--ranges", "default"}, usEnglish(), "", "today")
            .status,
        2);
    const testing::Outcome badVariable = callCli({"list"}, usEnglish(), "", "wide");
    EXPECT_EQ(badVariable.status, 2);
    // Only the first line is compared; what follows it is not pinned here.
    EXPECT_EQ(badVariable.err.substr(0, badVariable.err.find('\n')),
              "varelto-cli: VARELTO_RANGES wants default or today, not 'wide'");
}

TEST_F(CliRanges, ACaseSavedWideIsBroughtIntoRangeWhenOpenedNarrowAndNotWritten) {
    const std::string file = path("cases.dat");
    ASSERT_EQ(callCli({"save", "Winter pen", "--file", file, "--ranges", "today", "--set",
                       "SellPrice=235", "--set", "EndWt=1550"})
                  .status,
              0);
    const std::string saved = readFile(file);

    const testing::Outcome narrow =
        callCli({"report", "--file", file, "--case", "Winter pen", "--date", "2024-03-05"});
    ASSERT_EQ(narrow.status, 0) << narrow.err;
    EXPECT_NE(narrow.out.find("Selling price, $ per CWT , = 150\n"), std::string::npos);
    // The notice names the weight first although SellPrice was set first, so it does not follow
    // the order of the options.
    EXPECT_EQ(narrow.err,
              "varelto-cli: Brought into the default ranges: Ending (sell) weight (was 1550), "
              "Selling price (was 235).\n"
              "varelto-cli: Today's ranges keep these values: add --ranges today, or set "
              "VARELTO_RANGES=today.\n");
    EXPECT_EQ(readFile(file), saved);

    const testing::Outcome wide = callCli({"report", "--file", file, "--case", "Winter pen",
                                           "--date", "2024-03-05", "--ranges", "today"});
    EXPECT_EQ(wide.err, "");
    EXPECT_NE(wide.out.find("Selling price, $ per CWT , = 235\n"), std::string::npos);

    // A link of the wide case opened narrow is told the same way.
    const std::string link =
        callCli({"link", "--file", file, "--case", "Winter pen", "--ranges", "today"}).out;
    // The link is printed with a newline at its end, which is cut off before it is passed back as
    // an argument.
    const testing::Outcome fromLink = callCli({"link", "--link", link.substr(0, link.size() - 1)});
    EXPECT_EQ(fromLink.err, narrow.err);
    EXPECT_NE(fromLink.out.find(".1500.30."), std::string::npos) << fromLink.out;
}

TEST_F(CliRanges, ExportAndImportCarryAWideCase) {
    const std::string file = path("cases.dat");
    ASSERT_EQ(callCli({"save", "Winter pen", "--file", file, "--ranges", "today", "--set",
                       "SellPrice=235", "--set", "Vet=25"})
                  .status,
              0);
    const testing::Outcome csv =
        callCli({"export", "--file", file, "--format", "csv", "--ranges", "today"});
    EXPECT_NE(csv.out.find(",235,0,25,"), std::string::npos) << csv.out;
    // Without today's ranges the same record is exported as 150 and 10, the default limits, in
    // place of 235 and 25.
    EXPECT_NE(callCli({"export", "--file", file, "--format", "csv"}).out.find(",150,0,10,"),
              std::string::npos);
    ASSERT_EQ(csv.status, 0);
    const std::string csvPath = path("cases.csv");
    std::ofstream(csvPath, std::ios::binary) << csv.out;

    const std::string copy = path("copy.dat");
    // Import refuses the row that export wrote, where opening a saved case would adjust it.
    const testing::Outcome narrow = callCli({"import", csvPath, "--file", copy});
    EXPECT_EQ(narrow.status, 2);
    EXPECT_NE(narrow.err.find("(SellPrice): Sell price is invalid, use a number between $0.00 and "
                              "150.00"),
              std::string::npos)
        << narrow.err;
    const testing::Outcome imported =
        callCli({"import", csvPath, "--file", copy, "--ranges", "today"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.err, "");
    // Equality also shows that the refused import added nothing to the copy: a record left by it
    // would make the files differ.
    EXPECT_EQ(readFile(copy), readFile(file));
}

TEST(CliRangesOption, SolveAndGridSearchTheRangesChosen) {
    const std::vector<std::string> dear{"--set",         "PurchPrice=150", "--set",
                                        "SellPrice=150", "--format",       "csv"};
    // The two commands differ only in the last option, so a difference in the rows comes from the
    // ranges.
    std::vector<std::string> narrow{"solve"};
    narrow.insert(narrow.end(), dear.begin(), dear.end());
    std::vector<std::string> wide = narrow;
    wide.insert(wide.end(), {"--ranges", "today"});
    const std::string narrowCsv = callCli(narrow).out;
    const std::string wideCsv = callCli(wide).out;
    // 150 is the top of the default range, and the search reports always with that limit, 15000 in
    // hundredths; with room above it the answer becomes ok.
    EXPECT_NE(narrowCsv.find("PurchPrice,always,15000,150\r\n"), std::string::npos) << narrowCsv;
    EXPECT_EQ(wideCsv.find("PurchPrice,always"), std::string::npos) << wideCsv;
    EXPECT_NE(wideCsv.find("PurchPrice,ok,"), std::string::npos) << wideCsv;

    // The rows are 140, 150 and 160 and the columns 5 and 25. By default 160 is above 150 and 25
    // above 10, so some cells are marked range; today's limits take them all.
    const std::vector<std::string> grid{
        "grid", "--rows", "SellPrice=140:160:10", "--cols", "Vet=5:25:20", "--format", "csv"};
    const std::string narrowGrid = callCli(grid).out;
    std::vector<std::string> wideArgs = grid;
    wideArgs.insert(wideArgs.end(), {"--ranges", "today"});
    const std::string wideGrid = callCli(wideArgs).out;
    EXPECT_NE(narrowGrid.find("range"), std::string::npos) << narrowGrid;
    EXPECT_EQ(wideGrid.find("range"), std::string::npos) << wideGrid;
}

} // namespace
} // namespace varelto
