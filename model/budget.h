#pragma once
// The budget: seventeen positions and the locale in, fifteen results with their display texts
// out. Each step is evaluated in a fixed order of double operations; the two marked sums
// (gross returns, break-even selling price) are held with a 64-bit significand (WideSum) and
// rounded once.
// A failing step (division by a zero weight) stops the calculation: earlier steps keep their
// values and texts, the failure names the step and its kind.

#include "model/format.h"
#include "model/inputs.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace varelto {

// Calculation order. The ids users see ("noDays", "GretMV", ...) are the table's strings
// (OutputDef::id).
enum class OutputId : int {
    daysOnFeed,
    rationCost,
    rationCostPerDay,
    yardage,
    interest,
    totalCosts,
    feedCostOfGain,
    totalCostOfGain,
    saleValue,
    purchaseCost,
    deathLoss,
    grossReturns,
    netReturn,
    breakEvenSelling,
    breakEvenPurchase
};
inline constexpr int kOutputCount = 15;

struct OutputDef {
    std::string_view id;      // "FRC"
    std::string_view caption; // "Feedlot ration charge"
    bool isDays;              // shown with formatDays, else formatMoney
};
const std::array<OutputDef, kOutputCount>& outputTable();

enum class FailureKind { divisionByZero, invalidOperation };

struct BudgetFailure {
    int step = 0; // 1..15
    FailureKind kind = FailureKind::divisionByZero;
};

// "Floating point division by zero" / "Invalid floating point operation" (no full stop).
std::string_view failureMessage(FailureKind kind);

// The fifteen results as numbers: what a writer needs that formats them itself.
struct BudgetValues {
    std::array<double, kOutputCount> values{};
    std::array<bool, kOutputCount> computed{};
    std::optional<BudgetFailure> failure;

    // Steps whose label a recalculation sets: all fifteen, or those before the failing one.
    int stepsReached() const { return failure ? failure->step - 1 : kOutputCount; }
    double value(OutputId id) const { return values[static_cast<int>(id)]; }
    bool isComputed(OutputId id) const { return computed[static_cast<int>(id)]; }
};

struct BudgetResults : BudgetValues {
    std::array<std::string, kOutputCount> texts{}; // empty where not computed
    const std::string& text(OutputId id) const { return texts[static_cast<int>(id)]; }
};

BudgetValues budgetValues(const BudgetInputs& inputs);

// A result's display text (formatDays or formatMoney by its row of the table), appended.
void appendResultText(std::string& text, OutputId id, double value, const LocaleFormat& fmt,
                      Padding padding);

// The values with their texts, padded to their least width for the form's labels and
// columns, or not at all for sentences and files.
BudgetResults computeBudget(const BudgetInputs& inputs, const LocaleFormat& fmt,
                            Padding padding = Padding::padded);

} // namespace varelto
