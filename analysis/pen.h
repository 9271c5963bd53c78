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
double capitalPerHead(const BudgetResults& results);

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

PenTotals penTotals(const BudgetResults& perHead, std::int32_t head, const LocaleFormat& fmt);
// The same from the case's inputs.
PenTotals penTotals(const BudgetInputs& inputs, std::int32_t head, const LocaleFormat& fmt);

} // namespace varelto
