#pragma once
// Locale settings the tests share.

#include "model/format.h"

namespace varelto {

// French settings: "1 234,50 €" (U+202F between groups), "-1 234,50 €" for negatives.
inline LocaleFormat frenchFormat() {
    LocaleFormat fr;
    fr.currencySymbol = "\u20ac";
    fr.positiveCurrencyFormat = 3;
    fr.negativeCurrencyFormat = 8;
    fr.thousandSeparator = "\u202f";
    fr.decimalSeparator = ",";
    return fr;
}

// German settings: "1.234,50 €", "-1.234,50 €" for negatives, "Mai" for May.
inline LocaleFormat germanFormat() {
    LocaleFormat de;
    de.currencySymbol = "\u20ac";
    de.positiveCurrencyFormat = 3;
    de.negativeCurrencyFormat = 8;
    de.thousandSeparator = ".";
    de.decimalSeparator = ",";
    de.monthAbbreviations[4] = "Mai";
    return de;
}

} // namespace varelto
