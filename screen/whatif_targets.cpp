// The Targets tab: the fields read into a target, the limits, the pen's totals and the returns
// on the money as texts.

#include "screen/whatif_targets.h"

#include "analysis/pen.h"
#include "analysis/target_text.h"
#include "model/messages.h"

#include <cmath>

namespace varelto {

// Reads the Targets tab's texts into a Target and builds the whole view from it and the budget. A
// problem in the texts, or a refusal from the limits, blanks only the limits and the words about
// the target; the interest note, pen totals and returns are still filled in as far as they can be.
// The head count is optional throughout and is accepted only from 1 to kMaxHead, checked before it
// is narrowed to 32 bits. The Risk tab reads its pen size through the same function.
std::optional<std::int32_t> readHeadCount(std::string_view text, const LocaleFormat& fmt) {
    const std::optional<std::int64_t> value = readWholeNumber(text, fmt);
    if (!value || *value < 1 || *value > kMaxHead) return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

TargetRequest readTargetRequest(const TargetTexts& texts, const LocaleFormat& fmt) {
    TargetRequest request;
    Target& target = request.target;
    // A mode that is not recognised falls back to per head without a problem line.
    target.mode = findTargetMode(texts.mode).value_or(TargetMode::perHead);
    const std::string head = trimmedText(texts.head);
    request.head = readHeadCount(head, fmt);
    if (!request.head)
        request.problems.push_back(
            "'" + head + "': " + asSentence(refusalMessage(TargetRefusal::headOutOfRange)) + ".");
    // The 0 only fills the field: a head count that did not read has already left a problem, and
    // targetsView then asks for no limits.
    target.head = request.head.value_or(0);
    const auto read = [&](std::string_view typed, AmountKind kind, const char* what,
                          double fallback) {
        const std::string text = trimmedText(typed);
        if (text.empty()) return fallback;
        if (const auto amount = readAmount(text, fmt, kind)) return *amount;
        request.problems.push_back("'" + text + "' is not a number: type the " + what +
                                   " as in 12" + fmt.decimalSeparator + "5");
        // Not a number, so that the bad text cannot pass for a real amount. The problem just added
        // keeps it from the limits, and the range test on the equity share in targetsView turns it
        // away.
        return std::nan("");
    };
    target.amount = read(texts.amount, AmountKind::money, "target", 0.0);
    // Read only in the modes that use it, so a bad text left in an unused box raises no problem.
    if (usesEquity(target.mode))
        target.equityPercent = read(texts.equity, AmountKind::number, "equity share", 100.0);
    return request;
}

TargetsView targetsView(const BudgetInputs& inputs, const TargetTexts& texts,
                        const LocaleFormat& fmt, RangeSet ranges) {
    TargetRequest request = readTargetRequest(texts, fmt);
    TargetsView view;
    view.equityUsed = usesEquity(request.target.mode);
    Limits limits;
    if (request.problems.empty()) {
        limits = limitPositions(inputs, request.target, ranges);
        if (limits.refusal != TargetRefusal::none)
            request.problems.push_back(asSentence(refusalMessage(limits.refusal)));
    }
    // The list is moved out here, after the last problem is added; from now on read view.problems,
    // not the request's.
    view.problems = std::move(request.problems);
    const bool answered = view.problems.empty();
    if (answered) {
        const std::string amount = trimmedText(texts.amount);
        const std::string equity = trimmedText(texts.equity);
        // The words quote the amounts as typed. The "0" and "100" for empty boxes must match the
        // fallbacks in readTargetRequest, or the words would describe another target than the one
        // solved.
        view.words = targetWords(request.target, amount.empty() ? "0" : amount,
                                 equity.empty() ? "100" : equity, fmt);
    }
    // Every row gets its id and names even without an answer, so the table keeps its shape with
    // blank cells.
    for (std::size_t k = 0; k < kLimitInputs.size(); ++k) {
        const InputDef& def = inputDef(kLimitInputs[k]);
        LimitRow& row = view.limits[k];
        row.id = def.id;
        row.name = shortCaption(def);
        row.caption = def.caption;
        if (answered) {
            row.cell = limitText(limits.limits[k], LimitWording::cell, fmt);
            row.sentence = limitText(limits.limits[k], LimitWording::sentence, fmt);
        }
    }
    view.interest = interestNote(inputs, fmt);
    if (request.head) view.head = formatDays(*request.head, fmt, Padding::none);
    view.penHeading = view.head.empty() ? std::string(kWholePenHeading)
                                        : std::string(kWholePenHeading) + ", " + view.head + " head";
    const BudgetValues perHead = budgetValues(inputs);
    const PenTotals pen = penTotals(perHead, request.head.value_or(0), fmt);
    for (std::size_t k = 0; k < kPenTotalNames.size(); ++k) {
        const PenTotalName& name = kPenTotalNames[k];
        // A total that is absent shows as an empty text, and its row stays.
        view.pen[k] = {std::string(name.id), std::string(name.caption),
                       pen[name.total] ? pen[name.total]->text : std::string()};
    }
    view.returns.push_back({"capital", std::string(kReturnOnCapitalCaption),
                            moneyReturnTexts(returnOnCapital(perHead), fmt)});
    const double equity = request.target.equityPercent;
    // A share of 0 or less, above kPercent or not a number fails this test, and the equity row is
    // left out.
    if (view.equityUsed && equity > 0.0 && equity <= kPercent)
        view.returns.push_back({"equity", std::string(kReturnOnEquityCaption),
                                moneyReturnTexts(returnOnCapital(perHead, equity), fmt)});
    return view;
}

} // namespace varelto
