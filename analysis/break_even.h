#pragma once
// The net return per head across the range of one input, the others held: samples for a
// chart, the positions where the return changes sign, and the case's own point, with the note
// that says it.
//
//   breakEvenScan(defaultCase, InputId::sellingPrice).breakEvens  -> {7355}
//   breakEvenNote(scan, usEnglish())
//     -> "This case: Selling price at 78.00, net return $16.23. Breaks even at 73.55."

#include "model/budget.h"
#include "model/inputs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varelto {

struct NetReturnPoint {
    std::int32_t position = 0;
    double netReturn = 0.0;
};

struct BreakEvenScan {
    InputId input = InputId::rationCharge;
    RangeSet ranges = RangeSet::standard; // the range scanned
    // Evenly spaced positions from the lowest to the highest, the case's own among them,
    // ascending; positions whose budget fails are left out.
    std::vector<NetReturnPoint> samples;
    // Between two samples of different sign, the position nearest the change that still
    // breaks even (net return >= 0), found by bisection; ascending.
    std::vector<std::int32_t> breakEvens;
    std::int32_t current = 0;            // the case's position
    std::optional<double> currentReturn; // none when its budget fails there
};

inline constexpr int kBreakEvenSamples = 61;

// The scan holds numbers only, the same in every locale (the note below takes the locale); it
// covers the input's range in the ranges given.
BreakEvenScan breakEvenScan(const BudgetInputs& inputs, InputId input,
                            RangeSet ranges = RangeSet::standard, int samples = kBreakEvenSamples);

// "This case: <input> at <shown>, net return <money>." then " Breaks even at <a>, <b>." or
// " The net return keeps one sign across the whole range."
std::string breakEvenNote(const BreakEvenScan& scan, const LocaleFormat& fmt);

} // namespace varelto
