#pragma once
// How the form's inputs and results are grouped, with the headings every face shows above
// them. Each group is a run of inputs (or results) in table order:
//
//   kInputGroups[1]  -> "Purchasing, Selling and Interest": Interest, PurchPrice, SellPrice
//   kResultGroups[0] -> no heading: noDays

#include "model/budget.h"
#include "model/inputs.h"

#include <array>

namespace varelto {

struct FormGroup {
    const char* heading; // "" for none
    int first;           // the first input's (or result's) index
    int count;
};

inline constexpr std::array<FormGroup, 3> kInputGroups{{
    {.heading = "Feedlot Performance and Costs",
     .first = static_cast<int>(InputId::rationCharge),
     .count = 9},
    {.heading = "Purchasing, Selling and Interest",
     .first = static_cast<int>(InputId::interestRate),
     .count = 3},
    {.heading = "Associated Costs", .first = static_cast<int>(InputId::pregCheck), .count = 5},
}};

inline constexpr std::array<FormGroup, 5> kResultGroups{{
    {.heading = "", .first = static_cast<int>(OutputId::daysOnFeed), .count = 1},
    {.heading = "Variable Costs  ($ per head)",
     .first = static_cast<int>(OutputId::rationCost),
     .count = 5},
    {.heading = "Cost  of Gain  ($ per CWT)",
     .first = static_cast<int>(OutputId::feedCostOfGain),
     .count = 2},
    {.heading = "Returns  ($ per head)",
     .first = static_cast<int>(OutputId::saleValue),
     .count = 5},
    {.heading = "Break-Even Prices  ($ per CWT)",
     .first = static_cast<int>(OutputId::breakEvenSelling),
     .count = 2},
}};

// Each group follows the one before it, and together they hold every row once.
template <std::size_t N>
constexpr bool coversInOrder(const std::array<FormGroup, N>& groups, int rows) {
    int next = 0;
    for (const FormGroup& g : groups) {
        if (g.first != next || g.count <= 0) return false;
        next += g.count;
    }
    return next == rows;
}
static_assert(coversInOrder(kInputGroups, kInputCount));
static_assert(coversInOrder(kResultGroups, kOutputCount));

} // namespace varelto
