// The commands called in-process: what lands on each stream and the status.

#include "cases/case_export.h"
#include "cli/cli.h"
#include "cli_test_support.h"
#include "tests/support/command_output.h"
#include "tests/support/test_locales.h"
#include "varelto_version.h"

#include "cases/case_store.h"
#include "model/budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace varelto {
namespace {

using testing::Outcome;

// Leaves character set and ranges at the helper's empty defaults, so what comes back is the UTF-8
// output of a run dated 5 March 2024. A test that needs another character set has to use
// testing::callCli itself.
Outcome call(const std::vector<std::string>& args, const LocaleFormat& fmt = usEnglish()) {
    return testing::callCli(args, fmt);
}

// Treats end as a terminator, not a separator: "a\n\nb\n" gives "a", "" and "b", with no extra
// empty entry after the final break. Blank lines are kept because the tests address report lines
// by index. end must not be empty, or start would stop advancing.
std::vector<std::string> lines(const std::string& text, const std::string& end = "\n") {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find(end, start);
        // A last line without its terminator still counts. Taking the end of the text as stop also
        // pushes start past the size, which ends the loop.
        if (stop == std::string::npos) stop = text.size();
        result.push_back(text.substr(start, stop - start));
        start = stop + end.size();
    }
    return result;
}

// One report line by index, from a successful report.
std::string reportLine(const std::vector<std::string>& args, std::size_t index) {
    std::vector<std::string> full{"report"};
    full.insert(full.end(), args.begin(), args.end());
    const Outcome result = call(full);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
    // function has to return a string. On a failed run the caller still gets something to compare.
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> report = lines(result.out);
    // An index past the end becomes a visible mismatch in the caller's comparison instead of a
    // read outside the vector.
    return index < report.size() ? report[index] : "<missing>";
}

TEST(CliReport, DefaultCaseOnTheGivenDate) {
    const Outcome result = call({"report", "--date", "2024-02-29"});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> report = lines(result.out);
    ASSERT_EQ(report.size(), 51u);
    EXPECT_EQ(report[0], "VARELTO - DATA AND RESULTS");
    EXPECT_EQ(report[1], "Default Screen");
    EXPECT_EQ(report[2], "29 Feb 2024");
    EXPECT_EQ(report[10], "Expected conversion, lb. feed per  lb. gain, = 7.6");
    EXPECT_EQ(report[46], "Gross returns minus variable costs, = $16.23");
    // Without --date the date is the one callCli hands to cli::run, so this result does not depend
    // on the system clock.
    EXPECT_EQ(lines(call({"report"}).out)[2], "5 Mar 2024"); // today, as the program saw it
}

TEST(CliReport, InputsShowTheDisplayTextOfTheirFinalPosition) {
    // line is the zero-based index into the printed report; expected is that whole line, label
    // included.
    struct Row {
        std::vector<std::string> args;
        std::size_t line;
        std::string expected;
    };
    // --set takes the text a user would type, --pos the raw integer position behind it. The scale
    // depends on the input: position 40 of ADG prints as 4, so one step is a tenth, while position
    // 7 of ProcCharge prints as 0.07, one step being a hundredth. Positions outside an input's
    // range are accepted and shown at the nearest limit.
    const Row rows[] = {
        {{"--set", "ADG= 3.50 "}, 9, "Expected daily weight gain, lbs., = 3.5"},
        {{"--set", "ADG=0.35"}, 9, "Expected daily weight gain, lbs., = 0.3"}, // ties to even
        {{"--set", "ADG="}, 9, "Expected daily weight gain, lbs., = 0.1"},     // emptied box
        {{"--set", "BeginWt="}, 7, "Beginning (purchase) weight, lbs., = 1"},
        {{"--set", "ProcCharge=.5e1"}, 13, "Processing charge, $ per head, = 5"},
        {{"--pos", "ADG=0"}, 9, "Expected daily weight gain, lbs., = 0.1"}, // clamped
        {{"--pos", "EndWt=2147483647"}, 8, "Ending (sell) weight, lbs., = 1500"},
        {{"--pos", "ADG=-2147483648"}, 9, "Expected daily weight gain, lbs., = 0.1"},
        {{"--pos", "ProcCharge=+7"}, 13, "Processing charge, $ per head, = 0.07"},
        // left to right: the later option wins
        {{"--pos", "ADG=40", "--set", "ADG=3.2"}, 9, "Expected daily weight gain, lbs., = 3.2"},
        {{"--set", "ADG=3.2", "--pos", "ADG=40"}, 9, "Expected daily weight gain, lbs., = 4"},
        // an uncomputed cost of gain is an empty label
        {{"--pos", "EndWt=700"}, 39, "Total costs = "},
    };
    for (const Row& row : rows) {
        // The first option's value names the failing row, since every row shares the one assertion
        // below.
        SCOPED_TRACE(row.args[1]);
        EXPECT_EQ(reportLine(row.args, row.line), row.expected);
    }
}

TEST(CliReport, RefusedValuesAndFailedRecalculations) {
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // Status 2 marks a typed value that was refused, status 3 inputs that were accepted but whose
    // recalculation failed. In the last group a nonzero amount over a zero weight is a division by
    // zero; once the charges are zeroed as well it becomes zero over zero, which floating point
    // reports as an invalid operation instead.
    const Row rows[] = {
        {{"--set", "ADG=0.09"},
         2,
         "Retry\n\n" + std::string(inputDef(InputId::dailyGain).invalidLine) +
             "\nuse a number between 0 and 10\n"},
        {{"--set", "PurchPrice=150.01"},
         2,
         "Retry\n\nPurchase price  is invalid\nuse a number between $0.00 and 150.00\n"
         "Today's ranges accept this value: add --ranges today, or set VARELTO_RANGES=today.\n"},
        {{"--set", "BeginWt=700.0"}, 2, "'700.0' is not a valid integer value.\n"},
        {{"--set", "BeginWt=700 "}, 2, "'700 ' is not a valid integer value.\n"},
        {{"--set", "FeedCon=1,5"}, 2, "'1,5' is not a valid floating point value.\n"},
        {{"--set", "FeedCon=1e400"}, 2, "Floating point overflow.\n"},
        {{"--pos", "EndWt=0"}, 3, "Floating point division by zero.\n"},
        {{"--pos", "BeginWt=0", "--pos", "EndWt=1500", "--pos", "ADG=1"},
         3,
         "Floating point division by zero.\n"},
        {{"--pos", "BeginWt=0", "--pos", "EndWt=0", "--pos", "rationCharge=0", "--pos",
          "ProcCharge=0", "--pos", "Vet=0", "--pos", "Haul=0", "--pos", "Misc=0"},
         3,
         "Invalid floating point operation.\n"},
        // the first refusal stops: later options are not looked at
        {{"--set", "ADG=11", "--set", "Nope=1"},
         2,
         "Retry\n\n" + std::string(inputDef(InputId::dailyGain).invalidLine) +
             "\nuse a number between 0 and 10\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args[1]);
        std::vector<std::string> args{"report"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const Outcome result = call(args);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.err, row.err);
        // A refused or failed report prints nothing at all, so a script reading stdout never
        // receives part of one.
        EXPECT_EQ(result.out, "");
    }
}

TEST(CliUsage, BadCommandLinesAreUsageErrors) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string message; // the first line on stderr; the usage follows
    };
    // Several rows sit just beyond a case accepted elsewhere in these tests: 2147483648 is one
    // more than the largest 32-bit position, and 29 February is refused for 2023 but reported for
    // 2024. The solve rows check both directions of a dependency: a mode without the option it
    // needs, and an option without the mode it belongs to.
    const std::vector<Row> rows = {
        {"no command", {}, "no command given"},
        {"unknown command", {"print"}, "unknown command 'print'"},
        {"unknown option",
         {"report", "--frobnicate", "1"},
         "unknown option '--frobnicate' for report"},
        {"option without value", {"report", "--pos"}, "option --pos needs a value"},
        {"pos without equals", {"report", "--pos", "ADG"}, "--pos wants ID=VALUE, not 'ADG'"},
        {"input ids are case-sensitive", {"report", "--pos", "Adg=3"}, "unknown input 'Adg'"},
        {"pos with a fraction",
         {"report", "--pos", "ADG=1.5"},
         "--pos ADG wants a whole number, not '1.5'"},
        {"pos beyond 32 bits",
         {"report", "--pos", "ADG=2147483648"},
         "--pos ADG wants a whole number, not '2147483648'"},
        {"pos empty", {"report", "--pos", "ADG="}, "--pos ADG wants a whole number, not ''"},
        {"pos with two signs",
         {"report", "--pos", "ADG=+-1"},
         "--pos ADG wants a whole number, not '+-1'"},
        {"pos with a blank",
         {"report", "--pos", "ADG= 1"},
         "--pos ADG wants a whole number, not ' 1'"},
        {"pos in hexadecimal",
         {"report", "--pos", "ADG=$1F"},
         "--pos ADG wants a whole number, not '$1F'"},
        {"set unknown input", {"report", "--set", "Foo=1"}, "unknown input 'Foo'"},
        {"date not in the year",
         {"report", "--date", "2023-02-29"},
         "invalid date '2023-02-29', expected YYYY-MM-DD"},
        {"date month 13",
         {"report", "--date", "2024-13-01"},
         "invalid date '2024-13-01', expected YYYY-MM-DD"},
        {"date without zeros",
         {"report", "--date", "2024-3-5"},
         "invalid date '2024-3-5', expected YYYY-MM-DD"},
        {"date as a word",
         {"report", "--date", "today"},
         "invalid date 'today', expected YYYY-MM-DD"},
        {"report with a name", {"report", "extra"}, "unexpected argument 'extra'"},
        {"head with pdf",
         {"report", "--head", "10", "--pdf", "x.pdf"},
         "--head adds lines to the printed report, not to the PDF page"},
        {"list with a case option", {"list", "--pos", "ADG=3"}, "unknown option '--pos' for list"},
        {"save without name", {"save"}, "save needs a case name"},
        {"save with two names", {"save", "a", "b"}, "unexpected argument 'b'"},
        {"delete without name", {"delete"}, "delete needs a case name"},
        {"export as xml",
         {"export", "--format", "xml"},
         "unknown export format 'xml' (csv or json)"},
        {"grid without cols",
         {"grid", "--rows", "SellPrice=60:90:5"},
         "grid needs --rows and --cols"},
        {"grid step 0",
         {"grid", "--rows", "SellPrice=60:90:0", "--cols", "ADG=1:2:1"},
         "--rows: STEP must lead from FROM to TO in at most 500 values"},
        {"grid backwards",
         {"grid", "--rows", "SellPrice=90:60:5", "--cols", "ADG=1:2:1"},
         "--rows: STEP must lead from FROM to TO in at most 500 values"},
        {"grid fraction of a whole input",
         {"grid", "--rows", "BeginWt=600:700:50.5", "--cols", "ADG=1:2:1"},
         "--rows: BeginWt takes whole numbers"},
        {"grid one input twice",
         {"grid", "--rows", "ADG=1:2:1", "--cols", "ADG=1:3:1"},
         "--rows and --cols name the same input"},
        {"grid seven decimals",
         {"grid", "--rows", "ADG=1:2:0.0000001", "--cols", "SellPrice=1:2:1"},
         "--rows: FROM, TO and STEP must be numbers with at most 6 decimals"},
        {"solve unknown mode",
         {"solve", "--mode", "weekly"},
         "unknown target mode 'weekly' (per-head, per-day, pen, roe or annual-roe)"},
        {"solve pen without head", {"solve", "--mode", "pen"}, "--mode pen needs --head N"},
        {"solve roe without equity", {"solve", "--mode", "roe"}, "--mode roe needs --equity PCT"},
        {"solve annual roe without equity",
         {"solve", "--mode", "annual-roe", "--target", "8"},
         "--mode annual-roe needs --equity PCT"},
        {"solve head without pen", {"solve", "--head", "10"}, "--head goes with --mode pen"},
        {"solve equity without roe",
         {"solve", "--mode", "pen", "--head", "10", "--equity", "50"},
         "--equity goes with --mode roe or annual-roe"},
        {"solve as json",
         {"solve", "--format", "json"},
         "unknown solve format 'json' (text or csv)"},
        {"compare as json",
         {"compare", "--format", "json"},
         "unknown compare format 'json' (text or csv)"},
        {"compare with a case",
         {"compare", "--case", "Steers"},
         "unknown option '--case' for compare"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome result = call(row.args);
        // The same status as a refused value. What tells them apart is stderr: only a usage error
        // carries the program prefix and the usage text.
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // Compares the whole of stderr, so the message must come first, then one blank line, then
        // the complete usage with nothing after it. The usage is a string view and needs the
        // conversion before it can be joined.
        EXPECT_EQ(result.err,
                  "varelto-cli: " + row.message + "\n\n" + std::string(cli::usageText()));
    }
}

TEST(CliUsage, HelpGoesToStdout) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"help"}}) {
        const Outcome result = call(args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, cli::usageText());
    }
    // The break on both sides requires an entry of its own line with no arguments after it; a
    // mention of --version inside other text would not match.
    EXPECT_NE(cli::usageText().find("\n  --version\n"), std::string_view::npos);
}

TEST(CliUsage, CommandHelpShowsThatCommandOnly) {
    // The two spellings of the option and the help command must agree. The last row puts --help
    // after another option with its value, so help has to win wherever it stands among the
    // options.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"solve", "--help"},
                                               {"solve", "-h"},
                                               {"help", "solve"},
                                               {"solve", "--target", "5", "--help"}}) {
        const Outcome result = call(args);
        EXPECT_EQ(result.status, 0) << args[0] << ' ' << args[1];
        EXPECT_EQ(result.err, "");
        // rfind with position 0 can only match at the very start, which makes this a prefix test:
        // the usage line must be followed directly by the entry for solve.
        EXPECT_EQ(
            result.out.rfind("Usage: varelto-cli solve [OPTIONS]\n\n  solve [--target AMOUNT]", 0),
            0u)
            << result.out;
        EXPECT_EQ(result.out.find("\n  report "), std::string::npos) << "another command's entry";
        EXPECT_NE(result.out.find("Every command takes --file PATH"), std::string::npos);
    }
}

TEST(CliUsage, VersionAndMisusedHelp) {
    const Outcome version = call({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version is joined to its neighbours by literal concatenation, so VARELTO_VERSION must
    // expand to a string literal.
    EXPECT_EQ(version.out, "varelto-cli " VARELTO_VERSION "\n");
    EXPECT_EQ(version.err, "");
    const Outcome unknown = call({"help", "nosuch"});
    EXPECT_EQ(unknown.status, 2);
    // Only the beginning is compared here; whatever follows the first line is left open.
    EXPECT_EQ(unknown.err.rfind("varelto-cli: unknown command 'nosuch'\n", 0), 0u) << unknown.err;
    EXPECT_EQ(call({"--version", "extra"}).status, 2);
}

using CliCases = testing::ScratchDir;

// Saving appends, so one name can occur several times in the file. This test fixes which of the
// duplicates each command picks.
TEST_F(CliCases, SaveListReportDeleteRoundTrip) {
    const std::string file = path("cases.dat");
    // Takes the arguments by value so that --file can be added to a private copy. It goes last,
    // which also shows that --file may follow the name and the other options.
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.end(), {"--file", file});
        return call(args);
    };
    EXPECT_EQ(run({"save", "Steers"}).status, 0);
    EXPECT_EQ(run({"save", "Heifers", "--set", "SellPrice=80"}).status, 0);
    EXPECT_EQ(run({"save", "Steers", "--pos", "ADG=40"}).status, 0);
    // The name has 31 characters and the list below shows it without its final "s": a record keeps
    // 30.
    EXPECT_EQ(run({"save", "A name of thirty-one characters"}).status, 0);
    EXPECT_EQ(run({"list"}).out, "Steers\nHeifers\nSteers\nA name of thirty-one character\n");

    // The last record of the name decides; the label is the name.
    const Outcome steers = run({"report", "--case", "Steers"});
    EXPECT_EQ(lines(steers.out)[1], "Steers");
    EXPECT_EQ(lines(steers.out)[9], "Expected daily weight gain, lbs., = 4");
    // --case replaces what came before it; what comes after applies on top.
    const Outcome mixed =
        run({"report", "--pos", "SellPrice=9000", "--case", "Heifers", "--pos", "ADG=20"});
    // Position 9000 for SellPrice came before --case and is gone, leaving the 80 saved with
    // Heifers. ADG came after it, so position 20 overrides the saved gain and prints as 2.
    EXPECT_EQ(lines(mixed.out)[18], "Selling price, $ per CWT , = 80");
    EXPECT_EQ(lines(mixed.out)[9], "Expected daily weight gain, lbs., = 2");

    // Deleting takes the first record of the name, while --case reads the last. The list loses its
    // first line, and the report still shows a gain of 4, which belongs to the later Steers record
    // saved with position 40.
    EXPECT_EQ(run({"delete", "Steers"}).status, 0);
    EXPECT_EQ(run({"list"}).out, "Heifers\nSteers\nA name of thirty-one character\n");
    EXPECT_EQ(lines(run({"report", "--case", "Steers"}).out)[9],
              "Expected daily weight gain, lbs., = 4");
}

TEST_F(CliCases, RefusalsLeaveTheFileAsItWas) {
    const std::string file = path("cases.dat");
    ASSERT_EQ(call({"save", "Steers", "--file", file}).status, 0);
    // Reads the file afresh on each call, in binary mode so that no line-end translation can hide
    // or invent a difference.
    auto bytes = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    // One saved case occupies exactly 100 bytes. The check also rules out an empty baseline,
    // against which the later comparisons would prove little.
    ASSERT_EQ(before.size(), 100u);

    struct Row {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // An empty err means the message is not compared in that row, only status, stdout and file.
    // The two delete rows show that a name must match in letter case and in trailing blanks.
    const Row rows[] = {
        {{"save", ""}, 2, "Please enter a name\n"},
        {{"save", "Broken", "--pos", "EndWt=0"}, 3, "Floating point division by zero.\n"},
        {{"save", "Refused", "--set", "ADG=11"}, 2, ""},
        {{"delete", "steers"}, 1, "No case named 'steers' in " + file + "\n"},
        {{"delete", "Steers "}, 1, "No case named 'Steers ' in " + file + "\n"},
        {{"report", "--case", "Heifers"}, 1, "No case named 'Heifers' in " + file + "\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args[0] + " " + row.args[1]);
        std::vector<std::string> args = row.args;
        args.insert(args.end(), {"--file", file});
        const Outcome result = call(args);
        EXPECT_EQ(result.status, row.status);
        if (!row.err.empty()) {
            EXPECT_EQ(result.err, row.err);
        }
        EXPECT_EQ(result.out, "");
        // Checked after every row, so a command that changed the file is identified by its own
        // trace and not by a later one.
        EXPECT_EQ(bytes(), before);
    }
}

TEST_F(CliCases, StoreErrorsStopWithTheirMessage) {
    // The directory itself does not exist, so save cannot create the file either. That is why its
    // message differs from the other commands, which only look for an existing file.
    const std::string missingDir = path("no-such-dir/cases.dat");
    const std::string noFile = "no case file at " + missingDir + ".\n";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {{"list"}, noFile},
        {{"save", "x"}, missingDir + ": File not found.\n"},
        {{"delete", "x"}, noFile},
        {{"export"}, noFile},
        {{"report", "--case", "x"}, noFile},
        {{"compare"}, noFile},
        {{"solve", "--case", "x"}, noFile},
    };
    for (const auto& row : rows) {
        std::vector<std::string> full = row.args;
        full.insert(full.end(), {"--file", missingDir});
        const Outcome result = call(full);
        EXPECT_EQ(result.status, 1) << row.args[0];
        EXPECT_EQ(result.err, row.err) << row.args[0];
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(CliCases, ExportCsvAndJson) {
    const std::string file = path("cases.dat");
    {
        // Records written directly: a name that needs quoting, positions outside the ranges,
        // a record whose recalculation fails, one without cost of gain.
        CaseStore store(file);
        // The store is opened before the first append and closed before the scope ends, so the
        // commands below find complete records when they open the same path.
        store.openCaseFile();
        store.appendCase(makeCaseRecord("Steers, \"big\"", defaultCase().inputs));
        BudgetInputs wild = defaultCase().inputs;
        wild[InputId::dailyGain] = 0;
        wild[InputId::endWeight] = 99999;
        store.appendCase(makeCaseRecord("Wild", wild));
        BudgetInputs broken = defaultCase().inputs;
        // An end weight of 0 makes the recalculation fail with a division by zero, yet the record
        // can still be stored: appending does not recalculate, unlike the save command.
        broken[InputId::endWeight] = 0;
        store.appendCase(makeCaseRecord("Broken", broken));
        BudgetInputs lighter = defaultCase().inputs;
        // Below the beginning weight of 700, so there is no gain to spread the costs over and the
        // cost-of-gain columns stay empty.
        lighter[InputId::endWeight] = 690;
        store.appendCase(makeCaseRecord("Lighter", lighter));
        store.closeCaseFile();
    }
    const Outcome csv = call({"export", "--file", file});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::vector<std::string> rows = lines(csv.out, "\r\n");
    // The header and all four records: a case that fails to recalculate keeps its row instead of
    // ending the export.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0],
              "name,rationCharge,dayYard,BeginWt,EndWt,ADG,FeedCon,Shrink,Death,ProcCharge,"
              "Interest,PurchPrice,SellPrice,PregCheck,Vet,Haul,HaulS,Misc,noDays,FRC,FRCD,"
              "Yardage,intcalc,TVC,feedcostGain,TCGain,saleval,purchCost,deathLoss,Gret,GretMV,"
              "BESell,BEpurch,error");
    // The amounts can be checked by hand. Sale value is 1120 lb at $75 per hundred, 840.00;
    // purchase is 700 at $82, 574.00; death loss is 0.5% of the sale, 4.20. That leaves 261.80,
    // and less the variable costs of 245.57 it gives 16.23. Feed cost per pound gained is 194.71 /
    // 420, or 46.36 cents. The trailing comma is the empty error column.
    EXPECT_EQ(rows[1], "\"Steers, \"\"big\"\"\",120,0,700,1120,3,7.6,1,0.5,5.25,12,82,75,0,5,"
                       "6.75,0,2,142,194.71,1.37,0.00,31.86,245.57,46.36,59.47,840.00,574.00,"
                       "4.20,261.80,16.23,73.55,84.32,");
    EXPECT_TRUE(rows[2].starts_with("Wild,120,0,700,1500,0.1,")) << rows[2];
    EXPECT_TRUE(rows[2].ends_with(",")) << rows[2];
    // The inputs are written as usual, the fifteen result columns stay empty, and the reason goes
    // into the last column.
    EXPECT_EQ(rows[3], "Broken,120,0,700,0,3,7.6,1,0.5,5.25,12,82,75,0,5,6.75,0,2"
                       ",,,,,,,,,,,,,,,,Floating point division by zero");
    // Example D: negative days and amounts with a minus sign, no cost of gain.
    EXPECT_TRUE(rows[4].starts_with("Lighter,120,0,700,690,3,7.6,1,0.5,5.25,12,82,75,0,5,6.75,"
                                    "0,2,-1,-1.37,1.37,0.00,-0.19,17.44,,,517.50,574.00,2.59,"
                                    "-59.09,-76.53,86.09,"))
        << rows[4];

    // The JSON, read by a real JSON reader: the keys of the CSV header in its order, numbers
    // as numbers, null where CSV leaves a field empty.
    if (std::system("command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed to read the JSON";
    // Reached only when python3 was found; the CSV checks above have run either way.
    const Outcome json = call({"export", "--format", "json", "--file", file});
    ASSERT_EQ(json.status, 0) << json.err;
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // python3 opens the file.
    std::ofstream(path("cases.json")) << json.out;
    // The CSV header travels as the second argument and is compared with the joined keys of each
    // object, so renaming or reordering a field in just one of the two formats fails. It holds no
    // blanks or quotes and passes the shell as one word.
    const std::string read = testing_support::commandOutput(
        "python3 -c 'import json, sys\n"
        "cases = json.load(open(sys.argv[1]))\n"
        "print(len(cases), all(\",\".join(c) == sys.argv[2] for c in cases))\n"
        "for c in cases: print(repr(c[\"name\"]), c[\"rationCharge\"], c[\"noDays\"], "
        "c[\"TCGain\"], c[\"BEpurch\"], c[\"error\"])' " +
        path("cases.json") + " " + rows[0]);
    // None is how Python prints a JSON null. The 8070 days of Wild follow from the limits and not
    // the stored positions: 1500 less 693 (700 after 1% shrink) is 807, divided by 0.1.
    EXPECT_EQ(read, "4 True\n"
                    "'Steers, \"big\"' 120 142 59.47 84.32 None\n"
                    "'Wild' 120 8070 303.61 -186.27 None\n"
                    "'Broken' 120 None None None Floating point division by zero\n"
                    "'Lighter' 120 -1 None 71.07 None\n");

    // A file of zero bytes counts as a store without cases: the export is an empty array, not an
    // error.
    std::ofstream(path("empty.dat")).close();
    EXPECT_EQ(call({"export", "--format", "json", "--file", path("empty.dat")}).out, "[]\n");
}

// What save accepted, --case and delete find: names are compared as saving stores them.
TEST_F(CliCases, NamesAreFoundAsSavingStoredThem) {
    const std::string file = path("cases.dat");
    const std::string cut = " a name keeps its first 30 characters, and characters outside "
                            "Windows-1252 are stored as '?'\n";
    // said is the whole of stderr, so it is empty when the name is stored unchanged. The first
    // name has 31 characters and loses its "5"; the second has two characters outside the set and
    // gets one question mark for each; "é" and "€" both exist in Windows-1252. The split literal
    // for the second keeps two question marks and an apostrophe from forming a trigraph.
    const struct {
        std::string typed;
        std::string stored;
        std::string said;
    } rows[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234",
         "Saved as 'ABCDEFGHIJKLMNOPQRSTUVWXYZ1234':" + cut},
        {"日本", "??",
         "Saved as '?"
         "?':" +
             cut},
        {"Café €", "Café €", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        // A gain of 3.5 differs from the default 3, so the report line checked below proves that
        // the saved record was found and not the default case.
        const Outcome saved = call({"save", row.typed, "--set", "ADG=3.5", "--file", file});
        EXPECT_EQ(saved.status, 0);
        EXPECT_EQ(saved.err, row.said);
        // The list holds this one name only because the previous row deleted its record at the end
        // of its round.
        EXPECT_EQ(call({"list", "--file", file}).out, row.stored + "\n");
        // Looks the case up by the text as typed, not as stored: the 31-character name has to find
        // its 30-character record.
        const Outcome report = call({"report", "--case", row.typed, "--file", file});
        ASSERT_EQ(report.status, 0) << report.err;
        EXPECT_EQ(lines(report.out)[1], row.stored);
        EXPECT_EQ(lines(report.out)[9], "Expected daily weight gain, lbs., = 3.5");
        EXPECT_EQ(call({"delete", row.typed, "--file", file}).status, 0);
        EXPECT_EQ(call({"list", "--file", file}).out, "");
    }
}

// A name may hold any byte: text output shows control characters as U+FFFD, so that a name
// can neither split a line nor reach the terminal as a command.
TEST_F(CliCases, ControlCharactersInNamesAreShownNotSent) {
    const std::string file = path("cases.dat");
    const std::string raw = "a\nb\x1b[2J\x9d"; // 0x9D stands for U+009D, the C1 OSC
    {
        CaseStore store(file);
        store.openCaseFile();
        CaseRecord record = makeCaseRecord("", defaultCase().inputs);
        // The name is written into the record by hand: byte 0 holds its length, here 8, and the
        // text starts at byte 1.
        record.bytes[0] = static_cast<std::uint8_t>(raw.size());
        std::copy(raw.begin(), raw.end(), record.bytes.begin() + 1);
        store.appendCase(record);
        store.closeCaseFile();
    }
    // The line break, the escape and byte 0x9D each turn into one U+FFFD. The "[2J" stays, since
    // it is plain text once the escape before it is gone.
    const std::string shown = "a\uFFFDb\uFFFD[2J\uFFFD";
    EXPECT_EQ(call({"list", "--file", file}).out, shown + "\n");
    // On the command line the last character is U+009D in UTF-8, two bytes, and has to match the
    // single byte 0x9D in the record.
    const std::string utf8 = "a\nb\x1b[2J\u009d";
    EXPECT_EQ(lines(call({"report", "--case", utf8, "--file", file}).out)[1], shown);
    EXPECT_EQ(call({"report", "--case", "x\x1b", "--file", file}).err,
              "No case named 'x\uFFFD' in " + file + "\n");
    // Exports carry the data, not a display form, so the CSV keeps the control characters
    // unchanged inside a quoted field. The JSON below keeps them too, but as escapes.
    EXPECT_TRUE(call({"export", "--file", file}).out.find("\r\n\"" + utf8 + "\",120,") !=
                std::string::npos);
    EXPECT_TRUE(call({"export", "--format", "json", "--file", file}).out.starts_with(R"([
 {"name": "a\u000ab\u001b[2J\u009d", )"));
}

// Under a locale whose character set is not UTF-8, arguments arrive and output leaves in it.
TEST_F(CliCases, ArgumentsAndOutputInTheLocaleCharacterSet) {
    const std::string file = path("cases.dat");
    // Goes around call to pass a character set, while still using the same file, so that records
    // can be written under one set and read under another.
    const auto latin1 = [&](std::vector<std::string> args) {
        args.insert(args.end(), {"--file", file});
        return testing::callCli(args, usEnglish(), "ISO-8859-1");
    };
    EXPECT_EQ(latin1({"save", "caf\xE9"}).status, 0);
    EXPECT_EQ(latin1({"list"}).out, "caf\xE9\n");
    EXPECT_EQ(call({"list", "--file", file}).out, "café\n"); // the same record under UTF-8
    EXPECT_EQ(lines(latin1({"report", "--case", "caf\xE9"}).out)[1], "caf\xE9");
    // "Š" is in Windows-1252 but not in Latin-1: it is saved, and shown as near as it goes.
    EXPECT_EQ(call({"save", "Š", "--file", file}).status, 0);
    // What a character missing from the target set turns into depends on the platform's
    // conversion, so both the plain letter and a question mark are accepted.
    const std::string listed = latin1({"list"}).out;
    EXPECT_TRUE(listed == "caf\xE9\nS\n" || listed == "caf\xE9\n?\n") << listed;
    EXPECT_EQ(latin1({"delete", "nobody\xE9"}).err, "No case named 'nobody\xE9' in " + file + "\n");
    // Exports are UTF-8 whatever the locale; a CSV says so with a byte order mark.
    EXPECT_TRUE(latin1({"export", "--format", "json"}).out.starts_with("[\n {\"name\": \"café\""));
    for (const char* command : {"export", "compare"}) {
        // The mark belongs to this character set: the export test above runs with the default one
        // and expects its header to begin directly with "name".
        const std::string csv = latin1({command, "--format", "csv"}).out;
        EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBFname,")) << csv;
        EXPECT_NE(csv.find("\r\ncafé,"), std::string::npos) << csv;
    }
}

TEST_F(CliCases, FailedOutputHasItsOwnStatusAndMessage) {
    const std::string file = path("cases.dat");
    ASSERT_EQ(call({"save", "Steers", "--file", file}).status, 0);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"report"}, {"list", "--file", file}, {"export", "--file", file}, {"--help"}}) {
        SCOPED_TRACE(args[0]);
        std::ostringstream out;
        // A stream in this state drops everything written to it, which imitates a full disk or a
        // closed pipe without needing either. callCli makes its own streams, so cli::run is called
        // directly.
        out.setstate(std::ios::badbit);
        std::ostringstream err;
        EXPECT_EQ(cli::run(args, out, err, {usEnglish(), {2024, 3, 5}, "", ""}), 4);
        EXPECT_EQ(err.str(), "varelto-cli: cannot write the output\n");
    }
    // A command that failed on its own keeps its status and message.
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    std::ostringstream err;
    // The missing file decides the status, 1 and not 4, and its message comes first; the output
    // failure is only added after it.
    EXPECT_EQ(cli::run({"list", "--file", path("missing/cases.dat")}, out, err,
                       {usEnglish(), {2024, 3, 5}, "", ""}),
              1);
    EXPECT_EQ(err.str(), "no case file at " + path("missing/cases.dat") +
                             ".\nvarelto-cli: cannot write the output\n");
}

TEST(CliFormats, CsvFieldsAndJsonStrings) {
    // A field without special characters stays bare. The lines below add a comma, a quote, a line
    // break and control characters, each of which forces quotes; a quote inside the field is
    // doubled.
    EXPECT_EQ(csvField("plain text"), "plain text");
    EXPECT_EQ(csvField("a,b"), "\"a,b\"");
    EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csvField("two\r\nlines"), "\"two\r\nlines\"");
    EXPECT_EQ(jsonString("a\"b\\c"), R"("a\"b\\c")");
    EXPECT_EQ(jsonString(std::string("\x01\n\x1f", 3)), R"("\u0001\u000a\u001f")");
    EXPECT_EQ(jsonString("Mär €"), "\"Mär €\"");
    // Control characters a terminal would act on: quoted in CSV, escaped in JSON.
    EXPECT_EQ(csvField("a\x1b[2Jb"), "\"a\x1b[2Jb\"");
    EXPECT_EQ(csvField("del\x7f"), "\"del\x7f\"");
    // U+00A0 is the first character after the C1 controls and must pass unescaped, which fixes the
    // upper end of the escaped range. It stands in an ordinary literal because a raw one would
    // keep the escape as text.
    EXPECT_EQ(jsonString("\x7f\u009b\u00a0"), R"("\u007f\u009b)"
                                              "\u00a0\"");
}

TEST(CliLocale, GermanSettingsShapeTextsAndTyping) {
    const LocaleFormat german = germanFormat();

    // Decimal commas apply to typed values, while --date keeps its YYYY-MM-DD form and --pos its
    // plain integer under any locale.
    const Outcome ok = call({"report", "--set", "ADG=3,5", "--date", "2024-05-05", "--pos",
                             "EndWt=1500", "--set", "SellPrice=80"},
                            german);
    ASSERT_EQ(ok.status, 0) << ok.err;
    const std::vector<std::string> report = lines(ok.out);
    EXPECT_EQ(report[2], "5 Mai 2024");
    EXPECT_EQ(report[9], "Expected daily weight gain, lbs., = 3,5");
    EXPECT_EQ(report[10], "Expected conversion, lb. feed per  lb. gain, = 7,6");
    // 1500 lb at 80 per hundred is 1200, written with a point for thousands, a comma for decimals
    // and the euro sign behind.
    EXPECT_EQ(report[42], "Value at sale = 1.200,00 €");

    // The text that US settings accept is refused here: a point is not read as a decimal
    // separator, nor skipped as a thousands mark, which would have turned 3.5 into 35.
    const Outcome refused = call({"report", "--set", "ADG=3.5"}, german);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "'3.5' is not a valid floating point value.\n");
    // An emptied ADG box gets one tenth in the locale's writing, which is accepted.
    EXPECT_EQ(lines(call({"report", "--set", "ADG="}, german).out)[9],
              "Expected daily weight gain, lbs., = 0,1");
}

} // namespace
} // namespace varelto
