#pragma once
// Pen totals: the budget of one head times the head count N, each total from the unrounded
// value per head, and its text in the money format.
//
//   default case, 100 head: net return 1622.767... -> "$1,622.77"

#include "model/budget.h"
#include "model/format.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varelto {

inline constexpr std::int32_t kMaxHead = 100'000; // the largest pen
// The head counts a pen may have as messages write them: "1 to 100,000".
std::string headRangeText();

// The capital tied up in one head: purchCost + TVC, in this order.
double capitalPerHead(const BudgetValues& results);

enum class PenTotal { variableCosts, purchaseCost, grossReturns, netReturn, capital };
inline constexpr int kPenTotalCount = 5;

// Each total's id (the result id of the same figure per head; "capital") and its caption as
// the report's pen lines write it, in PenTotal's order.
struct PenTotalName {
    PenTotal total;
    std::string_view id;
    std::string_view caption;
};
inline constexpr std::array<PenTotalName, kPenTotalCount> kPenTotalNames{{
    {PenTotal::variableCosts, "TVC", "Total variable costs"},
    {PenTotal::purchaseCost, "purchCost", "Purchase cost"},
    {PenTotal::grossReturns, "Gret", "Total returns"},
    {PenTotal::netReturn, "GretMV", "Net return"},
    {PenTotal::capital, "capital", "Capital tied up (purchase cost plus variable costs)"},
}};

struct PenAmount {
    double value = 0.0;
    std::string text; // formatMoney of value, without padding
};

struct PenTotals {
    bool headInRange = false; // N from 1 to 100,000; nothing else is set otherwise
    // Per head: TVC, purchCost, Gret, GretMV, purchCost + TVC; each times N. A total is
    // missing when the budget did not reach what it needs (no case within the spinner ranges).
    std::array<std::optional<PenAmount>, kPenTotalCount> totals{};

    const std::optional<PenAmount>& operator[](PenTotal which) const {
        return totals[static_cast<std::size_t>(which)];
    }
};

PenTotals penTotals(const BudgetValues& perHead, std::int32_t head, const LocaleFormat& fmt);
// The same from the case's inputs.
PenTotals penTotals(const BudgetInputs& inputs, std::int32_t head, const LocaleFormat& fmt);

// The return on the money put in, as fractions: r = net return per head / capital per head
// (purchase cost plus variable costs), or / (equity percent / 100 * capital) on equity; for the
// days on feed r, a year simple r * 365 / days, a year compounded (1 + r)^(365 / days) - 1,
// the days unrounded. A figure is missing where it has no meaning: the capital or equity not
// above 0, the days not above 0 (the yearly ones), 1 + r not above 0 (compounded), or where it
// would overflow.
//
//   default case: r = 16.2277 / 819.5723 = 1.98 % over 142.33 days: a year 5.08 % simple,
//   5.16 % compounded
struct MoneyReturn {
    std::optional<double> forDays;
    std::optional<double> simpleYear;
    std::optional<double> compoundYear;
};
MoneyReturn moneyReturn(double netPerHead, double moneyPerHead, double days);
// On the capital; with an equity share (percent, above 0 and at most 100), on the equity.
MoneyReturn returnOnCapital(const BudgetValues& perHead,
                            std::optional<double> equityPercent = std::nullopt);

// The captions the report's lines begin with, and the three figures' texts: percent with two
// decimals in the locale's separator, "1.98 %", or "not defined".
inline constexpr std::string_view kReturnOnCapitalCaption = "Return on capital";
inline constexpr std::string_view kReturnOnEquityCaption = "Return on equity";
std::array<std::string, 3> moneyReturnTexts(const MoneyReturn& figures, const LocaleFormat& fmt);

} // namespace varelto
