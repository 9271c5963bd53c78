#pragma once
// Limit prices for a target: how high the ration charge or the purchase price may go, and how
// low the selling price, with the other sixteen inputs held, before the net return per head
// (GretMV) falls short of what the target asks.
//
// A target is a condition GretMV >= R, R taken from the budget of the case being tried:
//
//   per-head    R = T
//   per-day     R = T * noDays                                (noDays > 0)
//   pen         R = T / N                                     (N head, 1..100,000)
//   roe         R = T / 100 * (E / 100) * capital             (E percent equity, 0 < E <= 100)
//   annual-roe  R = T / 100 * (noDays / 365) * (E / 100) * capital       (noDays > 0)
//
// with capital = purchCost + TVC. The limit of rationCharge and PurchPrice is the LARGEST
// position of the spinner range at which the condition holds, that of SellPrice the SMALLEST.
//
//   default case, per-head T = 0:  PurchPrice 8421 (ok), SellPrice 7355 (ok)
//
// Paying more for the cattle also raises the interest charge, so the limit purchase price for
// T = 0 ($84.21 per CWT above) lies below the break-even purchasing price BEpurch ($84.32).
//
// A position whose budget fails at any step (a division by a zero weight) never meets a
// target: a failed recalculation is reported as an error, not as a case to compare.
//
// The answers equal a scan of every position, but take some tens of recalculations: the
// condition is searched by bisection where the return moves one way with the position, and
// positions where rounding could blur that are checked one by one. Where that cannot be relied
// on (a budget that fails, a target within rounding of a return that does not move) every
// position is tried: up to 130,000 recalculations for the three limits.

#include "analysis/pen.h"
#include "model/budget.h"
#include "model/inputs.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace varelto {

enum class TargetMode { perHead, perDay, pen, roe, annualRoe };

struct Target {
    TargetMode mode = TargetMode::perHead;
    double amount = 0.0;   // T: dollars (per head, per head per day, for the pen), or percent
    std::int32_t head = 1; // N, for pen: 1..kMaxHead
    double equityPercent = 100.0; // E, for roe and annual-roe
};

// Why a target cannot be solved; none when it can.
enum class TargetRefusal {
    none,
    amountNotFinite,
    headOutOfRange,
    equityOutOfRange,
    daysNotPositive
};

// The two kinds that take the equity share E.
constexpr bool usesEquity(TargetMode mode) {
    return mode == TargetMode::roe || mode == TargetMode::annualRoe;
}

// "per-head", "per-day", "pen", "roe", "annual-roe".
std::string_view targetModeName(TargetMode mode);
std::optional<TargetMode> findTargetMode(std::string_view name);
// One line for a person: "the head count must be a whole number from 1 to 100,000", ...
std::string_view refusalMessage(TargetRefusal refusal);

// The checks that do not depend on the case: T finite, N for pen, E for the two returns.
TargetRefusal checkTarget(const Target& target);

// R for the budget of one case (whose steps up to GretMV were computed).
double requiredNetReturn(const Target& target, const BudgetValues& results);

enum class LimitStatus {
    ok,     // the position lies inside the range
    always, // the end of the range qualifies: the input can go as far as the spinner goes
    never   // no position qualifies
};

struct Limit {
    InputId input = InputId::rationCharge;
    LimitStatus status = LimitStatus::never;
    std::int32_t position = 0;            // meaningful unless never
    RangeSet ranges = RangeSet::standard; // the range searched
};

// The three inputs solved for, in this order.
inline constexpr std::array<InputId, 3> kLimitInputs = {
    InputId::rationCharge, InputId::purchasePrice, InputId::sellingPrice};

struct Limits {
    TargetRefusal refusal = TargetRefusal::none; // when not none, limits hold nothing
    std::array<Limit, 3> limits{};               // in the order of kLimitInputs
};

// The three limits for a case within the ranges given; a refused target (checkTarget, or
// noDays not above 0 for per-day and annual-roe) gives the refusal instead.
Limits limitPositions(const BudgetInputs& inputs, const Target& target,
                      RangeSet ranges = RangeSet::standard);

// One limit, for an input of kLimitInputs and a target that checkTarget accepts. (Any other
// input is tried position by position, largest first.)
Limit limitPosition(const BudgetInputs& inputs, InputId input, const Target& target,
                    RangeSet ranges = RangeSet::standard);

} // namespace varelto
