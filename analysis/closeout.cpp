/*
 * Computes the budget and the actual, then splits their gap in net return among the drivers by
 * trying every mix of budget and actual inputs. closeout does the arithmetic on unrounded per-head
 * numbers and stops early with a refusal if either side has no net return. closeoutTexts takes
 * that result together with the same two sets of inputs, scales it for a pen if asked, and words
 * it. The driver number ties the steps together: it is the bit in a mix, the index of the amount
 * and the place in kDrivers.
 */
#include "analysis/closeout.h"

#include "analysis/side_by_side.h"
#include "model/wide_sum.h"

#include <bit>
#include <cstdlib>

namespace varelto {

namespace {

constexpr int kNetReturn = static_cast<int>(OutputId::netReturn);

// The number of subsets of k drivers out of the eight others: C(8, k).
constexpr std::array<double, kDriverCount> kOthersChoose = {1, 8, 28, 56, 70, 56, 28, 8, 1};

// How a change of an input reads: "in 20 lbs lighter", "$2.15 a CWT lower".
struct ChangeWords {
    // Must equal the row's own index, because the table is looked up by input number; the
    // static_assert below holds it to that.
    InputId input;
    std::string_view noun; // empty where the driver's caption names the input
    std::string_view up;
    std::string_view down;
};
// clang-format off
constexpr std::array<ChangeWords, kInputCount> kChangeWords = {{
    {InputId::rationCharge, "", "higher", "lower"},
    {InputId::dailyYardage, "", "higher", "lower"},
    {InputId::beginWeight, "in", "heavier", "lighter"},
    {InputId::endWeight, "out", "heavier", "lighter"},
    {InputId::dailyGain, "daily gain", "more", "less"},
    {InputId::feedConversion, "feed conversion", "more", "less"},
    {InputId::shrink, "shrink", "more", "less"},
    {InputId::deathLoss, "", "more", "less"},
    {InputId::processingCharge, "", "more", "less"},
    {InputId::interestRate, "", "higher", "lower"},
    {InputId::purchasePrice, "", "higher", "lower"},
    {InputId::sellingPrice, "", "higher", "lower"},
    {InputId::pregCheck, "", "more", "less"},
    {InputId::veterinary, "", "more", "less"},
    {InputId::haulToFeedlot, "", "more", "less"},
    {InputId::haulToSlaughter, "", "more", "less"},
    {InputId::miscellaneous, "", "more", "less"},
}};
// clang-format on

consteval bool changeWordsInInputOrder() {
    for (std::size_t i = 0; i < kChangeWords.size(); ++i)
        if (static_cast<std::size_t>(kChangeWords[i].input) != i) return false;
    return true;
}
static_assert(changeWordsInInputOrder());

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not matched again. The searched text must not be empty, as that would match everywhere.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// "$2.15 a CWT lower", "in 20 lbs lighter": `change` positions of `def` in a feeder's words.
std::string changeText(const InputDef& def, const ChangeWords& words, std::int64_t change,
                       const LocaleFormat& fmt) {
    // Only the size is formatted; the direction is told by the up or down word, so a change of
    // -215 reads as 2.15 and "lower".
    const auto size = static_cast<std::int32_t>(std::llabs(change));
    std::string text(words.noun);
    if (!text.empty()) text += ' ';
    text += replaceAll(valueWithUnit(def, size, fmt), "per ", "a ");
    text += ' ';
    text += change > 0 ? words.up : words.down;
    return text;
}

// The sign is put on by hand and the size formatted without it: -215 gives "-" and then "2.15",
// and zero carries no sign.
std::string signedInputText(const InputDef& def, std::int64_t change, const LocaleFormat& fmt) {
    if (change == 0) return displayText(def, 0, fmt);
    // Built by appending: GCC 12 warns falsely at -O3 on a literal plus a string.
    std::string text(1, change > 0 ? '+' : '-');
    text += displayText(def, static_cast<std::int32_t>(std::llabs(change)), fmt);
    return text;
}

// The summary column's caption wins where there is one, then the two fixed captions, then the
// output table's own.
std::string resultCaption(OutputId id) {
    for (const SummaryColumn& column : kSummaryColumns)
        if (column.result == id) return std::string(column.caption);
    if (id == OutputId::feedCostOfGain) return "Feed cost of gain";
    if (id == OutputId::totalCostOfGain) return "Total cost of gain";
    return std::string(outputTable()[static_cast<std::size_t>(id)].caption);
}

// Compares input by input and not by the group's sum, so charges that move in opposite directions
// by the same amount still count as a change.
bool driverChanged(const DriverDef& def, const BudgetInputs& budget, const BudgetInputs& actual) {
    for (int i = 0; i < def.count; ++i) {
        const InputId input = def.inputs[static_cast<std::size_t>(i)];
        if (actual[input] != budget[input]) return true;
    }
    return false;
}

// The driver's line in a feeder's words: what changed, then what it did to the return.
std::string driverWords(const DriverDef& def, double value, const BudgetInputs& budget,
                        const BudgetInputs& actual, const LocaleFormat& fmt,
                        std::optional<std::int32_t> head) {
    std::vector<std::string> changes;
    std::int64_t summed = 0;
    for (int i = 0; i < def.count; ++i) {
        const InputId input = def.inputs[static_cast<std::size_t>(i)];
        const std::int64_t change = std::int64_t{actual[input]} - budget[input];
        if (def.summed)
            summed += change;
        else if (change != 0)
            changes.push_back(changeText(
                inputDef(input), kChangeWords[static_cast<std::size_t>(input)], change, fmt));
    }
    // Changes of +300 and -100 positions read as one change of 200, worded with the first input's
    // definition and words. The inputs of a summed group must therefore share one unit and one
    // scale.
    if (def.summed && summed != 0) {
        const InputId first = def.inputs[0];
        changes.push_back(changeText(inputDef(first), kChangeWords[static_cast<std::size_t>(first)],
                                     summed, fmt));
    }
    std::string text(def.caption);
    text += ": ";
    if (!driverChanged(def, budget, actual)) return text + "as budgeted";
    if (changes.empty()) changes.emplace_back("changed"); // per-head charges that cancel out
    for (std::size_t i = 0; i < changes.size(); ++i)
        text += (i > 0 ? ", " : "") + changes[i];
    text += " than budgeted ";
    const std::string size = formatMoney(value < 0 ? -value : value, fmt, Padding::none);
    // Compared as shown text and not as a number, so an amount that rounds to zero, such as
    // -0.004, does not read as having cost $0.00.
    if (size == formatMoney(0.0, fmt, Padding::none)) return text + "made no difference";
    text += value < 0 ? "cost " : "gained ";
    text += size;
    text += head ? " for the pen" : " a head";
    return text;
}

// The words stay empty and changed stays false until the caller fills them in.
DriverLine line(std::string caption, double value, const LocaleFormat& fmt) {
    return {std::move(caption), value, formatMoney(value, fmt, Padding::none), {}, false};
}

} // namespace

Driver driverOf(InputId input) {
    for (const DriverDef& def : kDrivers)
        for (int i = 0; i < def.count; ++i)
            if (def.inputs[static_cast<std::size_t>(i)] == input) return def.driver;
    return Driver::perHeadCharges; // every input is in a driver (checked at compile time)
}

// Results not listed here, such as the feed cost of gain, are shown unscaled for a pen. A new
// output falls into that group unless it is added to the cases.
bool isPerHeadAmount(OutputId id) {
    switch (id) {
    case OutputId::rationCost:
    case OutputId::yardage:
    case OutputId::interest:
    case OutputId::totalCosts:
    case OutputId::saleValue:
    case OutputId::purchaseCost:
    case OutputId::deathLoss:
    case OutputId::grossReturns:
    case OutputId::netReturn:
        return true;
    default:
        return false;
    }
}

// The failure's step counts from 1 while outputs count from 0, so step 1 names the first output.
std::string refusalText(const CloseoutRefusal& refusal) {
    return std::string(refusal.side == CloseoutSide::budget ? "The budget" : "The actual") +
           " cannot be computed: " + std::string(failureMessage(refusal.failure.kind)) + " (" +
           resultCaption(static_cast<OutputId>(refusal.failure.step - 1)) + ").";
}

Closeout closeout(const BudgetInputs& budget, const BudgetInputs& actual) {
    Closeout out;
    out.budget = budgetValues(budget);
    out.actual = budgetValues(actual);
    // The budget is looked at first, so it is the side named when both fail. Returning here leaves
    // the drivers and the difference at zero.
    for (const auto& [side, values] : {std::pair{CloseoutSide::budget, &out.budget},
                                       std::pair{CloseoutSide::actual, &out.actual}})
        if (!values->isComputed(OutputId::netReturn)) {
            out.refusal = CloseoutRefusal{side, values->failure.value_or(BudgetFailure{})};
            return out;
        }

    // GretMV of every mix: bit d of the mix set takes driver d's inputs at actual. The days on
    // feed divide by ADG alone, which each mix takes from a side that computed, so every mix
    // computes.
    std::array<int, kInputCount> driverBit{};
    // Turns the driver groups round into a lookup from input to bit, so each mix needs one pass
    // over the inputs.
    for (int i = 0; i < kInputCount; ++i)
        driverBit[static_cast<std::size_t>(i)] =
            static_cast<int>(driverOf(static_cast<InputId>(i)));
    std::array<double, kCloseoutBudgets> net{};
    // Mix 5 has bits 0 and 2 set: purchase and selling price at actual, the other seven drivers at
    // budget. The two end mixes, 0 and 511, reuse the results already computed above.
    for (int mix = 0; mix < kCloseoutBudgets; ++mix) {
        BudgetInputs inputs = budget;
        for (std::size_t i = 0; i < kInputCount; ++i)
            if ((mix >> driverBit[i]) & 1) inputs.positions[i] = actual.positions[i];
        net[static_cast<std::size_t>(mix)] =
            mix == 0 ? out.budget.values[kNetReturn]
                     : (mix == kCloseoutBudgets - 1 ? out.actual.values[kNetReturn]
                                                    : budgetValues(inputs).values[kNetReturn]);
    }

    // phi_d = sum over k of 1 / (9 * C(8, k)) * sum over the sets S of k other drivers of
    // (GretMV(S + d) - GretMV(S)); each inner sum is held wide and rounded once.
    for (int d = 0; d < kDriverCount; ++d) {
        // One running sum for each number of other drivers already at actual. Each is started by
        // its first term; sizes 0 to 8 all occur among the mixes without d, so every slot is
        // filled before it is read.
        std::array<std::optional<WideSum>, kDriverCount> bySize;
        for (int mix = 0; mix < kCloseoutBudgets; ++mix) {
            // Each mix without d is paired with the same mix plus d, so one that already has it is
            // skipped. For d = 2, mix 1 is paired with mix 5 and counts under k = 1.
            if ((mix >> d) & 1) continue;
            const auto k = static_cast<std::size_t>(std::popcount(static_cast<unsigned>(mix)));
            const double with = net[static_cast<std::size_t>(mix | (1 << d))];
            const double without = net[static_cast<std::size_t>(mix)];
            if (!bySize[k])
                bySize[k].emplace(with);
            else
                bySize[k]->add(with);
            bySize[k]->add(-without);
        }
        std::optional<WideSum> total;
        for (std::size_t k = 0; k < kDriverCount; ++k) {
            // There is one set of size 0, weighted 1/9, and eight of size 1, weighted 1/72 each.
            // Each size thus carries 1/9 in total and the nine sizes add up to 1, so a driver that
            // adds the same amount in every mix is given just that amount.
            const double term = bySize[k]->rounded() / (kDriverCount * kOthersChoose[k]);
            if (!total)
                total.emplace(term);
            else
                total->add(term);
        }
        out.drivers[static_cast<std::size_t>(d)] = total->rounded();
    }
    // Taken directly from the two sides and not by adding up the drivers, whose rounded sum may
    // differ in the last digits.
    out.difference = out.actual.values[kNetReturn] - out.budget.values[kNetReturn];
    return out;
}

CloseoutTexts closeoutTexts(const Closeout& numbers, const BudgetInputs& budget,
                            const BudgetInputs& actual, const LocaleFormat& fmt,
                            std::optional<std::int32_t> head) {
    CloseoutTexts out;
    const double times = head ? static_cast<double>(*head) : 1.0;
    for (std::size_t i = 0; i < kInputCount; ++i) {
        const InputDef& def = inputTable()[i];
        const std::int64_t change = std::int64_t{actual.positions[i]} - budget.positions[i];
        out.inputs.push_back({std::string(def.id), inputTitle(def),
                              displayText(def, budget.positions[i], fmt),
                              displayText(def, actual.positions[i], fmt),
                              signedInputText(def, change, fmt), change != 0});
    }
    for (int r = 0; r < kOutputCount; ++r) {
        const auto id = static_cast<OutputId>(r);
        // Rates and quantities keep a scale of 1 in the same table in which per-head money is
        // multiplied.
        const double scale = isPerHeadAmount(id) ? times : 1.0;
        CloseoutRow row{std::string(outputTable()[static_cast<std::size_t>(r)].id),
                        resultCaption(id),
                        std::string(kNotComputedText),
                        std::string(kNotComputedText),
                        std::string(kNotComputedText),
                        false};
        const auto text = [&](double value) {
            std::string shown;
            appendResultText(shown, id, value * scale, fmt, Padding::none);
            return shown;
        };
        if (numbers.budget.isComputed(id)) row.budget = text(numbers.budget.value(id));
        if (numbers.actual.isComputed(id)) row.actual = text(numbers.actual.value(id));
        if (numbers.budget.isComputed(id) && numbers.actual.isComputed(id)) {
            // Subtracted before rounding, so it need not match the two texts beside it: 16.234 and
            // 16.226 both show as 16.23, yet their difference of 0.008 shows as 0.01.
            row.difference = text(numbers.actual.value(id) - numbers.budget.value(id));
            row.changed = numbers.actual.value(id) != numbers.budget.value(id);
        } else {
            // A result that only one side has counts as changed; one that both lack does not.
            row.changed = numbers.budget.isComputed(id) != numbers.actual.isComputed(id);
        }
        out.results.push_back(std::move(row));
    }
    out.total = line(std::string(kCloseoutTotalCaption), numbers.difference * times, fmt);
    // The input and result rows are already filled in and stay useful with a refusal. The total's
    // zero is only a placeholder, so its text is replaced.
    if (numbers.refusal) {
        out.refusal = refusalText(*numbers.refusal);
        out.total = line(std::string(kCloseoutTotalCaption), 0.0, fmt);
        out.total.amount = kNotComputedText;
        return out;
    }
    // Tells whether any input differs, not whether the amount is nonzero: changes that offset each
    // other leave the total at zero but still marked as changed.
    out.total.changed = budget != actual;
    for (const DriverDef& def : kDrivers) {
        DriverLine driver =
            line(std::string(def.caption),
                 numbers.drivers[static_cast<std::size_t>(def.driver)] * times, fmt);
        // The value handed over is already multiplied for the pen; head only chooses between "for
        // the pen" and "a head".
        driver.words = driverWords(def, driver.value, budget, actual, fmt, head);
        driver.changed = driverChanged(def, budget, actual);
        out.drivers.push_back(std::move(driver));
    }
    return out;
}

} // namespace varelto
