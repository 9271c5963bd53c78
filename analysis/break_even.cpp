/*
 * Samples the net return by recomputing the whole budget with one input moved, then bisects
 * between neighbouring samples whose signs differ. Both passes go through one lambda that rewrites
 * a single slot of a private copy of the inputs, so the caller's case stays as it was. The note is
 * worded from the finished scan alone and computes no budget.
 */
#include "analysis/break_even.h"

#include "model/format.h"

#include <algorithm>

namespace varelto {

BreakEvenScan breakEvenScan(const BudgetInputs& inputs, InputId input, RangeSet ranges,
                            int samples) {
    const auto index = static_cast<std::size_t>(input);
    const InputDef& def = inputDef(input, ranges);
    BudgetInputs probe = inputs;
    const auto netReturn = [&](std::int32_t position) -> std::optional<double> {
        probe.positions[index] = position;
        const BudgetValues r = budgetValues(probe);
        if (!r.isComputed(OutputId::netReturn)) return std::nullopt;
        return r.value(OutputId::netReturn);
    };

    BreakEvenScan scan;
    scan.input = input;
    scan.ranges = ranges;
    scan.current = inputs.positions[index];
    std::vector<std::int32_t> positions;
    const std::int64_t span = std::int64_t{def.maxPos} - def.minPos;
    // Multiplying in 64 bits before dividing keeps the spacing from drifting: with 61 samples, k =
    // 60 gives span * 60 / 60, exactly maxPos. One sample divides by 1 and lands on minPos.
    for (int k = 0; k < samples; ++k)
        positions.push_back(
            static_cast<std::int32_t>(def.minPos + span * k / std::max(1, samples - 1)));
    positions.push_back(scan.current);
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (std::int32_t p : positions)
        if (const auto v = netReturn(p)) scan.samples.push_back({p, *v});

    const std::vector<NetReturnPoint>& values = scan.samples;
    for (std::size_t k = 1; k < values.size(); ++k) {
        const bool before = values[k - 1].netReturn >= 0.0;
        if (before == (values[k].netReturn >= 0.0)) continue;
        std::int32_t lo = values[k - 1].position;
        std::int32_t hi = values[k].position;
        // lo keeps the left sample's sign and hi the right one's. From a loss at 7300 and a gain
        // at 7400, with the change at 7355, mid 7350 becomes lo, 7375 becomes hi, and the ends
        // close on 7354 and 7355.
        while (hi - lo > 1) {
            const std::int32_t mid = lo + (hi - lo) / 2;
            const auto v = netReturn(mid);
            if (!v) break;
            (*v >= 0.0) == before ? lo = mid : hi = mid;
        }
        // The end taken is the one with a return of at least zero, also when a failed budget
        // stopped the halving early.
        scan.breakEvens.push_back(before ? lo : hi);
    }
    scan.currentReturn = netReturn(scan.current);
    return scan;
}

std::string breakEvenNote(const BreakEvenScan& scan, const LocaleFormat& fmt) {
    const InputDef& def = inputDef(scan.input);
    std::string note = "This case: " + shortCaption(def) + " at " +
                       displayText(def, scan.current, fmt) + ", net return " +
                       (scan.currentReturn ? formatMoney(*scan.currentReturn, fmt, Padding::none)
                                           : std::string("\u2014")) +
                       ".";
    if (scan.breakEvens.empty())
        return note + " The net return keeps one sign across the whole range.";
    note += " Breaks even at ";
    for (std::size_t k = 0; k < scan.breakEvens.size(); ++k) {
        if (k > 0) note += ", ";
        note += displayText(def, scan.breakEvens[k], fmt);
    }
    return note + ".";
}

} // namespace varelto
