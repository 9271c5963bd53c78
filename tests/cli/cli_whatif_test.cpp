// solve, report --head and compare: the commands against the analysis library they print, a
// scan of every position for the limits, and each refusal with its message.

#include "analysis/limits.h"
#include "analysis/pen.h"
#include "cases/case_export.h"
#include "cases/case_store.h"
#include "cli/cli_internal.h"
#include "cli_test_support.h"
#include "tests/support/test_locales.h"

#include <gtest/gtest.h>

#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace varelto {
namespace {

using testing::callCli;
using testing::expectRefusals;
using testing::Outcome;
using testing::RefusalRow;

// Returns only the pieces that `end` closes: "a\r\nb\r\n" gives "a" and "b", while text after the
// last `end` is dropped and an empty text gives no pieces. `end` must not be empty, since the
// search would then never move on.
std::vector<std::string> split(const std::string& text, const std::string& end) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    // The step jumps past the terminator just found, so two terminators in a row give an empty
    // piece and not a skipped one.
    for (std::size_t at; (at = text.find(end, from)) != std::string::npos; from = at + end.size())
        parts.push_back(text.substr(from, at - from));
    return parts;
}

// Indexed by the enum's numeric value, so a value added to or moved within LimitStatus needs the
// same change here.
constexpr const char* kStatus[] = {"ok", "always", "never"}; // LimitStatus in order

// The CSV rows solve should print for a case and a target, from the library.
std::vector<std::string> expectedRows(const BudgetInputs& inputs, const Target& target) {
    // The expected numbers come from the library itself, so a test built on these rows checks how
    // the command reads its options and prints, not whether the limits are right. The scan further
    // down checks that.
    const Limits limits = limitPositions(inputs, target);
    std::vector<std::string> rows{"input,status,position,shown"};
    for (const Limit& limit : limits.limits) {
        const InputDef& def = inputDef(limit.input);
        std::string row = std::string(def.id) + ',' + kStatus[static_cast<int>(limit.status)] + ',';
        // A limit that is never met has no position, so its last two fields stay empty but keep
        // their commas: "BeginWt,never,," would be such a row, still four fields wide.
        if (limit.status != LimitStatus::never)
            row += std::to_string(limit.position) + ',' +
                   displayText(def, limit.position, plainNumberFormat());
        else
            row += ',';
        rows.push_back(row);
    }
    return rows;
}

// Each row states one problem twice: as options for the command to read, and as the inputs and
// target handed straight to the library. The two halves are kept in step by hand.
struct SolveRow {
    const char* name;
    std::vector<std::string> options; // after "solve --format csv"
    BudgetInputs inputs;              // the case those options build
    Target target;
};

// The position is the stored integer, not the amount shown: a selling price of $80.00 is 8000,
// while a weight of 550 is just 550. No range is checked here, which the compare test relies on to
// store a weight of 99999.
BudgetInputs defaultWith(InputId id, std::int32_t position) {
    BudgetInputs inputs = defaultCase().inputs;
    inputs[id] = position;
    return inputs;
}

TEST(CliSolve, CsvRowsAreTheLibrarysLimits) {
    const BudgetInputs base = defaultCase().inputs;
    // An empty target stands for what the command assumes without options: a net return per head
    // of at least 0. In the longer ones the third value is the head count, 1 where the mode
    // doesn't use it, and the fourth is the equity share in percent.
    const std::vector<SolveRow> rows = {
        {"default case, target 0", {}, base, {}},
        {"negative target", {"--target", "-50.5"}, base, {TargetMode::perHead, -50.5}},
        {"no price reaches it", {"--target", "100000"}, base, {TargetMode::perHead, 1e5}},
        {"every price reaches it", {"--target", "-100000"}, base, {TargetMode::perHead, -1e5}},
        {"no purchase weight", {"--pos", "BeginWt=0"}, defaultWith(InputId::beginWeight, 0), {}},
        {"per day", {"--mode", "per-day", "--target", "0.1"}, base, {TargetMode::perDay, 0.1}},
        {"pen",
         {"--mode", "pen", "--head", "250", "--target", "2500"},
         base,
         {TargetMode::pen, 2500, 250}},
        {"roe",
         {"--mode", "roe", "--equity", "50", "--target", "5"},
         base,
         {TargetMode::roe, 5, 1, 50}},
        {"annual roe",
         {"--mode", "annual-roe", "--equity", "40", "--target", "12"},
         base,
         {TargetMode::annualRoe, 12, 1, 40}},
    };
    for (const SolveRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args{"solve", "--format", "csv"};
        args.insert(args.end(), row.options.begin(), row.options.end());
        const Outcome result = callCli(args);
        // Stops the whole test at the first failing run, because its output would hold no rows
        // worth comparing. The trace above names the row.
        ASSERT_EQ(result.status, 0) << result.err;
        // The header is compared too. A last row without its CR LF would be dropped by split, so a
        // missing line end shows up as a missing row.
        EXPECT_EQ(split(result.out, "\r\n"), expectedRows(row.inputs, row.target));
    }
}

// The limits by trying every position of the range, the net return per head from the budget.
Limit scannedLimit(BudgetInputs inputs, InputId id, double required) {
    // The inputs came in by value, so the scan can overwrite one of them at each step without
    // touching the caller's row.
    const InputDef& def = inputDef(id);
    // A higher cost lowers the net return, so the limit of a cost is the largest position that
    // still meets the target. Only the selling price works the other way and has a smallest one.
    const bool largest = id != InputId::sellingPrice;
    std::optional<std::int32_t> found;
    // Both ends of the range are tried, and the loop does not stop at the first miss, so the
    // result does not depend on the return rising or falling steadily.
    for (std::int32_t p = def.minPos; p <= def.maxPos; ++p) {
        inputs[id] = p;
        const BudgetResults results = computeBudget(inputs, usEnglish());
        // The comparison is negated rather than written as "less than" so that a NaN counts as
        // missing the target. A budget that fails to compute is passed over in the same way.
        if (results.failure || !(results.value(OutputId::netReturn) >= required)) continue;
        // For the selling price the first hit stays: if 7355, 7356 and everything above meet the
        // target, 7355 is kept. For the other inputs each later hit replaces the one before,
        // leaving the largest.
        if (!found || largest) found = p;
    }
    // The position 0 is only a filler here; the caller looks at the status first and prints an
    // empty field.
    if (!found) return {id, LimitStatus::never, 0};
    // A limit on the outer end of the range excludes nothing, which is what "always" means: the
    // top position for a cost, the bottom one for the selling price.
    const bool end = *found == (largest ? def.maxPos : def.minPos);
    return {id, end ? LimitStatus::always : LimitStatus::ok, *found};
}

// Finds the limits a second way, by brute force over the budget, so that a mistake in the
// library's own search can't hide behind expected values taken from that same search.
TEST(CliSolve, LimitsAgreeWithAScanOfEveryPosition) {
    struct Row {
        const char* name;
        std::vector<std::string> options;
        BudgetInputs inputs;
        double required; // GretMV per head
    };
    // The scan knows only the net return per head, so a pen's target is divided by its head count:
    // $600 for 40 head is 15.00 a head. The last two rows push the target beyond both ends to
    // reach "always" and "never".
    const std::vector<Row> rows = {
        {"break-even", {}, defaultCase().inputs, 0.0},
        {"pen of 40 for $600",
         {"--mode", "pen", "--head", "40", "--target", "600"},
         defaultCase().inputs,
         600.0 / 40},
        {"lighter cattle",
         {"--pos", "BeginWt=550", "--target", "-12.25"},
         defaultWith(InputId::beginWeight, 550),
         -12.25},
        {"every price meets it", {"--target", "-5000"}, defaultCase().inputs, -5000.0},
        {"no price meets it", {"--target", "5000"}, defaultCase().inputs, 5000.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args{"solve", "--format", "csv"};
        args.insert(args.end(), row.options.begin(), row.options.end());
        const std::vector<std::string> printed = split(callCli(args).out, "\r\n");
        // The header and one row for each of the three limits. This also keeps the index i + 1
        // below within the printed rows, and catches a run that failed and printed no table.
        ASSERT_EQ(printed.size(), 4u);
        for (std::size_t i = 0; i < kLimitInputs.size(); ++i) {
            const Limit scan = scannedLimit(row.inputs, kLimitInputs[i], row.required);
            const std::string position =
                scan.status == LimitStatus::never ? "" : std::to_string(scan.position);
            // The text ends with the comma after the position, so that 842 can't pass for the
            // start of 8421. The shown field is left out, as the scan has no text for it.
            const std::string scanned = std::string(inputDef(scan.input).id) + ',' +
                                        kStatus[static_cast<int>(scan.status)] + ',' + position +
                                        ',';
            EXPECT_TRUE(printed[i + 1].starts_with(scanned))
                << printed[i + 1] << " against " << scanned;
        }
    }
}

TEST(CliSolve, TextSaysTheLimitsInMoneyAndWarnsAboutInterest) {
    const Outcome result = callCli({"solve"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The selling price limit equals the break-even price of the same case in the compare test,
    // 73.55. The purchase price limit does not: it lies $0.11 below the 84.32 there, which is why
    // the closing note is printed.
    EXPECT_EQ(result.out, "Case: Default Screen\n"
                          "Target: a net return per head of at least $0.00\n"
                          "Limits, the other inputs held:\n"
                          "  Feedlot  ration charge, $ per ton: at most $129.77\n"
                          "  Purchase price, $ per CWT: at most $84.21\n"
                          "  Selling price, $ per CWT: at least $73.55\n"
                          "Paying more for the cattle also raises the interest charge, so the "
                          "purchase price limit for a net return of 0 lies below the break-even "
                          "purchase price ($84.32 per CWT for this case).\n");

    // The target in the locale's writing; the ends of the range for always and never.
    const Outcome german =
        callCli({"solve", "--target", "-100000", "--mode", "pen", "--head", "3"}, germanFormat());
    ASSERT_EQ(german.status, 0) << german.err;
    // The amount was typed without grouping and comes back with German grouping, two decimals and
    // the euro sign behind it.
    EXPECT_NE(german.out.find("Target: a net return of at least -100.000,00 € for a pen of 3 head"),
              std::string::npos)
        << german.out;
    // A loss of 100,000 on 3 head is about 33,333 a head, more than the cattle can lose at any
    // price in the range, so the text names the end of the range instead of a limit.
    EXPECT_NE(german.out.find("Selling price, $ per CWT: any value meets the target, down to "),
              std::string::npos)
        << german.out;
    const Outcome never = callCli({"solve", "--target", "1000000"});
    EXPECT_NE(never.out.find("Purchase price, $ per CWT: no value from $0.00 to $150.00 meets "
                             "the target"),
              std::string::npos)
        << never.out;
    // The counterpart of the refused "12.5" in the next test: in German the comma is the decimal
    // sign.
    EXPECT_EQ(callCli({"solve", "--target", "12,5"}, germanFormat()).status, 0);
    // Money as the locale writes it: grouping and the symbol.
    const Outcome grouped = callCli({"solve", "--target", "$1,000.00", "--format", "csv"});
    EXPECT_EQ(grouped.status, 0) << grouped.err;
    // Comparing with the run for a bare 1000 shows that symbol, grouping and decimals are read as
    // the same amount, not merely accepted.
    EXPECT_EQ(grouped.out, callCli({"solve", "--target", "1000", "--format", "csv"}).out);
    EXPECT_EQ(callCli({"solve", "--target", "-1.000,50 \u20ac"}, germanFormat()).status, 0);
}

TEST(CliSolve, RefusedValuesAndCasesWithoutDaysOnFeed) {
    // Status 3 is for a case that can't answer the question, status 2 for a value that is refused.
    // Shrink of 1 % turns 700 into 693 and the gain is 3 a day, so an end weight of 693 gives 0
    // days and 600 gives (600 - 693) / 3 = -31.
    const std::string noDays = "varelto-cli: the days on feed must be above 0 for a target per "
                               "day or per year\n";
    const std::vector<RefusalRow> rows = {
        {"letters",
         {"--target", "abc"},
         usEnglish(),
         2,
         "varelto-cli: --target wants an amount in your locale's number format, not 'abc'\n"},
        {"overflow",
         {"--target", "1e400"},
         usEnglish(),
         2,
         "varelto-cli: --target wants an amount in your locale's number format, not '1e400'\n"},
        {"a period in German",
         {"--target", "12.5"},
         germanFormat(),
         2,
         "varelto-cli: --target wants an amount in your locale's number format, not '12.5'\n"},
        {"a separator alone",
         {"--target", "."},
         usEnglish(),
         2,
         "varelto-cli: --target wants an amount in your locale's number format, not '.'\n"},
        {"an unfinished exponent",
         {"--target", "1e"},
         usEnglish(),
         2,
         "varelto-cli: --target wants an amount in your locale's number format, not '1e'\n"},
        {"equity with an exponent",
         {"--mode", "roe", "--equity", "4e1"},
         usEnglish(),
         2,
         "varelto-cli: --equity wants a percentage in your locale's number format, not '4e1'\n"},
        {"empty",
         {"--target", ""},
         usEnglish(),
         2,
         "varelto-cli: --target wants an amount in your locale's number format, not ''\n"},
        {"head 0",
         {"--mode", "pen", "--head", "0"},
         usEnglish(),
         2,
         "varelto-cli: the head count must be a whole number from 1 to 100,000\n"},
        {"head beyond the largest pen",
         {"--mode", "pen", "--head", "100001"},
         usEnglish(),
         2,
         "varelto-cli: the head count must be a whole number from 1 to 100,000\n"},
        {"head as a fraction",
         {"--mode", "pen", "--head", "2.5"},
         usEnglish(),
         2,
         "varelto-cli: --head wants a whole number from 1 to 100,000, not '2.5'\n"},
        {"equity 0",
         {"--mode", "roe", "--equity", "0"},
         usEnglish(),
         2,
         "varelto-cli: the equity share must be above 0 and at most 100 percent\n"},
        {"equity over 100",
         {"--mode", "annual-roe", "--equity", "100.5"},
         usEnglish(),
         2,
         "varelto-cli: the equity share must be above 0 and at most 100 percent\n"},
        {"equity as a word",
         {"--mode", "roe", "--equity", "half"},
         usEnglish(),
         2,
         "varelto-cli: --equity wants a percentage in your locale's number format, not 'half'\n"},
        {"per day, sold lighter than bought",
         {"--mode", "per-day", "--pos", "EndWt=600"},
         usEnglish(),
         3,
         noDays},
        {"annual roe, no gain",
         {"--mode", "annual-roe", "--equity", "50", "--pos", "EndWt=693"},
         usEnglish(),
         3,
         noDays},
    };
    expectRefusals("solve", rows);
}

TEST(CliReport, HeadAddsThePenTotals) {
    // The two runs differ only in --head, so whatever the second prints beyond the first is the
    // pen section.
    const Outcome plain = callCli({"report", "--set", "SellPrice=80"});
    const Outcome pen = callCli({"report", "--set", "SellPrice=80", "--head", "100000"});
    ASSERT_EQ(pen.status, 0) << pen.err;
    // Must hold before the substr below, which cuts off as many characters as the plain report
    // has.
    ASSERT_TRUE(pen.out.starts_with(plain.out));
    BudgetInputs inputs = defaultCase().inputs;
    // The same $80.00 that --set was given above, as a position in cents.
    inputs[InputId::sellingPrice] = 8000;
    const PenTotals totals = penTotals(computeBudget(inputs, usEnglish()), 100000, usEnglish());
    const auto text = [&](PenTotal which) { return totals[which]->text; };
    // The purchase cost is written out: 700 lb at $82 per CWT is $574 a head, times 100,000. For
    // the return, 5 dollars above the default price add 5 * 11.144 to 16.2276699, giving
    // 71.9476699; the capital is 574 plus 245.5723301 of variable costs.
    EXPECT_EQ(pen.out.substr(plain.out.size()),
              "\nFor a pen of 100000 head:\n"
              "Total variable costs = " +
                  text(PenTotal::variableCosts) +
                  "\n"
                  "Purchase cost = $57,400,000.00\n"
                  "Total returns = " +
                  text(PenTotal::grossReturns) +
                  "\n"
                  "Net return = " +
                  text(PenTotal::netReturn) +
                  "\n"
                  "Capital tied up (purchase cost plus variable costs) = " +
                  text(PenTotal::capital) +
                  "\n"
                  // r = 71.9476699 / 819.5723301 = 8.7787 % over 427 / 3 days;
                  // 0.087787 * 365 / 142.333 = 22.51 %; 1.087787^2.56440 - 1 = 24.08 %
                  "Return on capital = 8.78 % for the days on feed, 22.51 % a year simple, "
                  "24.08 % a year compounded\n");

    // Here the numbers out of range get the same message as the words, with the text as typed. In
    // solve, 0 and 100001 get a message about the head count itself.
    for (const std::string head : {"0", "100001", "ten", "-5"}) {
        const Outcome refused = callCli({"report", "--head", head});
        EXPECT_EQ(refused.status, 2) << head;
        EXPECT_TRUE(refused.err.starts_with(
            "varelto-cli: --head wants a whole number from 1 to 100,000, not '" + head + "'\n"))
            << refused.err;
    }
}

// --head reads as the Targets tab's box does: digits grouped as the locale groups them, or not.
TEST(CliReport, HeadTakesTheLocalesDigitGrouping) {
    struct Row {
        std::vector<std::string> command;
        LocaleFormat fmt;
        const char* grouped;
    };
    // Every `grouped` text must mean 2500 in its row's locale, since it is compared with a run
    // given the bare digits.
    const Row rows[] = {
        {{"report"}, usEnglish(), "2,500"},
        {{"report"}, germanFormat(), "2.500"},
        {{"risk"}, usEnglish(), "2,500"},
        {{"solve", "--mode", "pen", "--target", "1000"}, germanFormat(), "2.500"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> plain = row.command, grouped = row.command;
        plain.insert(plain.end(), {"--head", "2500"});
        grouped.insert(grouped.end(), {"--head", row.grouped});
        const Outcome want = callCli(plain, row.fmt);
        const Outcome got = callCli(grouped, row.fmt);
        ASSERT_EQ(want.status, 0) << row.command[0] << ": " << want.err;
        EXPECT_EQ(got.status, 0) << row.command[0] << ": " << got.err;
        // Equal output, not just status 0, proves the grouped number was read as 2500 and not cut
        // at the separator.
        EXPECT_EQ(got.out, want.out) << row.command[0];
    }
    // A group of the wrong size is no number.
    const Outcome refused = callCli({"report", "--head", "2,50"});
    // Dropping the comma would make this 250, a valid head count, so accepting it would quietly
    // give totals for another pen.
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.starts_with(
        "varelto-cli: --head wants a whole number from 1 to 100,000, not '2,50'\n"))
        << refused.err;
}

// Hand-computed rows: r = GretMV / (share * capital), a year simple r * 365 / days, compounded
// (1 + r)^(365 / days) - 1, the days unrounded.
TEST(CliReport, EquityAddsTheReturnOnEquity) {
    struct Row {
        const char* name;
        std::vector<std::string> options;
        LocaleFormat fmt;
        std::string lines; // after the pen totals
    };
    // The figures are worked out per head. A quarter equity makes the return four times that on
    // capital: 4 * 1.98003 % = 7.92 %, and 7.92 % * 365 / 142.333 = 20.31 % a year.
    const std::vector<Row> rows = {
        // 16.2276699 / 819.5723301 = 1.98003 % over 142.333 days
        {"the default case, a quarter equity",
         {"--equity", "25"},
         usEnglish(),
         "Return on capital = 1.98 % for the days on feed, 5.08 % a year simple, 5.16 % a year "
         "compounded\n"
         "Return on equity = 7.92 % for the days on feed, 20.31 % a year simple, 21.59 % a year "
         "compounded\n"},
        // GretMV falls 11.144 a head per $ per CWT: 16.2276699 - 2.5 * 11.144 = -11.6323301;
        // r = -1.41931 %, on a tenth -14.1931 %
        {"a loss on a tenth of equity, in German",
         {"--set", "SellPrice=72,5", "--equity", "10"},
         germanFormat(),
         "Return on capital = -1,42 % for the days on feed, -3,64 % a year simple, -3,60 % a "
         "year compounded\n"
         "Return on equity = -14,19 % for the days on feed, -36,40 % a year simple, -32,47 % a "
         "year compounded\n"},
        // 16.2276699 - 25 * 11.144 = -262.3723301: on 5 % equity r = -640.27 %, and 1 + r below
        // 0 has no compounded rate
        {"a loss beyond the equity",
         {"--set", "SellPrice=50", "--equity", "5"},
         usEnglish(),
         "Return on capital = -32.01 % for the days on feed, -82.10 % a year simple, -62.82 % a "
         "year compounded\n"
         "Return on equity = -640.27 % for the days on feed, -1641.90 % a year simple, not "
         "defined a year compounded\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The head count of 7 does not show in the expected lines: it multiplies both the net
        // return and the capital and cancels out.
        std::vector<std::string> args{"report", "--head", "7"};
        args.insert(args.end(), row.options.begin(), row.options.end());
        const Outcome result = callCli(args, row.fmt);
        ASSERT_EQ(result.status, 0) << result.err;
        const std::size_t at = result.out.find("Return on capital");
        ASSERT_NE(at, std::string::npos) << result.out;
        // Compares everything from the first return line to the end, so an extra line after the
        // return on equity fails as well.
        EXPECT_EQ(result.out.substr(at), row.lines);
    }
    // Equity without --head is a wrong use of the command, so the usage text follows the message.
    // The other rows are bad values in a proper command and get the message alone.
    const std::vector<RefusalRow> refusals = {
        {"equity without a pen",
         {"--equity", "50"},
         usEnglish(),
         2,
         "varelto-cli: --equity goes with --head\n\n" + std::string(cli::usageText())},
        {"equity 0",
         {"--head", "5", "--equity", "0"},
         usEnglish(),
         2,
         "varelto-cli: the equity share must be above 0 and at most 100 percent\n"},
        {"equity above all",
         {"--head", "5", "--equity", "100.5"},
         usEnglish(),
         2,
         "varelto-cli: the equity share must be above 0 and at most 100 percent\n"},
        {"equity as a word",
         {"--head", "5", "--equity", "half"},
         usEnglish(),
         2,
         "varelto-cli: --equity wants a percentage in your locale's number format, not "
         "'half'\n"},
    };
    expectRefusals("report", refusals);
}

using CliCompare = testing::ScratchDir;

TEST_F(CliCompare, EveryCaseSideBySide) {
    const std::string file = path("cases.dat");
    {
        // The block ends the store's life before the commands run, so they open a file that is
        // closed and fully written.
        CaseStore store(file);
        store.openCaseFile();
        // The comma and the quotes in the name make the CSV quote the field and double the inner
        // quotes, while the text table shows the name as it is.
        store.appendCase(makeCaseRecord("Steers, \"big\"", defaultCase().inputs));
        // A control character in a name, as older files may hold one (saving stores "?").
        CaseRecord bell = makeCaseRecord("Bell?", defaultWith(InputId::sellingPrice, 8000));
        // Byte 5 is the "?" of "Bell?". The change is made in the finished record, because a name
        // passed to makeCaseRecord would not keep the control character.
        bell.bytes[5] = 0x07;
        store.appendCase(bell);
        store.appendCase(makeCaseRecord("Broken", defaultWith(InputId::endWeight, 0)));
        store.appendCase(makeCaseRecord("Wild", defaultWith(InputId::endWeight, 99999)));
        store.closeCaseFile();
    }
    // The CSV holds the export's fields for the same cases: name, inputs, five results, error.
    const Outcome csv = callCli({"compare", "--format", "csv", "--file", file});
    const Outcome exported = callCli({"export", "--file", file});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::vector<std::string> rows = split(csv.out, "\r\n");
    const std::vector<std::string> exportRows = split(exported.out, "\r\n");
    // The header and the four stored cases; the built-in default case is not added to them.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "name,rationCharge,dayYard,BeginWt,EndWt,ADG,FeedCon,Shrink,Death,"
                       "ProcCharge,Interest,PurchPrice,SellPrice,PregCheck,Vet,Haul,HaulS,Misc,"
                       "noDays,TVC,GretMV,BESell,BEpurch,error");
    // The days on feed appear rounded, 142 for 142.333, and the closing comma is the empty error
    // field of a case that computed.
    EXPECT_EQ(rows[1], "\"Steers, \"\"big\"\"\",120,0,700,1120,3,7.6,1,0.5,5.25,12,82,75,0,5,"
                       "6.75,0,2,142,245.57,16.23,73.55,84.32,");
    // Seven characters: two quotes, "Bell" and the control character, which is kept as it is and
    // makes the field quoted.
    EXPECT_EQ(rows[2].substr(0, 7), "\"Bell\x07\"");
    // The end weight of 0 stops the budget, so all five results are empty and the error takes the
    // last field. The inputs are still printed.
    EXPECT_EQ(rows[3], "Broken,120,0,700,0,3,7.6,1,0.5,5.25,12,82,75,0,5,6.75,0,2,,,,,,"
                       "Floating point division by zero");
    // A stored position outside the range is brought into it, as export and --case do.
    EXPECT_TRUE(rows[4].starts_with(exportRows[4].substr(0, exportRows[4].find(",", 50))))
        << rows[4] << "\n"
        << exportRows[4];

    const Outcome text = callCli({"compare", "--file", file});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::vector<std::string> lines = split(text.out, "\n");
    // One header line, the inputs, five results and the error row, which is there because "Broken"
    // failed.
    ASSERT_EQ(lines.size(), 1u + kInputCount + 5u + 1u);
    // Names as the list shows them, amounts to the right, the error row only when one failed.
    EXPECT_EQ(lines[0], "Case                         Steers, \"big\"  Bell\ufffd    Broken        "
                        "                   Wild");
    EXPECT_EQ(lines[12], "SellPrice                               75       80                     "
                         "          75       75");
    // The failed case leaves a gap in its column, so the amount of the case after it stays under
    // its own name.
    EXPECT_EQ(lines[20], "Net return                          $16.23   $71.95                     "
                         "               $90.51");
    EXPECT_EQ(lines[23], "Error                                                Floating point "
                         "division by zero");
    // Creates the file with no bytes in it, which the command must take as a case file without
    // cases.
    std::ofstream(path("empty.dat")).close();
    const Outcome empty = callCli({"compare", "--file", path("empty.dat")});
    // The header, the 17 inputs and the five results make kInputCount + 6; with no failed case
    // there is no error row.
    EXPECT_EQ(split(empty.out, "\n").size(), kInputCount + 6u); // the labels alone
    // The labels end right at the line break, without padding for columns that aren't there.
    EXPECT_TRUE(empty.out.starts_with("Case\nrationCharge\n"));
}

TEST(CliFailures, AnythingThrownEndsWithAMessageAndAStatus) {
    struct Row {
        const char* name;
        std::function<int()> body;
        int status;
        std::string err;
    };
    // The rows differ in more than their status: a library's error gets the program's name in
    // front and a period behind, an IoError keeps its own text without the name, and memory
    // running out has a fixed message in place of what the exception says.
    const std::vector<Row> rows = {
        {"memory ran out", []() -> int { throw std::bad_alloc(); }, cli::kExitUnexpected,
         "varelto-cli: out of memory\n"},
        {"a library's error", []() -> int { throw std::length_error("vector too long"); },
         cli::kExitUnexpected, "varelto-cli: vector too long.\n"},
        {"the case file", []() -> int { throw IoError(5, "Disk read error"); },
         cli::kExitStoreFailure, "Disk read error.\n"},
        {"a command's stop",
         []() -> int {
             // A stop brings its own lines and status: each line is printed with a line break and
             // no program name, and the 3 becomes the result.
             throw cli::Stop({"first", "second"}, 3);
         },
         3, "first\nsecond\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::ostringstream err;
        // The exception must end inside guarded and come out as a status; one that got through
        // would fail the test here before the message is compared.
        EXPECT_EQ(cli::guarded(err, row.body), row.status);
        EXPECT_EQ(err.str(), row.err);
    }
}

} // namespace
} // namespace varelto
