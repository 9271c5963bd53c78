#include "userlocale/user_locale.h"

#include "model/utf8.h"
#include "userlocale/charset.h"

#include <unicode/unum.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <type_traits>
#include <vector>

namespace varelto {

namespace {

// The locale name that setlocale(category, "") would pick: LC_ALL, then the category's own
// variable, then LANG; empty variables count as unset.
std::string localeNameFor(const char* categoryVariable) {
    for (const char* variable : {"LC_ALL", categoryVariable, "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

bool isUnconfigured(const std::string& name) {
    return name == "C" || name == "POSIX" || name.starts_with("C.");
}

// One category of a named locale, opened on its own so that the process locale stays untouched.
class CategoryLocale {
  public:
    // LC_CTYPE comes along so that CODESET names the character set of this locale's texts.
    CategoryLocale(int mask, const std::string& name)
        : locale_(newlocale(mask | LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(nullptr))) {}
    ~CategoryLocale() {
        if (locale_ != static_cast<locale_t>(nullptr)) freelocale(locale_);
    }
    CategoryLocale(const CategoryLocale&) = delete;
    CategoryLocale& operator=(const CategoryLocale&) = delete;

    bool valid() const { return locale_ != static_cast<locale_t>(nullptr); }

    // The item converted from the locale's codeset to UTF-8.
    std::string item(nl_item what) const { return toUtf8(nl_langinfo_l(what, locale_)); }

  private:
    std::string toUtf8(const char* text) const {
        std::string in = text != nullptr ? text : "";
        std::string codeset = nl_langinfo_l(CODESET, locale_);
        if (codeset == "UTF-8" || codeset == "utf8" || isAscii(in)) return in;
        return convertToUtf8(codeset, in).value_or(asciiOnly(in));
    }
    static bool isAscii(const std::string& s) {
        for (unsigned char c : s)
            if (c >= 0x80) return false;
        return true;
    }
    static std::string asciiOnly(std::string s) {
        for (char& c : s)
            if (static_cast<unsigned char>(c) >= 0x80) c = '?';
        return s;
    }

    locale_t locale_;
};

// ICU wants "de_DE", not "de_DE.UTF-8@euro".
std::string icuLocaleId(const std::string& name) {
    return name.substr(0, name.find_first_of(".@"));
}

// ICU is opened on first use rather than linked: mapping and relocating its libraries is most
// of what a command-line run costs beyond a bare process, and a run in the C locale or in
// en_US never needs them. The entry points carry ICU's version suffix (unum_open_72).
#define VARELTO_ICU_SYMBOL_TEXT(name) #name
#define VARELTO_ICU_SYMBOL(name) VARELTO_ICU_SYMBOL_TEXT(name)
struct IcuCalls {
    decltype(&unum_open) open = nullptr;
    decltype(&unum_toPattern) toPattern = nullptr;
    decltype(&unum_close) close = nullptr;
    decltype(&u_strToUTF8) toUtf8 = nullptr;
};

// nullptr when the library or one of its calls is missing.
const IcuCalls* icu() {
    static const IcuCalls calls = [] {
        IcuCalls c;
        void* library = dlopen("libicui18n.so." U_ICU_VERSION_SHORT, RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr) return c;
        const auto bind = [library](auto& call, const char* symbol) {
            call =
                reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, symbol));
        };
        bind(c.open, VARELTO_ICU_SYMBOL(unum_open));
        bind(c.toPattern, VARELTO_ICU_SYMBOL(unum_toPattern));
        bind(c.close, VARELTO_ICU_SYMBOL(unum_close));
        bind(c.toUtf8, VARELTO_ICU_SYMBOL(u_strToUTF8));
        return c;
    }();
    const bool complete = calls.open && calls.toPattern && calls.close && calls.toUtf8;
    return complete ? &calls : nullptr;
}
#undef VARELTO_ICU_SYMBOL
#undef VARELTO_ICU_SYMBOL_TEXT

// The accounting pattern of the locale most users run in, as ICU gives it (a test holds the
// two together), so that they never wait for ICU to load.
constexpr std::string_view kUsEnglishAccountingPattern = "¤#,##0.00;(¤#,##0.00)";

std::string accountingPattern(const std::string& localeName) {
    const std::string id = icuLocaleId(localeName);
    if (id == "en_US") return std::string(kUsEnglishAccountingPattern);
    return icuAccountingPattern(id);
}

template <std::size_t N>
int layoutCode(const std::array<std::string_view, N>& layouts, const std::string& tokens) {
    for (std::size_t i = 0; i < N; ++i)
        if (layouts[i] == tokens) return static_cast<int>(i);
    return 0;
}

// Reduces one subpattern to the notation of the currency layouts: "#,##0.00\u00a0¤" -> "1 $".
std::string layoutTokens(std::string_view subpattern) {
    std::string tokens;
    auto push = [&tokens](std::string_view token) {
        if (!tokens.ends_with(token) || token == "-" || token == "(" || token == ")")
            tokens += token;
    };
    for (std::size_t i = 0; i < subpattern.size();) {
        const std::string_view rest = subpattern.substr(i);
        if (rest.starts_with("¤")) {
            push("$");
            i += std::string_view("¤").size();
        } else if (rest.starts_with("\u00a0") || rest.starts_with("\u202f")) {
            push(" ");
            i += rest.starts_with("\u00a0") ? 2 : 3;
        } else {
            const char c = rest[0];
            if (c == ' ')
                push(" ");
            else if (c == '-' || c == '(' || c == ')')
                push(std::string_view(&rest[0], 1));
            else if ((c >= '0' && c <= '9') || c == '#' || c == ',' || c == '.' || c == '@')
                push("1");
            ++i;
        }
    }
    return tokens;
}

} // namespace

std::string icuAccountingPattern(const std::string& localeId) {
    const IcuCalls* calls = icu();
    if (calls == nullptr) return {};
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* format =
        calls->open(UNUM_CURRENCY_ACCOUNTING, nullptr, 0, localeId.c_str(), nullptr, &status);
    if (U_FAILURE(status)) return {};
    std::array<UChar, 256> pattern{};
    const int32_t length = calls->toPattern(format, false, pattern.data(),
                                            static_cast<int32_t>(pattern.size()), &status);
    calls->close(format);
    if (U_FAILURE(status)) return {};
    std::array<char, 1024> utf8{};
    int32_t utf8Length = 0;
    calls->toUtf8(utf8.data(), static_cast<int32_t>(utf8.size()), &utf8Length, pattern.data(),
                  length, &status);
    if (U_FAILURE(status)) return {};
    return std::string(utf8.data(), static_cast<std::size_t>(utf8Length));
}

// Each subpattern of the pattern ("positive;negative") is reduced to the few tokens that
// decide a layout: the currency sign ¤, written as $ (doubled signs count once), the number 1
// (any run of digits, #, separators), one space for any blank, and the characters "-", "("
// and ")"; everything else (quotes, direction marks) is dropped. The token string is then
// looked up in the currency layouts of formatMoney. A pattern without a negative part shows
// negatives as its positive layout with a minus sign in front. A token string with no row
// gives code 0.
CurrencyLayouts currencyLayoutsFromPattern(std::string_view pattern) {
    const std::size_t semicolon = pattern.find(';');
    const std::string positive = layoutTokens(pattern.substr(0, semicolon));
    const std::string negative = semicolon == std::string_view::npos
                                     ? "-" + positive
                                     : layoutTokens(pattern.substr(semicolon + 1));
    return {layoutCode(kPositiveCurrencyLayouts, positive),
            layoutCode(kNegativeCurrencyLayouts, negative)};
}

LocaleFormat userLocaleFormat() {
    LocaleFormat fmt = usEnglish();

    const std::string monetaryName = localeNameFor("LC_MONETARY");
    if (CategoryLocale monetary(LC_MONETARY_MASK, monetaryName);
        !isUnconfigured(monetaryName) && monetary.valid()) {
        // CRNCYSTR is the symbol behind a mark of its place: "-$" before, "+€" after.
        std::string symbol = monetary.item(CRNCYSTR);
        if (!symbol.empty() && (symbol[0] == '-' || symbol[0] == '+' || symbol[0] == '.'))
            symbol.erase(0, 1);
        fmt.currencySymbol = symbol;
        const CurrencyLayouts layouts = currencyLayoutsFromPattern(accountingPattern(monetaryName));
        fmt.positiveCurrencyFormat = layouts.positive;
        fmt.negativeCurrencyFormat = layouts.negative;
    }

    const std::string numericName = localeNameFor("LC_NUMERIC");
    if (CategoryLocale numeric(LC_NUMERIC_MASK, numericName);
        !isUnconfigured(numericName) && numeric.valid()) {
        fmt.thousandSeparator = std::string(utf8::firstCharacter(numeric.item(THOUSEP)));
        fmt.decimalSeparator = std::string(utf8::firstCharacter(numeric.item(RADIXCHAR)));
    }

    const std::string timeName = localeNameFor("LC_TIME");
    if (CategoryLocale time(LC_TIME_MASK, timeName); !isUnconfigured(timeName) && time.valid()) {
        for (int month = 0; month < 12; ++month) {
            std::string name = time.item(static_cast<nl_item>(ABMON_1 + month));
            if (!name.empty()) fmt.monthAbbreviations[static_cast<std::size_t>(month)] = name;
        }
    }
    return fmt;
}

std::string userTextCodeset() {
    const std::string name = localeNameFor("LC_CTYPE");
    if (isUnconfigured(name)) return {};
    const locale_t ctype = newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (ctype == static_cast<locale_t>(nullptr)) return {};
    std::string codeset = nl_langinfo_l(CODESET, ctype);
    freelocale(ctype);
    if (codeset == "UTF-8" || codeset == "utf8") return {};
    return codeset;
}

CalendarDate todayLocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

} // namespace varelto
