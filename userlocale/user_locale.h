#pragma once
// The user's locale settings, read once at start from the environment (LC_ALL, LC_MONETARY,
// LC_NUMERIC, LC_TIME, LANG) and turned into a LocaleFormat. The process's own C locale is
// neither read nor changed.

#include "model/format.h"

#include <string>
#include <string_view>

namespace varelto {

LocaleFormat userLocaleFormat();

// The character set of the user's terminal text (LC_ALL, LC_CTYPE, LANG) when it is not UTF-8:
// "ISO-8859-1" for de_DE.ISO-8859-1. Empty for UTF-8, and for the C locale or a locale that is
// not installed, where the program keeps to UTF-8.
std::string userTextCodeset();

// Today's date in the local time zone.
CalendarDate todayLocalDate();

// ICU's accounting currency pattern for a locale id, "" when ICU cannot be loaded:
//   "en_US" -> "¤#,##0.00;(¤#,##0.00)"     "de_DE" -> "#,##0.00 ¤"
std::string icuAccountingPattern(const std::string& localeId);

// The two currency layout codes of LocaleFormat for an accounting currency pattern:
//   "¤#,##0.00;(¤#,##0.00)" -> {0, 0}     "#,##0.00 ¤" -> {3, 8}
struct CurrencyLayouts {
    int positive = 0;
    int negative = 0;
    bool operator==(const CurrencyLayouts&) const = default;
};
CurrencyLayouts currencyLayoutsFromPattern(std::string_view pattern);

} // namespace varelto
