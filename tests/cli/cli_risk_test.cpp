// risk: the rows the command prints against the analysis library, the text in the locale's
// money format, and each refusal with its status and message.

#include "analysis/risk.h"
#include "cli_test_support.h"
#include "tests/support/test_locales.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace varelto {
namespace {

using testing::callCli;
using testing::expectRefusals;
using testing::Outcome;
using testing::RefusalRow;

// Runs the risk command and compares what it prints with figures worked out by calling the
// analysis library directly with the same inputs. The CSV tests build the whole expected text from
// priceRisk, so they check how options are read, how rows are ordered and how numbers are rounded,
// not whether the model is right. The text tests look for written-out sentences, some with figures
// taken from the library, and the last test lists refusals by status and message. printed formats
// the single numbers, with a format that must take one double and fit 64 bytes.
std::string printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Writes one line per strategy in the order of the library: probabilities as fractions with four
// decimals, money with two, each line ending in CRLF. The five percentiles must come in the order
// of the header, p05 to p95. The whole text is returned as one element, so a comparison covers
// every byte at once.
std::vector<std::string> expectedCsv(const BudgetInputs& inputs, const RiskInputs& in) {
    std::string text = "strategy,p_loss,p_target,mean,p05,p25,p50,p75,p95,cvar05\r\n";
    for (const StrategyRisk& row : priceRisk(inputs, in).strategies) {
        text += std::string(strategyName(row.strategy)) + ',' +
                printed("%.4f", row.probabilityOfLoss) + ',' +
                printed("%.4f", row.probabilityOfTarget) + ',' + printed("%.2f", row.mean);
        for (double p : row.percentiles)
            text += ',' + printed("%.2f", p);
        text += ',' + printed("%.2f", row.worstFivePercentMean) + "\r\n";
    }
    return {text};
}

TEST(CliRisk, CsvRowsAreTheLibrarysFigures) {
    struct Row {
        const char* name;
        std::vector<std::string> options; // after "risk --format csv"
        LocaleFormat fmt;
        BudgetInputs inputs;
        RiskInputs risk;
    };
    // The selling price is held in hundredths: 8050 is what the option SellPrice=80,5 in the third
    // row sets.
    BudgetInputs cheaper = defaultCase().inputs;
    cheaper[InputId::sellingPrice] = 8050;
    cheaper[InputId::deathLoss] = 0;
    // Each row pairs options with the structures they must turn into. In the German row commas are
    // decimal signs, so 78:2,25 is a strike of 78 with the premium 2.25, while the expected CSV
    // keeps periods and so does not follow the locale.
    const std::vector<Row> rows = {
        {"defaults: cash and hedge", {}, usEnglish(), defaultCase().inputs, {}},
        {"put and LRP",
         {"--put", "74:1.8", "--lrp", "73.5:0.95"},
         usEnglish(),
         defaultCase().inputs,
         {.put = PriceFloor{74, 1.8}, .lrp = PriceFloor{73.5, 0.95}}},
        {"everything in German, a case built from the options",
         {"--volatility", "22,5", "--futures", "79,25", "--basis", "-1,5", "--basis-sd", "2",
          "--commission", "0,1", "--put", "78:2,25", "--target", "-20", "--set", "SellPrice=80,5",
          "--pos", "Death=0"},
         germanFormat(),
         cheaper,
         {.volatilityPercent = 22.5,
          .futures = 79.25,
          .basis = -1.5,
          .basisSd = 2,
          .commission = 0.1,
          .put = PriceFloor{78, 2.25},
          .target = -20}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args{"risk", "--format", "csv"};
        args.insert(args.end(), row.options.begin(), row.options.end());
        const Outcome result = callCli(args, row.fmt);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(std::vector<std::string>{result.out}, expectedCsv(row.inputs, row.risk));
    }
    // A hedge that locks a loss: no "-0.00" anywhere, the minus sign where it belongs.
    const Outcome locked = callCli({"risk", "--format", "csv", "--pos", "Death=0", "--pos",
                                    "SellPrice=7000", "--commission", "0"});
    // The hedge loses in every outcome, so p_loss is 1.0000, p_target 0.0000 and the mean starts
    // with a minus sign.
    EXPECT_NE(locked.out.find("\r\nhedge,1.0000,0.0000,-"), std::string::npos) << locked.out;
    // A tiny negative value such as -0.001 would print as -0.00 with two decimals; the output must
    // not show that.
    EXPECT_EQ(locked.out.find("-0.00,"), std::string::npos) << locked.out;
}

TEST(CliRisk, TextSaysTheFiguresInTheMoneyFormat) {
    const Outcome result = callCli({"risk", "--put", "74:1,80", "--target", "10"}, germanFormat());
    ASSERT_EQ(result.status, 0) << result.err;
    const PriceRisk risk =
        priceRisk(defaultCase().inputs, {.put = PriceFloor{74, 1.8}, .target = 10});
    // The percentage with a decimal comma (replace() in place trips GCC 12's false -Wrestrict).
    const std::string lossPercent = printed("%.1f", 100 * risk.strategies[0].probabilityOfLoss);
    std::string lossShown;
    for (const char c : lossPercent)
        lossShown += c == '.' ? ',' : c;
    // The pieces must appear in this order. The worst 5 % is searched after the put's line, so the
    // cash and hedge lines cannot satisfy it.
    const std::vector<std::string> lines = {
        "Case: Default Screen\n",
        "Selling price at risk over 142 days on feed: futures 75,00 € per CWT, volatility 15,0 % "
        "a year,\nbasis 0,00 € per CWT with a standard deviation of 0,00 €\n",
        "Net return per head:\n",
        "  Cash, no protection: on average 16,23 €, a loss " + lossShown +
            " % of the time, 10,00 € or more",
        "  Futures hedge: on average ",
        "  Put option: on average ",
        "    the worst 5 % average -",
    };
    std::size_t from = 0;
    for (const std::string& line : lines) {
        const std::size_t at = result.out.find(line, from);
        EXPECT_NE(at, std::string::npos) << line << "\nin\n" << result.out;
        if (at != std::string::npos) from = at + line.size();
    }
}

// A put or LRP without its premium gets the fair one, said in the text; the rows are the
// library's with that premium, and the put's mean is cash's less the commission.
TEST(CliRisk, FairPremiumsWhenNoneIsGiven) {
    const RiskInputs plain{.commission = 0.25};
    const std::optional<double> put = fairPremium(defaultCase().inputs, plain, 74);
    const std::optional<double> lrp = fairPremium(defaultCase().inputs, plain, 73.5);
    // Both results are optional and are dereferenced below, so the test stops here if either is
    // empty.
    ASSERT_TRUE(put && lrp);
    const RiskInputs priced{
        .commission = 0.25, .put = PriceFloor{74, *put}, .lrp = PriceFloor{73.5, *lrp}};
    const Outcome csv = callCli(
        {"risk", "--format", "csv", "--commission", "0.25", "--put", "74", "--lrp", "73.5"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(std::vector<std::string>{csv.out}, expectedCsv(defaultCase().inputs, priced));
    const PriceRisk risk = priceRisk(defaultCase().inputs, priced);
    // A fair premium equals the expected payoff, so on average buying the put changes nothing but
    // the commission: 0.25 per CWT on 11.2 CWT is 2.80 a head. The LRP pays no commission, so its
    // mean equals that of cash.
    EXPECT_NEAR(risk.strategies[2].mean, risk.strategies[0].mean - 0.25 * 11.2, 1e-9);
    EXPECT_NEAR(risk.strategies[3].mean, risk.strategies[0].mean, 1e-9);

    // Only the put lacks a premium here, so just its line is expected; the LRP comes with 1 and
    // must not be called fair.
    const Outcome text = callCli({"risk", "--put", "74", "--lrp", "73,5:1"}, germanFormat());
    ASSERT_EQ(text.status, 0) << text.err;
    const std::string putLine = "Put at a strike of 74,00 €: the fair premium, " +
                                formatMoney(*put, germanFormat(), Padding::none) +
                                " per CWT, the expected payoff under this model\n";
    // Matching the neighbours too pins the place of the line, between the basis and the returns.
    EXPECT_NE(text.out.find("per CWT with a standard deviation of 0,00 €\n" + putLine +
                            "Net return per head:\n"),
              std::string::npos)
        << text.out;
    EXPECT_EQ(text.out.find("LRP at a coverage price"), std::string::npos) << text.out;
    const Outcome lrpText = callCli({"risk", "--lrp", "73.5"});
    EXPECT_NE(lrpText.out.find("LRP at a coverage price of $73.50: the fair premium, " +
                               formatMoney(*lrp, usEnglish(), Padding::none) +
                               " per CWT, the expected payoff under\nthis model (a quoted LRP "
                               "premium is after its subsidy)\n"),
              std::string::npos)
        << lrpText.out;
}

// --head: the contract, the count and the hedged share in the text; the CSV keeps its columns
// and carries the figures of the hedged share.
TEST(CliRisk, HeadSizesTheHedgeAndThePutInWholeContracts) {
    const Outcome text = callCli({"risk", "--head", "37", "--put", "74:1.8"});
    ASSERT_EQ(text.status, 0) << text.err;
    // 37 * 1,120 lb * 0.995 / 40,000 = 1.03 -> 1 contract; 40,000 / 41,440 = 96.5 %
    EXPECT_NE(text.out.find("\nHedge and put for a pen of 37 head: 1 Live Cattle futures "
                            "contract of 40,000 lb,\n96.5 % of the ending weight\nNet return "
                            "per head:\n"),
              std::string::npos)
        << text.out;
    // 2 head of 960 lb in German: 1,910.4 lb -> 0 Feeder Cattle contracts, no hedge
    const Outcome none = callCli({"risk", "--head", "2", "--set", "EndWt=960"}, germanFormat());
    // 1,910.4 / 50,000 is about 0.04, which rounds to no contract, and so the hedged share is 0,0
    // %. The plural is used for 0, the singular for 1 above.
    EXPECT_NE(none.out.find("Hedge and put for a pen of 2 head: 0 Feeder Cattle futures "
                            "contracts of 50.000 lb,\n0,0 % of the ending weight\n"),
              std::string::npos)
        << none.out;

    // The expected side gets the head count too, so the library applies the same 96.5 % share to
    // hedge and put.
    const RiskInputs pen{.put = PriceFloor{74, 1.8}, .head = 37};
    const Outcome csv = callCli({"risk", "--format", "csv", "--head", "37", "--put", "74:1.8"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(std::vector<std::string>{csv.out}, expectedCsv(defaultCase().inputs, pen));
    // Without this, the comparison above would also pass if both sides ignored the head count.
    EXPECT_NE(csv.out, callCli({"risk", "--format", "csv", "--put", "74:1.8"}).out);
}

TEST(CliRisk, RefusedValuesAndCasesWithoutDaysOnFeed) {
    // For text that cannot be read as a number, quoted as typed. A value that is read but lies
    // outside its limits gets one of the fixed messages instead.
    const auto wants = [](const std::string& option, const std::string& what,
                          const std::string& text) {
        return "varelto-cli: " + option + " wants " + what +
               " in your locale's number format, not '" + text + "'\n";
    };
    const std::string negative =
        "varelto-cli: a premium, the commission and the basis deviation cannot be below 0\n";
    const std::string volatility =
        "varelto-cli: the volatility must be above 0 and at most 200 percent\n";
    // Status 2 stands for an option that is refused, status 3 for a case that cannot be priced
    // although the options are well formed, as with an ending weight that gives no gain. In German
    // 75.5 is refused because the period is not the decimal sign, and 1e400 because it is too
    // large for a double. A put or LRP with an empty side, as in 74: or :1, is not the same as 74
    // alone, which asks for the fair premium.
    const std::vector<RefusalRow> rows = {
        {"volatility 0", {"--volatility", "0"}, usEnglish(), 2, volatility},
        {"volatility above 200", {"--volatility", "200.5"}, usEnglish(), 2, volatility},
        {"volatility as a word",
         {"--volatility", "high"},
         usEnglish(),
         2,
         wants("--volatility", "a percentage", "high")},
        {"futures 0",
         {"--futures", "0"},
         usEnglish(),
         2,
         "varelto-cli: the futures price must be above 0\n"},
        {"futures negative",
         {"--futures", "-75"},
         usEnglish(),
         2,
         "varelto-cli: the futures price must be above 0\n"},
        {"futures with a period in German",
         {"--futures", "75.5"},
         germanFormat(),
         2,
         wants("--futures", "a price", "75.5")},
        {"negative commission", {"--commission", "-0.01"}, usEnglish(), 2, negative},
        {"negative basis deviation", {"--basis-sd", "-1"}, usEnglish(), 2, negative},
        {"negative put premium", {"--put", "74:-1"}, usEnglish(), 2, negative},
        {"negative LRP premium", {"--lrp", "74:-0.5"}, usEnglish(), 2, negative},
        {"put with an empty premium",
         {"--put", "74:"},
         usEnglish(),
         2,
         "varelto-cli: --put wants STRIKE[:PREMIUM], a price and its premium if given, in your "
         "locale's number format, not '74:'\n"},
        {"put with an empty strike",
         {"--put", ":1"},
         usEnglish(),
         2,
         "varelto-cli: --put wants STRIKE[:PREMIUM], a price and its premium if given, in your "
         "locale's number format, not ':1'\n"},
        {"LRP with three parts",
         {"--lrp", "74:1:2"},
         usEnglish(),
         2,
         "varelto-cli: --lrp wants COVERAGE[:PREMIUM], a price and its premium if given, in your "
         "locale's number format, not '74:1:2'\n"},
        {"LRP coverage as a word",
         {"--lrp", "high"},
         usEnglish(),
         2,
         "varelto-cli: --lrp wants COVERAGE[:PREMIUM], a price and its premium if given, in your "
         "locale's number format, not 'high'\n"},
        {"a pen of no head",
         {"--head", "0"},
         usEnglish(),
         2,
         "varelto-cli: --head wants a whole number from 1 to 100,000, not '0'\n\n" +
             std::string(cli::usageText())},
        {"target overflowing",
         {"--target", "1e400"},
         usEnglish(),
         2,
         wants("--target", "an amount", "1e400")},
        {"sold lighter than bought",
         {"--pos", "EndWt=600"},
         usEnglish(),
         3,
         "varelto-cli: the days on feed must be above 0 for a price risk over the feeding "
         "period\n"},
        {"no gain",
         {"--pos", "EndWt=693"},
         usEnglish(),
         3,
         "varelto-cli: the days on feed must be above 0 for a price risk over the feeding "
         "period\n"},
    };
    expectRefusals("risk", rows);
}

} // namespace
} // namespace varelto
