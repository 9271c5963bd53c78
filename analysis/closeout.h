#pragma once
// The closeout: a case as the pen really went (the actual, the same seventeen inputs) beside
// the case it was budgeted as, and what explains the difference in the net return per head.
// The inputs fall into nine drivers; each driver's amount is its Shapley value: the change in
// GretMV when its inputs go from budget to actual, averaged over every order in which the nine
// drivers can be changed one after another. That takes the 2^9 = 512 budgets with each driver
// at budget or at actual; the nine amounts add up to actual GretMV minus budget GretMV, and no
// driver gains or loses by where it stands in the list.
//
//   budget default case, actual SellPrice 72.85:
//     closeoutTexts(...).drivers[2].words
//       -> "Selling price: $2.15 a CWT lower than budgeted cost $24.08 a head"

#include "model/budget.h"
#include "model/format.h"
#include "model/inputs.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelto {

enum class Driver {
    purchasePrice,
    weightsAndShrink,
    sellingPrice,
    gainAndConversion,
    rationCharge,
    yardage,
    deathLoss,
    interestRate,
    perHeadCharges
};
inline constexpr int kDriverCount = 9;
inline constexpr int kCloseoutBudgets = 1 << kDriverCount; // 512

struct DriverDef {
    Driver driver;
    std::string_view caption;      // "Weights and shrink"
    std::array<InputId, 6> inputs; // the first `count` are the group
    int count;
    bool summed; // the group's changes read as one amount ("$3.00 a head")
};
// clang-format off
inline constexpr std::array<DriverDef, kDriverCount> kDrivers = {{
    {Driver::purchasePrice, "Purchase price", {InputId::purchasePrice}, 1, false},
    {Driver::weightsAndShrink, "Weights and shrink",
     {InputId::beginWeight, InputId::endWeight, InputId::shrink}, 3, false},
    {Driver::sellingPrice, "Selling price", {InputId::sellingPrice}, 1, false},
    {Driver::gainAndConversion, "Daily gain and feed conversion",
     {InputId::dailyGain, InputId::feedConversion}, 2, false},
    {Driver::rationCharge, "Ration charge", {InputId::rationCharge}, 1, false},
    {Driver::yardage, "Yardage", {InputId::dailyYardage}, 1, false},
    {Driver::deathLoss, "Death loss", {InputId::deathLoss}, 1, false},
    {Driver::interestRate, "Interest rate", {InputId::interestRate}, 1, false},
    {Driver::perHeadCharges, "Per-head charges",
     {InputId::processingCharge, InputId::pregCheck, InputId::veterinary, InputId::haulToFeedlot,
      InputId::haulToSlaughter, InputId::miscellaneous}, 6, true},
}};
// clang-format on
inline constexpr std::string_view kCloseoutTotalCaption =
    "Net return per head, actual minus budget";
inline constexpr std::string_view kNotComputedText = "not computed";

// The driver an input belongs to.
Driver driverOf(InputId input);

// Each input in exactly one driver, and drivers in their enum's order.
consteval bool driversCoverEachInputOnce() {
    std::array<int, kInputCount> seen{};
    for (std::size_t d = 0; d < kDrivers.size(); ++d) {
        if (static_cast<std::size_t>(kDrivers[d].driver) != d) return false;
        for (int i = 0; i < kDrivers[d].count; ++i)
            ++seen[static_cast<std::size_t>(kDrivers[d].inputs[static_cast<std::size_t>(i)])];
    }
    for (int count : seen)
        if (count != 1) return false;
    return true;
}
static_assert(driversCoverEachInputOnce());

enum class CloseoutSide { budget, actual };

// Why no split can be made: a side whose net return per head is not computed.
struct CloseoutRefusal {
    CloseoutSide side = CloseoutSide::budget;
    BudgetFailure failure;
};
// "The budget cannot be computed: Floating point division by zero (Calculated number of days
// on feed)."
std::string refusalText(const CloseoutRefusal& refusal);

// The numbers, per head.
struct Closeout {
    BudgetValues budget;
    BudgetValues actual;
    std::optional<CloseoutRefusal> refusal; // when set, the drivers and difference are 0
    std::array<double, kDriverCount> drivers{};
    double difference = 0.0; // actual GretMV - budget GretMV
};

Closeout closeout(const BudgetInputs& budget, const BudgetInputs& actual);

// One row of the side-by-side table: the texts as the report writes them, the difference
// signed ("+20", "-2.15"; money "($24.08)"). A result missing on either side is
// kNotComputedText in that column and in the difference.
struct CloseoutRow {
    std::string id;      // "SellPrice", "GretMV"
    std::string caption; // "Selling price ($ per CWT)", "Net return"
    std::string budget;
    std::string actual;
    std::string difference;
    bool changed = false; // budget and actual differ
};

struct DriverLine {
    std::string caption;
    double value = 0.0;   // per head, or for the pen
    std::string amount;   // formatMoney of value, without padding
    std::string words;    // "Selling price: $2.15 a CWT lower than budgeted cost $24.08 a head"
    bool changed = false; // some input of the driver differs
};

struct CloseoutTexts {
    std::optional<std::string> refusal;
    std::vector<CloseoutRow> inputs;  // the seventeen, in input order
    std::vector<CloseoutRow> results; // the fifteen, in calculation order
    std::vector<DriverLine> drivers;  // the nine in kDrivers' order, empty with a refusal
    DriverLine total;                 // kCloseoutTotalCaption
};

// The amounts per head, or with `head` (1 to kMaxHead) for a pen of that many head: the money
// results that are per head, the drivers and the total, each the unrounded value times head.
CloseoutTexts closeoutTexts(const Closeout& numbers, const BudgetInputs& budget,
                            const BudgetInputs& actual, const LocaleFormat& fmt,
                            std::optional<std::int32_t> head = std::nullopt);
// Whether a result is an amount per head (what a pen multiplies).
bool isPerHeadAmount(OutputId id);

} // namespace varelto
