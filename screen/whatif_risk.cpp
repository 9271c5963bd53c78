// The Risk tab: the fields read into the price-risk inputs, and the answer as texts.

#include "screen/whatif_risk.h"

#include "model/messages.h"
#include "screen/whatif_targets.h"

#include <cmath>

namespace varelto {

// Turns the texts typed in the Risk tab into a RiskRequest, and that request into a RiskView of
// notes, figures and curves. readRiskRequest gathers a line for each thing wrong and sets the
// inputs only when there is none, and riskView goes no further than the row titles without them.
// The two also share the fairPut and fairLrp flags: the first marks a price typed without a
// premium, and the second works out that premium and stores it in its own copy of the inputs
// before it runs the model.
bool riskTextReads(std::string_view text, const LocaleFormat& fmt) {
    const std::string t = trimmedText(text);
    return t.empty() || readDecimal(t, fmt.decimalSeparator).status == ReadStatus::ok;
}

RiskRequest readRiskRequest(const RiskTexts& texts, const LocaleFormat& fmt,
                            std::string_view headText) {
    RiskRequest request;
    std::array<std::optional<double>, kRiskFieldCount> values{};
    // Kept apart from values, so that a text that was typed but does not read still counts as
    // given. A strike of 70 with the premium "abc" is then reported as a bad number and does not
    // quietly take the fair premium.
    std::array<bool, kRiskFieldCount> given{};
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const std::string text = trimmedText(texts[k]);
        given[k] = !text.empty();
        if (text.empty()) continue;
        const DecimalRead read = readDecimal(text, fmt.decimalSeparator);
        // A read can succeed and still yield an infinite value, so that too is refused before it
        // can reach the model.
        if (read.status == ReadStatus::ok && std::isfinite(read.value))
            values[k] = read.value;
        else
            request.problems.push_back("'" + text + "' is not a number: type it as in 12" +
                                       fmt.decimalSeparator + "5");
    }
    const auto value = [&values](RiskField field) {
        return values[static_cast<std::size_t>(field)];
    };
    RiskInputs in;
    in.volatilityPercent = value(RiskField::volatility).value_or(in.volatilityPercent);
    // Futures and basis stay optional, so that an empty box differs from a typed 0; the boxes with
    // a plain default take it through value_or.
    in.futures = value(RiskField::futures);
    in.basis = value(RiskField::basis);
    in.basisSd = value(RiskField::basisSd).value_or(0.0);
    in.commission = value(RiskField::commission).value_or(0.0);
    in.target = value(RiskField::target).value_or(0.0);
    // A premium without its price is refused; a price without its premium takes the fair one.
    const auto floor = [&](RiskField price, RiskField premium, const char* what,
                           std::optional<PriceFloor>& out, bool& fair) {
        // Tests what was typed, not what was read: an unreadable price beside a premium gets its
        // "not a number" line alone, without a second line asking for the price.
        const bool pricedGiven = given[static_cast<std::size_t>(price)];
        if (!pricedGiven && given[static_cast<std::size_t>(premium)])
            request.problems.push_back(
                std::string("Give the ") + what + " a " +
                (price == RiskField::putStrike ? "strike" : "coverage price") +
                " to go with its premium");
        else if (value(price)) {
            fair = !given[static_cast<std::size_t>(premium)];
            // The 0.0 for a fair premium only holds the place until riskView fills it in. With a
            // premium that did not read, the floor stays unset; its problem is already listed.
            if (fair || value(premium))
                out = PriceFloor{*value(price), value(premium).value_or(0.0)};
        }
    };
    floor(RiskField::putStrike, RiskField::putPremium, "put", in.put, request.fairPut);
    floor(RiskField::lrpCoverage, RiskField::lrpPremium, "LRP", in.lrp, request.fairLrp);
    if (const std::optional<std::int32_t> head = readHeadCount(headText, fmt)) in.head = head;
    // The inputs are checked together only once every text has read, since otherwise a default
    // standing in for a bad text could cause a misleading refusal.
    if (request.problems.empty()) {
        const RiskRefusal refusal = checkRiskInputs(in);
        if (refusal != RiskRefusal::none)
            request.problems.push_back(asSentence(riskRefusalMessage(refusal)));
    }
    // Tested again because the check above may have added a problem. Inputs are therefore set
    // exactly when problems is empty.
    if (request.problems.empty()) request.inputs = in;
    return request;
}

RiskRowTitles riskRowTitles(double target, const LocaleFormat& fmt) {
    std::string chanceOfTarget = "Chance of no loss";
    // A return of 0 or more is the same as no loss, so a target of exactly 0, which an empty box
    // also gives, keeps the plainer title.
    if (target != 0.0) {
        chanceOfTarget = "Chance of ";
        chanceOfTarget += formatMoney(target, fmt, Padding::none);
        chanceOfTarget += " or more";
    }
    // The titles pair with each column's cells by index, so the order must stay that of
    // kRiskFigures. A title left out would compile and leave the last one blank.
    return {"Chance of a loss", chanceOfTarget,  "Average",
            "1 in 20 below",    "1 in 4 below",  "Middle (half below)",
            "1 in 4 above",     "1 in 20 above", "Average, worst 1 in 20"};
}

namespace {

// The fewest head whose pen takes one contract (the count is rounded, so it grows with the
// head); 0 when no pen does.
std::int32_t headForOneContract(const BudgetInputs& inputs) {
    constexpr std::int32_t kMost = 1 << 24;
    std::int32_t high = 1;
    // Doubling from 1 finds an upper bound in at most 24 steps and lands exactly on kMost, so the
    // search ends even when the count never reaches 1.
    while (high < kMost && penHedge(inputs, high).count < 1)
        high *= 2;
    // The loop may have stopped at the limit and not at a contract, so the last head is tested
    // once more.
    if (penHedge(inputs, high).count < 1) return 0;
    std::int32_t low = high / 2; // takes none, or 0
    // Halves the gap while low takes no contract and high takes at least one. If 45 head were the
    // fewest, doubling stops at 64 with low at 32, then the tries 48, 40, 44, 46 and 45 leave low
    // at 44 and high at 45.
    while (high - low > 1) {
        const std::int32_t mid = low + (high - low) / 2;
        (penHedge(inputs, mid).count < 1 ? low : high) = mid;
    }
    return high;
}

std::string smallPenText(std::int32_t head, const PenHedge& hedge, std::int32_t least) {
    std::string text = "A pen of " + std::to_string(head) + " head is too small for one " +
                       std::string(hedge.contract.name) + " futures contract";
    if (least > 0) text += " (it takes " + std::to_string(least) + " head or more)";
    text += ": no futures are sold and no put is bought, so Hedge and Put are the same as Cash";
    return text;
}

} // namespace

RiskView riskView(const BudgetInputs& inputs, const RiskRequest& request, const LocaleFormat& fmt) {
    RiskView view;
    view.rowTitles = riskRowTitles(request.inputs ? request.inputs->target : 0.0, fmt);
    // A request with problems still gets its row titles, worded for a target of 0, so the table
    // keeps its first column.
    if (!request.inputs) return view;
    // A copy, because the fair premiums are written into it below while the request stays as read.
    RiskInputs risk = *request.inputs;
    view.target = risk.target;
    // A pen too small for one contract hedges nothing and buys no put.
    const bool noContract = risk.head && penHedge(inputs, *risk.head).count < 1;
    // Each floor's fair premium beside its box; used where the box is empty.
    const auto fair = [&](std::optional<PriceFloor>& floor, bool used, Strategy strategy,
                          std::string& beside) {
        if (!floor) return;
        // Worked out even when a premium was typed, so that the box can show the fair one for
        // comparison.
        const std::optional<double> premium = fairPremium(inputs, risk, floor->price);
        if (!premium) return;
        if (used) floor->premium = *premium;
        // This return comes after the premium is stored but before any text: the model still gets
        // a complete floor, while nothing is said of a put that is not bought.
        if (strategy == Strategy::put && noContract) return;
        beside = "Fair premium " + formatMoney(*premium, fmt, Padding::none);
        beside += strategy == Strategy::lrp ? ": what LRP pays back on average, before subsidy"
                                            : ": what the put pays back on average";
        if (used) view.notes.push_back(fairPremiumText(strategy, *floor, fmt));
    };
    fair(risk.put, request.fairPut, Strategy::put, view.putFair);
    fair(risk.lrp, request.fairLrp, Strategy::lrp, view.lrpFair);
    // Must follow both fair calls, or the model would run with the 0.0 placeholders as premiums.
    const RiskModel model = riskModel(inputs, risk);
    // The pen's line goes in at the front, ahead of the premium notes already added. Reading
    // risk.head here relies on the model giving a penHedge only when a head count was set.
    if (model.penHedge && model.penHedge->count < 1)
        view.notes.insert(view.notes.begin(),
                          smallPenText(*risk.head, *model.penHedge, headForOneContract(inputs)));
    else if (model.penHedge)
        view.notes.insert(view.notes.begin(), "Hedge and put for a pen of " +
                                                  std::to_string(*risk.head) +
                                                  " head: " + penHedgeText(*model.penHedge, fmt));
    // A refusal does not end the method: the summary below is still made, and says there are no
    // figures if no strategy came back.
    if (model.refusal != RiskRefusal::none) {
        std::string message = asSentence(riskRefusalMessage(model.refusal));
        if (model.failure) {
            // Appended piece by piece: GCC 12 warns falsely at -O3 on "literal" + std::string.
            message += " (";
            message += failureMessage(model.failure->kind);
            message += ')';
        }
        view.problems.push_back(message);
    }
    // Uses the same target as the row titles, so the chance in the table matches the title beside
    // it.
    const PriceRisk summary = summarize(model, risk.target);
    view.summary = summary.strategies.empty() ? "No figures for this case."
                                              : "Cumulative chance of each net return per head.";
    for (const StrategyRisk& s : summary.strategies) {
        view.strategies.push_back({std::string(strategyName(s.strategy)),
                                   std::string(strategyTitle(s.strategy)),
                                   riskFigureTexts(s, fmt)});
        view.summary += ' ';
        view.summary += riskSentence(s, fmt);
    }
    for (const CumulativeCurve& curve : cumulativeCurves(model, kRiskCurvePoints))
        view.curves.push_back(
            {std::string(strategyTitle(curve.strategy)), curve.xs, curve.probabilities});
    return view;
}

} // namespace varelto
