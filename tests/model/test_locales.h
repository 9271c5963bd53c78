#pragma once
// Locale settings the model tests share.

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

} // namespace varelto
