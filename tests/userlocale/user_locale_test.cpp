/*
 * Checks how the user's money, number and month formats are worked out from the locale environment
 * variables. The fixture first removes these variables, each test sets just the ones it is about,
 * and userLocaleFormat() is then compared with literal values or with the US English settings.
 * Environment and locale belong to the whole process, so whatever a test changes has to be put
 * back before the next one runs. The last test needs no environment: it feeds currency patterns
 * straight to the function that turns them into layout codes.
 */
#include "userlocale/user_locale.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <locale.h>
#include <cstdlib>
#include <optional>
#include <string>

namespace varelto {
namespace {

// Sets the locale variables for one test and puts the previous values back afterwards.
class LocaleEnvironment : public ::testing::Test {
  protected:
    // saved_ uses the same indexes, so a name added here is cleared and restored with the rest.
    static constexpr std::array<const char*, 5> kVariables = {"LC_ALL", "LC_MONETARY", "LC_NUMERIC",
                                                              "LC_TIME", "LANG"};

    void SetUp() override {
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            const char* value = std::getenv(kVariables[i]);
            // Copied into a string because the pointer from getenv may not survive the unsetenv
            // below. A variable that was set but empty is kept apart from one that was not set.
            saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(kVariables[i]);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            if (saved_[i])
                setenv(kVariables[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kVariables[i]);
        }
    }

  private:
    std::array<std::optional<std::string>, kVariables.size()> saved_;
};

// Tries to load the locale and frees it again. newlocale builds a separate object, so asking does
// not change the process's locale.
bool installed(const char* name) {
    const locale_t loc = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return false;
    freelocale(loc);
    return true;
}

// Skips the test, with the reason, on a machine without these locales (locales-all has them).
#define REQUIRE_LOCALES(...)                                                                   \
    for (const char* name : {__VA_ARGS__})                                                     \
        if (!installed(name)) GTEST_SKIP() << "locale " << name << " is not installed"

// Compares field by field, so a failure names the setting that differs.
void expectUsEnglish(const LocaleFormat& fmt) {
    const LocaleFormat us = usEnglish();
    EXPECT_EQ(fmt.currencySymbol, us.currencySymbol);
    EXPECT_EQ(fmt.positiveCurrencyFormat, us.positiveCurrencyFormat);
    EXPECT_EQ(fmt.negativeCurrencyFormat, us.negativeCurrencyFormat);
    EXPECT_EQ(fmt.thousandSeparator, us.thousandSeparator);
    EXPECT_EQ(fmt.decimalSeparator, us.decimalSeparator);
    EXPECT_EQ(fmt.monthAbbreviations, us.monthAbbreviations);
}

TEST_F(LocaleEnvironment, UnconfiguredAndUsEnglishGiveTheHomeSettings) {
    expectUsEnglish(userLocaleFormat()); // nothing set at all
    for (const char* name : {"C", "POSIX", "en_US.UTF-8"}) {
        SCOPED_TRACE(name);
        setenv("LANG", name, 1);
        expectUsEnglish(userLocaleFormat());
    }
    setenv("LANG", "", 1); // empty counts as unset
    expectUsEnglish(userLocaleFormat());
}

TEST_F(LocaleEnvironment, UsEnglishLayoutsAreIcusOwn) {
    // en_US is answered without loading ICU; ICU must give the same layouts.
    const std::string pattern = icuAccountingPattern("en_US");
    // An empty pattern maps to the codes {0, 0}, the same as a dollar pattern with parentheses.
    // Without this stop, a missing ICU could pass as agreement.
    ASSERT_FALSE(pattern.empty()) << "ICU could not be loaded";
    const CurrencyLayouts icu = currencyLayoutsFromPattern(pattern);
    setenv("LANG", "en_US.UTF-8", 1);
    const LocaleFormat fmt = userLocaleFormat();
    EXPECT_EQ(fmt.positiveCurrencyFormat, icu.positive);
    EXPECT_EQ(fmt.negativeCurrencyFormat, icu.negative);
}

TEST_F(LocaleEnvironment, GermanSettings) {
    // The skip returns from the function it stands in, so this has to be in the test body itself,
    // ahead of the checks.
    REQUIRE_LOCALES("de_DE.UTF-8");
    setenv("LANG", "de_DE.UTF-8", 1);
    const LocaleFormat fmt = userLocaleFormat();
    EXPECT_EQ(fmt.currencySymbol, "€");
    EXPECT_EQ(fmt.positiveCurrencyFormat, 3);
    EXPECT_EQ(fmt.negativeCurrencyFormat, 8);
    EXPECT_EQ(fmt.thousandSeparator, ".");
    EXPECT_EQ(fmt.decimalSeparator, ",");
    const std::array<std::string, 12> months = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                                "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    EXPECT_EQ(fmt.monthAbbreviations, months);
    // Joins the settings in one amount: code 8 puts the minus in front and the sign after a space,
    // with a point for thousands and a comma for decimals.
    EXPECT_EQ(formatMoney(-1234.5, fmt), "-1.234,50 €");
}

TEST_F(LocaleEnvironment, FrenchSeparatorIsOneMultiByteCharacter) {
    REQUIRE_LOCALES("fr_FR.UTF-8");
    setenv("LANG", "fr_FR.UTF-8", 1);
    const LocaleFormat fmt = userLocaleFormat();
    // This narrow no-break space takes three bytes in UTF-8, so the separator has to be a string
    // and not a single char.
    EXPECT_EQ(fmt.thousandSeparator, "\u202f");
    EXPECT_EQ(fmt.decimalSeparator, ",");
    EXPECT_EQ(fmt.currencySymbol, "€");
    EXPECT_EQ(fmt.positiveCurrencyFormat, 3);
    EXPECT_EQ(fmt.negativeCurrencyFormat, 15);
    EXPECT_EQ(fmt.monthAbbreviations[0], "janv.");
}

TEST_F(LocaleEnvironment, VariablesResolveAsSetlocaleDoes) {
    REQUIRE_LOCALES("de_DE.UTF-8", "en_US.UTF-8");
    // LC_ALL beats everything; a category variable beats LANG for its own category only.
    setenv("LANG", "de_DE.UTF-8", 1);
    setenv("LC_NUMERIC", "en_US.UTF-8", 1);
    // Numbers now come from en_US while money and months still follow LANG, so one result mixes
    // two locales.
    LocaleFormat fmt = userLocaleFormat();
    EXPECT_EQ(fmt.decimalSeparator, ".");
    EXPECT_EQ(fmt.currencySymbol, "€");
    EXPECT_EQ(fmt.monthAbbreviations[2], "Mär");

    setenv("LC_ALL", "C", 1);
    expectUsEnglish(userLocaleFormat());
}

TEST_F(LocaleEnvironment, NonUtf8LocaleIsConvertedAndUnknownLocaleFallsBack) {
    REQUIRE_LOCALES("de_DE.ISO-8859-1");
    setenv("LANG", "de_DE.ISO-8859-1", 1);
    const LocaleFormat latin1 = userLocaleFormat();
    // In ISO-8859-1 this letter is a single byte, in UTF-8 it is two, so an unconverted name would
    // not compare equal.
    EXPECT_EQ(latin1.monthAbbreviations[2], "Mär"); // ä arrives as UTF-8
    EXPECT_EQ(latin1.decimalSeparator, ",");

    setenv("LANG", "xx_YY.UTF-8", 1);
    expectUsEnglish(userLocaleFormat());
}

TEST_F(LocaleEnvironment, ProcessLocaleIsNeitherReadNorChanged) {
    // Copied at once, because a later setlocale call may overwrite the string it returned.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    setenv("LANG", "C", 1);
    expectUsEnglish(userLocaleFormat());
    // A null locale only asks for the current one, so this shows that the German setting survived
    // the call.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "de_DE.UTF-8");
    std::setlocale(LC_ALL, before.c_str());
}

// The codes depend on where the sign, the minus or parentheses and the space stand, not on the
// digits. With the sign in front and a space, the positive code is 2, and the negative one is 9
// for a minus before the sign, 12 for one before the number and 11 for one at the end.
TEST(CurrencyLayouts, PatternsMapOntoTheLayoutCodes) {
    struct Row {
        const char* pattern;
        CurrencyLayouts expected;
    };
    const Row rows[] = {
        {"¤#,##0.00;(¤#,##0.00)", {0, 0}},
        {"#,##0.00 ¤", {3, 8}},                         // no negative part: minus in front
        {"#,##0.00\u00a0¤;(#,##0.00\u00a0¤)", {3, 15}}, // no-break space is a space
        {"#,##0.00\u202f¤", {3, 8}},                    // narrow no-break space too
        {"¤ #,##0.00", {2, 9}},
        {"¤#,##0.00", {0, 1}},
        {"#,##0.00¤", {1, 5}},
        {"¤¤ #,##0.00;¤¤ -#,##0.00", {2, 12}}, // ISO code sign counts once
        {"¤ #,##0.00;¤ #,##0.00-", {2, 11}},
        {"#,##0.00 ¤;#,##0.00- ¤", {3, 13}},
        {"\u200f#,##0.00 ¤;\u200f-#,##0.00 ¤", {3, 8}}, // direction marks dropped
        {"'x'#,##0.00", {0, 0}},                        // unmatched: 0
        {"", {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        EXPECT_EQ(currencyLayoutsFromPattern(row.pattern), row.expected);
    }
}

} // namespace
} // namespace varelto
