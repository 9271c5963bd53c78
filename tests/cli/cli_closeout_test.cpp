/*
 * Checks the closeout command, which sets a budget case beside an actual one and splits the change
 * in net return among the inputs that moved. Runs go through callCli, and the tests compare exit
 * status, output and error text with figures worked out beforehand. The text report is searched by
 * whole lines, while the CSV is read by row position. The actual may come from a stored case, a
 * link or single options, and the three ways must give the same bytes. The last tests cover the
 * refusals and the help text.
 */
#include "cases/case_store.h"
#include "cli/cli_internal.h"
#include "cli_test_support.h"
#include "interchange/case_link.h"
#include "tests/support/test_locales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace varelto {
namespace {

using testing::callCli;
using testing::expectRefusals;
using testing::Outcome;
using testing::RefusalRow;

// Cuts the text at each terminator and drops whatever follows the last one, so "a\nb" gives only
// "a" and an empty text gives no lines. Because of this, back() is the last line that was properly
// ended.
std::vector<std::string> lines(const std::string& text, const std::string& end = "\n") {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at = text.find(end); at != std::string::npos; at = text.find(end, from)) {
        out.push_back(text.substr(from, at - from));
        from = at + end.size();
    }
    return out;
}

// A line must match whole, spaces included, so the column widths of the report are checked too.
bool has(const std::vector<std::string>& all, const std::string& line) {
    return std::ranges::find(all, line) != all.end();
}

TEST(CliCloseout, DriverLinesAsTheReportWritesThem) {
    // Two inputs change at once, so the split has to share their joint effect. A price drop of
    // 2.15 on 11.2 CWT is 24.08 a head, which is 23.96 after 0.5% death loss or 23.72 after 1.5%;
    // the expected 23.84 is the mean of the two.
    const Outcome result =
        callCli({"closeout", "--actual-set", "SellPrice=72.85", "--actual-set", "Death=1.5"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> text = lines(result.out);
    EXPECT_EQ(text[1], "Budget: Default Screen");
    EXPECT_TRUE(has(text, "Selling price = ($23.84)"));
    EXPECT_TRUE(has(text, "  Selling price: $2.15 a CWT lower than budgeted cost $23.84 a head"));
    // One more percent of death loss costs 8.40 at the budgeted sale of $840.00 and 8.16 at the
    // actual $815.92, with a mean of 8.28.
    EXPECT_TRUE(has(text, "Death loss = ($8.28)"));
    EXPECT_TRUE(has(text, "Yardage = $0.00"));
    // The driver amounts must add up to the total: 23.84 + 8.28 = 32.12.
    EXPECT_EQ(text.back(), "Net return per head, actual minus budget = ($32.12)");
    // Every input and result side by side, in the report's formats.
    EXPECT_TRUE(has(text, "Selling price ($ per CWT)                            75     72.85       "
                          "-2.15"))
        << result.out;
    EXPECT_TRUE(has(text, "Net return                                       $16.23  ($15.89)    "
                          "($32.12)"))
        << result.out;
}

using CliCloseoutFile = testing::ScratchDir;

// The actual's options apply in their order on a copy of the budget, wherever they stand
// among the budget's own.
TEST_F(CliCloseoutFile, ActualFromACaseALinkAndOptionsInOrder) {
    const std::string file = path("cases.dat");
    {
        BudgetInputs sold = defaultCase().inputs;
        // Stored inputs are whole positions, here in hundredths of a dollar: 7285 is $72.85.
        sold[InputId::sellingPrice] = 7285;
        CaseStore store(file);
        store.openCaseFile();
        store.appendCase(makeCaseRecord("Budget", defaultCase().inputs));
        store.appendCase(makeCaseRecord("Sold", sold));
        // The store is closed before the command opens the same file by its path.
        store.closeCaseFile();
    }
    const Outcome byCase = callCli({"closeout", "--file", file, "--actual-case", "Sold", "--case",
                                    "Budget", "--format", "csv"});
    ASSERT_EQ(byCase.status, 0) << byCase.err;
    BudgetInputs sold = defaultCase().inputs;
    sold[InputId::sellingPrice] = 7285;
    const Outcome byLink =
        callCli({"closeout", "--format", "csv", "--actual-link", caseLinkFragment("Sold", sold)});
    EXPECT_EQ(byLink.out, byCase.out);
    // Both options set the same input, so the later one must win. Applied the other way round, the
    // price would end at $70.00 and the output would differ from byCase.
    const Outcome byOptions = callCli({"closeout", "--format", "csv", "--actual-pos",
                                       "SellPrice=7000", "--actual-set", "SellPrice=72.85"});
    EXPECT_EQ(byOptions.out, byCase.out);

    // CSV rows end in CR LF; cutting at "\n" alone would leave a "\r" on each row and fail the
    // comparisons.
    const std::vector<std::string> rows = lines(byCase.out, "\r\n");
    EXPECT_EQ(rows[0], "section,id,caption,budget,actual,difference,words");
    EXPECT_EQ(rows[12], "input,SellPrice,Selling price ($ per CWT),75,72.85,-2.15,");
    // The index counts past the header and 17 input rows; the drivers below come after 15 result
    // rows more. Only the price differs here, so net return falls by the full 24.08 x 0.995 =
    // 23.96, from 16.23 to -7.73.
    EXPECT_EQ(rows[1 + 17 + 12], "result,GretMV,Net return,16.23,-7.73,-23.96,");
    EXPECT_EQ(rows[1 + 17 + 15 + 2],
              "driver,SellPrice,Selling price,,,-23.96,Selling price: 2.15 a CWT lower than "
              "budgeted cost 23.96 a head");
    EXPECT_EQ(rows[1 + 17 + 15 + 1],
              "driver,BeginWt EndWt Shrink,Weights and shrink,,,0.00,Weights and shrink: as "
              "budgeted");
    EXPECT_EQ(rows.back(), "total,GretMV,\"Net return per head, actual minus budget\",,,-23.96,");

    const Outcome missing = callCli({"closeout", "--file", file, "--actual-case", "Nope"});
    // A case name that is not found ends with status 1, unlike the 2 of a wrong option and the 3
    // of a failed computation below.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "No case named 'Nope' in " + file + "\n");
}

TEST(CliCloseout, HeadGivesEveryAmountForThePen) {
    const Outcome result = callCli({"closeout", "--head", "100", "--actual-set", "SellPrice=72.85",
                                    "--actual-set", "Death=1.5"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> text = lines(result.out);
    // Scaling comes before rounding: 23.8392 a head gives $2,383.92 for 100 head, where the
    // rounded 23.84 would give $2,384.00.
    EXPECT_EQ(text[3], "Amounts per head are for a pen of 100 head");
    EXPECT_TRUE(has(text, "Selling price = ($2,383.92)"));
    EXPECT_TRUE(
        has(text, "  Selling price: $2.15 a CWT lower than budgeted cost $2,383.92 for the pen"));
    EXPECT_EQ(text.back(), "Net return per head, actual minus budget = ($3,211.88)");
    EXPECT_TRUE(has(text,
                    "Value at sale                                   $84,000.00   $81,592.00  "
                    "($2,408.00)"))
        << result.out;
}

TEST(CliCloseout, RefusalsSayWhy) {
    // Each row holds a label, the options, the locale, the exit status and the exact error text.
    // An end weight of 0 is accepted as an input and fails only when the break-even price is
    // divided by it. In the second row the actual puts the weight back to 1120, so the budget
    // alone fails. The link row takes its wording from readCaseLink, so it checks that the command
    // passes the problem on.
    const std::vector<RefusalRow> rows = {
        {"an actual that fails",
         {"--actual-pos", "EndWt=0"},
         usEnglish(),
         3,
         "The actual cannot be computed: Floating point division by zero (Break-even selling "
         "price).\n"},
        {"a budget that fails",
         {"--pos", "EndWt=0", "--actual-pos", "EndWt=1120"},
         usEnglish(),
         3,
         "The budget cannot be computed: Floating point division by zero (Break-even selling "
         "price).\n"},
        {"an actual value out of range",
         {"--actual-set", "ADG=11"},
         usEnglish(),
         2,
         "Retry\n\nDaily gain is invalid\nuse a number between 0 and 10\n"},
        {"a damaged actual link",
         {"--actual-link", "v1.x"},
         usEnglish(),
         2,
         "varelto-cli: " + readCaseLink("v1.x").problem + "\n"},
    };
    expectRefusals("closeout", rows);
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"closeout", "--head", "0"},
                                               {"closeout", "--actual-pos", "Nope=3"},
                                               {"closeout", "--format", "csv", "--pdf", "x.pdf"}}) {
        // Only the program's prefix is checked here, not the wording, along with an output left
        // empty.
        const Outcome result = callCli(args);
        EXPECT_EQ(result.status, 2) << args.back();
        EXPECT_TRUE(result.err.starts_with("varelto-cli: ")) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST(CliCloseout, HelpNamesTheCommandAndHowTheSplitIsMade) {
    const Outcome help = callCli({"help", "closeout"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("closeout [--case NAME]"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("[--actual-set ID=TEXT]..."), std::string::npos);
    // This promise is what the averaged amounts in the first test bear out.
    EXPECT_NE(help.out.find("the order of the drivers does not change them"), std::string::npos);
}

} // namespace
} // namespace varelto
