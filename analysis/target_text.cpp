/*
 * Puts a target, the price limit found for it and a note on interest into English. Amounts go
 * through one unpadded money format, so they sit cleanly inside a sentence. Each function returns
 * finished text and keeps no state.
 */
#include "analysis/target_text.h"

#include "model/budget.h"

namespace varelto {

namespace {

std::string money(double value, const LocaleFormat& fmt) {
    return formatMoney(value, fmt, Padding::none);
}

std::string_view priceUnit(InputId input) {
    return input == InputId::rationCharge ? " per ton" : " per CWT";
}

} // namespace

// The per-head, per-day and pen wordings format target.amount as money. Only the two equity modes
// use amountText and equityText, which go in exactly as passed, without being parsed or checked.
std::string targetWords(const Target& target, std::string_view amountText,
                        std::string_view equityText, const LocaleFormat& fmt) {
    const std::string amount = money(target.amount, fmt);
    const std::string percent(amountText);
    const std::string equity(equityText);
    switch (target.mode) {
    case TargetMode::perHead:
        return "a net return per head of at least " + amount;
    case TargetMode::perDay:
        return "a net return per head of at least " + amount + " a day on feed";
    case TargetMode::pen:
        return "a net return of at least " + amount + " for a pen of " +
               std::to_string(target.head) + " head";
    case TargetMode::roe:
        return "a return of at least " + percent + " percent on an equity share of " + equity +
               " percent";
    case TargetMode::annualRoe:
        return "a return of at least " + percent + " percent a year on an equity share of " +
               equity + " percent";
    }
    return "";
}

std::string limitText(const Limit& limit, LimitWording wording, const LocaleFormat& fmt) {
    const InputDef& def = inputDef(limit.input, limit.ranges);
    // The selling price is a floor, since a higher one helps the return; every other input is
    // treated as a cost with a ceiling. This picks "at least" or "at most" below.
    const bool upward = limit.input != InputId::sellingPrice;
    // Only the cell wording carries a unit: a selling price limit of $74.00 reads "at least $74.00
    // per CWT" there and "at least $74.00" otherwise.
    const std::string unit(wording == LimitWording::cell ? priceUnit(limit.input) : "");
    const std::string price = money(shownValue(def, limit.position), fmt) + unit;
    switch (limit.status) {
    case LimitStatus::ok:
        return (upward ? "at most " : "at least ") + price;
    // The wording takes limit.position to be the end of the range, the least favourable price that
    // was still enough.
    case LimitStatus::always:
        if (wording == LimitWording::cell)
            return "always met, even at " + price + ", the end of its range";
        return std::string("any value meets the target, ") + (upward ? "up to " : "down to ") +
               price;
    case LimitStatus::never:
        if (wording == LimitWording::cell)
            return "never met: no price in its range reaches the target";
        // Names both ends of the range taken from limit.ranges; limit.position plays no part in
        // this text.
        return "no value from " + money(shownValue(def, def.minPos), fmt) + " to " +
               money(shownValue(def, def.maxPos), fmt) + " meets the target";
    }
    return "";
}

std::string interestNote(const BudgetInputs& inputs, const LocaleFormat& fmt) {
    const BudgetValues budget = budgetValues(inputs);
    // The budget can stop before this result, so a dash stands in for the amount and the sentence
    // still reads whole.
    const std::string bePurch = budget.isComputed(OutputId::breakEvenPurchase)
                                    ? money(budget.value(OutputId::breakEvenPurchase), fmt)
                                    : std::string("\u2014");
    return "Paying more for the cattle also raises the interest charge, so the purchase price "
           "limit for a net return of 0 lies below the break-even purchase price (" +
           bePurch + " per CWT for this case).";
}

} // namespace varelto
