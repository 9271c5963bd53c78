/*
 * Pins down the texts made from numbers (money, day counts, dates, plain numbers) and the way back
 * from a typed amount to a value. Tables of fixed cases cover the edges of rounding, signs,
 * layouts and separators. A random sweep compares formatMoney and formatDays with referenceNumber,
 * which does the same two-stage rounding on a string of decimal digits. Locale settings go into
 * the calls as a LocaleFormat, so a test changes its own copy and leaves no state for the next.
 * Other tests tie functions together: appended texts must equal returned ones, and formatted money
 * must read back unchanged.
 */
#include "model/format.h"
#include "tests/support/test_locales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace varelto;

namespace {

// The value is a double, so a decimal such as 2.675 arrives as the nearest binary fraction; the
// text is what the US format makes of that.
struct Row {
    double value;
    const char* text;
};

// The value is rounded to 18 significant digits, then half away from zero at the cents. 5.625 is
// exact in binary, a true tie, and goes up to $5.63. 2.675 is stored as 2.67499999999999982...,
// still below the tie after 18 digits, so it shows as $2.67. An amount that rounds to zero loses
// its sign: -0.004 gives $0.00, while -0.005 gives ($0.01).
TEST(Format, MoneyRoundsTwiceAndGroups) {
    const Row rows[] = {
        {0, "$0.00"},
        {-0.0, "$0.00"},
        {0.01, "$0.01"},
        {0.125, "$0.13"},
        {5.625, "$5.63"},
        // Below the tie by less than half a unit of the 18th digit: rounds up; by more: down.
        {2.675, "$2.67"},
        {1000.005, "$1,000.01"},
        {100.005, "$100.00"},
        {0.005, "$0.01"},
        {0.004999, "$0.00"},
        {-0.004, "$0.00"},
        {-0.005, "($0.01)"},
        {999.995, "$1,000.00"},
        {9999.995, "$10,000.00"},
        {1234.5, "$1,234.50"},
        {-1234.5, "($1,234.50)"},
        {1234567.891, "$1,234,567.89"},
        {123456.0, "$123,456.00"},
        {1e20, "$100,000,000,000,000,000,000.00"},
        {1e-300, "$0.00"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(formatMoney(row.value, usEnglish()), row.text) << row.value;
}

// Days are rounded half away from zero and padded with blanks to three characters, the minus sign
// counted: -0.5 becomes " -1". The last row is the largest double below one half; adding 0.5 and
// cutting off the fraction would turn it into 1.
TEST(Format, DaysRoundAndPad) {
    const Row rows[] = {
        {142.333333, "142"},
        {98.5, " 99"},
        {2.5, "  3"},
        {0.5, "  1"},
        {-0.4, "  0"},
        {-0.0, "  0"},
        {-0.5, " -1"},
        {-5.5, " -6"},
        {999.5, "1,000"},
        {15000, "15,000"},
        {123456789, "123,456,789"},
        {-1234.4, "-1,234"},
        {0.49999999999999994, "  0"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(formatDays(row.value, usEnglish()), row.text) << row.value;
}

TEST(Format, EveryCurrencyLayout) {
    LocaleFormat fmt;
    const char* positive[] = {"$1,234.50", "1,234.50$", "$ 1,234.50", "1,234.50 $",
                              "1,234.50 $"}; // above 3 acts as 3
    // The place in the array is the layout number, so the texts cannot be reordered. The loop runs
    // one past the last layout to reach the clamped case.
    for (int i = 0; i < 5; ++i) {
        fmt.positiveCurrencyFormat = i;
        EXPECT_EQ(formatMoney(1234.5, fmt), positive[i]) << i;
    }
    const char* negative[] = {"($1,234.50)", "-$1,234.50",  "$-1,234.50",   "$1,234.50-",
                              "(1,234.50$)", "-1,234.50$",  "1,234.50-$",   "1,234.50$-",
                              "-1,234.50 $", "-$ 1,234.50", "1,234.50 $-",  "$ 1,234.50-",
                              "$ -1,234.50", "1,234.50- $", "($ 1,234.50)", "(1,234.50 $)",
                              "(1,234.50 $)"}; // above 15 acts as 15
    // The negative layout is chosen independently of the positive one, which still holds the 4
    // left by the loop above.
    for (int i = 0; i < 17; ++i) {
        fmt.negativeCurrencyFormat = i;
        EXPECT_EQ(formatMoney(-1234.5, fmt), negative[i]) << i;
    }
}

TEST(Format, LocaleSeparatorsAndSymbols) {
    LocaleFormat euro = frenchFormat();
    // Replaces one field of the French format; the symbol after the amount, the decimal comma and
    // the minus sign stay.
    euro.thousandSeparator = std::string(".");
    EXPECT_EQ(formatMoney(1234.5, euro), "1.234,50 \u20ac");
    EXPECT_EQ(formatMoney(-1234.5, euro), "-1.234,50 \u20ac");

    // Several bytes per separator; the width counts characters, not bytes.
    LocaleFormat fr = frenchFormat();
    EXPECT_EQ(formatMoney(1234567.891, fr), "1\u202f234\u202f567,89 \u20ac");
    EXPECT_EQ(formatDays(15000, fr), "15\u202f000");
    fr.positiveCurrencyFormat = 0;
    // The euro sign takes three bytes in UTF-8, so this text has seven bytes but five characters,
    // and it fills the money width of five without a blank.
    EXPECT_EQ(formatMoney(0, fr), "\u20ac0,00");

    LocaleFormat plain;
    // With an empty separator the groups simply run together; the same goes for the decimals
    // further down, where 1234.50 becomes 123450.
    plain.thousandSeparator = "";
    EXPECT_EQ(formatMoney(1234.5, plain), "$1234.50");
    EXPECT_EQ(formatDays(15000, plain), "15000");
    plain.decimalSeparator = "";
    EXPECT_EQ(formatMoney(1234.5, plain), "$123450");
    plain.currencySymbol = "";
    // Without symbol and decimal separator zero is just the digits 000, and two blanks bring it to
    // the width of five. With the point back, one blank is enough.
    EXPECT_EQ(formatMoney(0, plain), "  000");
    plain.decimalSeparator = std::string(".");
    EXPECT_EQ(formatMoney(0, plain), " 0.00");

    LocaleFormat wide;
    wide.currencySymbol = "US$";
    EXPECT_EQ(formatMoney(-1234567.891, wide), "(US$1,234,567.89)");
}

// The day has no leading zero, while the year is filled up to four digits: 987 becomes 0987.
TEST(Format, Date) {
    EXPECT_EQ(formatDate({2024, 3, 5}, usEnglish()), "5 Mar 2024");
    EXPECT_EQ(formatDate({1999, 12, 31}, usEnglish()), "31 Dec 1999");
    EXPECT_EQ(formatDate({987, 1, 1}, usEnglish()), "1 Jan 0987");
    LocaleFormat fr;
    // The month names are indexed from zero, so month 2 reads entry 1.
    fr.monthAbbreviations[1] = "f\u00e9vr.";
    EXPECT_EQ(formatDate({2024, 2, 29}, fr), "29 f\u00e9vr. 2024");
}

} // namespace

namespace {

// Reference: the 18 digits printf gives for the exact binary value (the test runs in the C
// locale), then rounding half away from zero at the shown decimals on the digit string, the way
// one does it by hand.
std::string referenceNumber(double value, int decimals) {
    char buf[64];
    // For a finite value the text has a fixed shape: one digit, the point, 17 digits, the letter e
    // and a signed exponent, at most 24 characters. fabs keeps a minus sign from shifting these
    // places.
    const int length = std::snprintf(buf, sizeof buf, "%.17e", std::fabs(value));
    // Leaves out the point at buf[1]: 5.625 gives 5625 followed by 14 zeros.
    std::string digits = std::string(1, buf[0]) + std::string(buf + 2, buf + 19);
    // From here on exponent is the number of digits before the decimal point, so a printed e+00
    // gives 1.
    int exponent = std::stoi(std::string(buf + 20, buf + length)) + 1;
    // Pad with zeros in front so that the integer part has at least one digit.
    if (exponent < 1) {
        // 0.05 arrives with exponent -1, so two zeros go in front and the digits start with 005: a
        // 0 for the integer part and 05 for the cents.
        digits.insert(0, static_cast<std::size_t>(1 - exponent), '0');
        exponent = 1;
    }
    // Makes sure that digits[keep], the first digit dropped, exists. With 18 integer digits and 2
    // decimals keep is 20, and three zeros bring the length to 21.
    digits.append(static_cast<std::size_t>(std::max(0, exponent + decimals - 18)) + 1, '0');
    const auto keep = static_cast<std::size_t>(exponent + decimals);
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
        std::size_t i = keep;
        // The carry runs leftwards over nines. 999.995 keeps 99999 and rounds up: all five turn to
        // 0, a 1 goes in front, and the integer part grows from three digits to four, giving
        // 1,000.00.
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            ++exponent;
        } else {
            ++digits[i - 1];
        }
    }
    std::string text;
    const auto intLen = static_cast<std::size_t>(exponent);
    for (std::size_t i = 0; i < intLen; ++i) {
        // A comma goes where the count of digits still to come is a multiple of three: in 1234
        // before the 2.
        if (i > 0 && (intLen - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    const std::size_t first = text.find_first_not_of("0,");
    text = first == std::string::npos ? "0" : text.substr(first);
    if (decimals > 0) {
        text += '.';
        // digits was cut to keep and grew together with exponent on a carry, so exactly the wanted
        // decimals remain.
        text += digits.substr(intLen);
    }
    // The sign is judged on the rounded digits, so -0.004 at two decimals gives 0.00 without a
    // minus.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    return (value < 0 && !zero ? "-" : "") + text;
}

TEST(Format, RandomValuesMatchDigitByDigitRounding) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> magnitude(-8, 17);
    for (int n = 0; n < 300000; ++n) {
        // Powers from 1e-8 to 1e17 cover amounts that round to zero as well as integer parts close
        // to the 18 digits kept.
        double v = unit(rng) * std::pow(10.0, magnitude(rng));
        // Every third value near a tie at the cent or at the unit.
        if (n % 3 == 0) v = (std::round(v * 100) + 0.5) / 100;
        // A half is exact in binary while the value stays below 2^52, so these are true ties. The
        // cent values above are divided by 100 and mostly land just beside the tie, where the
        // first rounding to 18 digits can decide.
        if (n % 3 == 1) v = std::round(v) + 0.5;
        const std::string money = referenceNumber(v, 2);
        const std::string days = referenceNumber(v, 0);
        // The reference marks a negative value with a minus, the US layout with parentheses, so
        // the minus is cut off first.
        std::string wantMoney = money[0] == '-' ? "($" + money.substr(1) + ")" : "$" + money;
        if (wantMoney.size() < 5) wantMoney.insert(0, 5 - wantMoney.size(), ' ');
        std::string wantDays = days;
        // Bytes can be counted as characters here, since the US texts are plain ASCII.
        if (wantDays.size() < 3) wantDays.insert(0, 3 - wantDays.size(), ' ');
        // Stops at the first mismatch; hexfloat prints the exact value, which a short decimal
        // would hide.
        ASSERT_EQ(formatMoney(v, usEnglish()), wantMoney) << std::hexfloat << v;
        ASSERT_EQ(formatDays(v, usEnglish()), wantDays) << std::hexfloat << v;
    }
}

} // namespace

namespace varelto {
namespace {

TEST(Format, UnpaddedTextsHaveNoLeadingBlanks) {
    EXPECT_EQ(formatMoney(0.0, usEnglish()), "$0.00");
    LocaleFormat bare;
    bare.currencySymbol.clear();
    EXPECT_EQ(formatMoney(1.5, bare), " 1.50");
    EXPECT_EQ(formatMoney(1.5, bare, Padding::none), "1.50");
    EXPECT_EQ(formatDays(7, usEnglish(), Padding::none), "7");
    EXPECT_EQ(formatDays(-1234, usEnglish(), Padding::none), "-1,234");
}

// A writer appends the same texts after what its line already holds, padded or not.
TEST(Format, AppendedTextsFollowTheLine) {
    LocaleFormat german = usEnglish();
    german.currencySymbol = "\xE2\x82\xAC"; // the euro sign, three bytes
    german.positiveCurrencyFormat = 3;
    german.negativeCurrencyFormat = 8;
    german.thousandSeparator = ".";
    german.decimalSeparator = ",";
    for (const LocaleFormat& fmt : {usEnglish(), german}) {
        // The last two, a number with 301 integer digits and minus infinity, have no text written
        // out here; the append form just has to agree with the returned one.
        for (const double value : {0.0, 1.5, -1234567.891, 0.004999, 1e300, -HUGE_VAL}) {
            for (const Padding padding : {Padding::padded, Padding::none}) {
                // The expected lines are appended piece by piece: GCC 12 warns falsely at -O3
                // on a literal plus a string.
                std::string line = "a,b";
                // The width must be measured on the new text alone: if the three characters
                // already in the line counted, blanks could be missing.
                appendMoney(line, value, fmt, padding);
                std::string expected = "a,b";
                expected.append(formatMoney(value, fmt, padding));
                EXPECT_EQ(line, expected) << value;
                line.assign(1, 'c');
                appendDays(line, value, fmt, padding);
                expected.assign(1, 'c');
                expected.append(formatDays(value, fmt, padding));
                EXPECT_EQ(line, expected) << value;
            }
        }
    }
    std::string line = "x;";
    // Takes whole units and a number of decimals: -605 with 2 is -6,05.
    NumberText(",").appendExact(line, -605, 2);
    EXPECT_EQ(line, "x;-6,05");
}

// Plain numbers: exact units with trailing zeros dropped, fixed decimals rounded from the binary
// value with ties to even and no "-0", and significant digits, each with the point it was made
// with.
TEST(Format, PlainNumberTexts) {
    // Unlike formatMoney, fixed sends a tie to the even digit: 0.125 gives 0.12 here and $0.13
    // there. exact must cope with INT64_MIN, whose magnitude does not fit an int64, and with -1 at
    // 20 decimals, where zeros fill the gap behind the point. significant changes to an exponent
    // when its 15 digits do not reach the units place, as with 1e21.
    const NumberText point;
    const NumberText comma(",");
    const std::pair<std::string, std::string> rows[] = {
        {point.exact(0, 2), "0"},
        {point.exact(-605, 1), "-60.5"},
        {comma.exact(-5, 2), "-0,05"},
        {comma.exact(1250, 2), "12,5"},
        {point.exact(700, 0), "700"},
        {point.exact(INT64_MIN, 0), "-9223372036854775808"},
        {comma.exact(INT64_MAX, 4), "922337203685477,5807"},
        {point.exact(-1, 20), "-0.00000000000000000001"},
        {point.fixed(0.125, 2), "0.12"},  // a tie, to even
        {point.fixed(0.375, 2), "0.38"},  // a tie, to even
        {point.fixed(2.675, 2), "2.67"},  // 2.67499999... in binary
        {point.fixed(-0.004, 2), "0.00"}, // no "-0.00"
        {comma.fixed(-1234.5, 1), "-1234,5"},
        {point.fixed(1e20, 0), "100000000000000000000"},
        {comma.significant(12.5, 15), "12,5"},
        {point.significant(0.1 + 0.2, 15), "0.3"},
        {point.significant(1e21, 15), "1e+21"},
    };
    for (const auto& [got, expected] : rows)
        EXPECT_EQ(got, expected);
}

TEST(Format, ReadAmountTakesWhatTheLocaleWritesAndNothingElse) {
    struct Row {
        const char* name;
        std::string text;
        LocaleFormat fmt;
        AmountKind kind;
        // Empty means that the whole text must be refused, even if its beginning could be read as
        // a number.
        std::optional<double> want;
    };
    const LocaleFormat us = usEnglish();
    const LocaleFormat de = germanFormat();
    const LocaleFormat fr = frenchFormat();
    const auto money = AmountKind::money;
    const auto number = AmountKind::number;
    // More than three digits before the first group separator, or fewer than three after one, are
    // refused. That is why 12.5 fails in German: the period separates groups there, and one digit
    // follows. A negative mark may appear once, so (-5) fails, and 400 nines exceed the range of a
    // double and are refused rather than read as infinity.
    const std::vector<Row> rows = {
        {"plain", "50", us, money, 50.0},
        {"grouped", "1,000", us, money, 1000.0},
        {"symbol and cents", "$1,234.50", us, money, 1234.5},
        {"blanks around", "  $50  ", us, money, 50.0},
        {"minus in front", "-$5.25", us, money, -5.25},
        {"minus after the symbol", "$-5.25", us, money, -5.25},
        {"parentheses as formatted", "($1,234.50)", us, money, -1234.5},
        {"trailing minus", "5.25-", us, money, -5.25},
        {"plus sign", "+7", us, money, 7.0},
        {"fraction only", ".5", us, money, 0.5},
        {"German money as formatted", "-1.234,50 \u20ac", de, money, -1234.5},
        {"French narrow space groups", "1\u202f234,5", fr, money, 1234.5},
        {"many digits round once", "0.1000000000000000055511151231257827", us, number, 0.1},
        {"exponent", "1e3", us, money, std::nullopt},
        {"unfinished exponent", "1e", us, money, std::nullopt},
        {"separator alone", ".", us, money, std::nullopt},
        {"empty", "", us, money, std::nullopt},
        {"sign alone", "-", us, money, std::nullopt},
        {"two signs", "--5", us, money, std::nullopt},
        {"sign and parentheses", "(-5)", us, money, std::nullopt},
        {"short group", "1,00", us, money, std::nullopt},
        {"long first group", "1234,567", us, money, std::nullopt},
        {"grouping in the fraction", "1.000,5", us, money, std::nullopt},
        {"symbol twice", "$5$", us, money, std::nullopt},
        {"symbol for a plain number", "$5", us, number, std::nullopt},
        {"a period in German", "12.5", de, money, std::nullopt},
        {"words", "abc", us, money, std::nullopt},
        {"too large", std::string(400, '9'), us, money, std::nullopt},
    };
    for (const Row& row : rows) {
        const std::optional<double> got = readAmount(row.text, row.fmt, row.kind);
        // Compared without a tolerance: 0.1 spelled out with far more digits than a double holds
        // must still give the double nearest to it.
        EXPECT_EQ(got, row.want) << row.name;
    }
}

// Whatever formatMoney writes reads back as the value it wrote, in every currency layout.
TEST(Format, ReadAmountReadsFormattedMoneyBack) {
    for (int negative = 0; negative < 16; ++negative) {
        // The values have at most two decimals, so rounding to cents loses nothing. 98765.43 is
        // not exact in binary, but its text leads back to the same nearest double.
        for (double value : {-1234567.5, -0.25, 0.0, 3.5, 98765.43}) {
            LocaleFormat fmt = germanFormat();
            fmt.negativeCurrencyFormat = negative;
            // The remainder pairs each of the 16 negative layouts with one of the four positive
            // ones, so those are covered too.
            fmt.positiveCurrencyFormat = negative % 4;
            const std::string text = formatMoney(value, fmt);
            EXPECT_EQ(readAmount(text, fmt, AmountKind::money), value) << text;
        }
    }
}

} // namespace
} // namespace varelto
