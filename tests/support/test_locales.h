#pragma once
// Locale settings the tests share. Texts are moved in from whole strings: assigning a
// literal to a string trips GCC 12's false -Wrestrict at -O3.

#include "model/format.h"

#include <string>

namespace varelto {

// French settings: "1 234,50 €" (U+202F between groups), "-1 234,50 €" for negatives.
inline LocaleFormat frenchFormat() {
    LocaleFormat fr;
    fr.currencySymbol = std::string("\u20ac");
    fr.positiveCurrencyFormat = 3;
    fr.negativeCurrencyFormat = 8;
    fr.thousandSeparator = std::string("\u202f");
    fr.decimalSeparator = std::string(",");
    return fr;
}

// German settings: "1.234,50 €", "-1.234,50 €" for negatives, "Mai" for May.
inline LocaleFormat germanFormat() {
    LocaleFormat de;
    de.currencySymbol = std::string("\u20ac");
    de.positiveCurrencyFormat = 3;
    de.negativeCurrencyFormat = 8;
    de.thousandSeparator = std::string(".");
    de.decimalSeparator = std::string(",");
    de.monthAbbreviations[4] = std::string("Mai");
    return de;
}

} // namespace varelto
