#include "analysis/limits.h"

#include "analysis/first_step.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace varelto {

namespace {

constexpr std::array<std::string_view, 5> kModeNames = {"per-head", "per-day", "pen", "roe",
                                                        "annual-roe"};

bool needsDays(TargetMode mode) {
    return mode == TargetMode::perDay || mode == TargetMode::annualRoe;
}

// The factor k with R = k * capital in the two returns on equity (the leading part of R
// evaluated left to right), 0 where R does not move with the capital.
double capitalFactor(const Target& t, double noDays) {
    switch (t.mode) {
    case TargetMode::roe:
        return t.amount / kPercent * (t.equityPercent / kPercent);
    case TargetMode::annualRoe:
        return t.amount / kPercent * (noDays / kDaysPerYear) * (t.equityPercent / kPercent);
    default:
        return 0.0;
    }
}

// Walks the positions of one input from the end that would mean `always` towards the other:
// step t = 0, 1, ... n-1 is position hi - t (largest wanted) or lo + t (smallest wanted).
class Search {
  public:
    Search(const BudgetInputs& inputs, InputId input, const Target& target, RangeSet ranges)
        : inputs_(inputs), input_(input), target_(target), ranges_(ranges),
          spec_(inputDef(input, ranges)), largest_(input != InputId::sellingPrice),
          count_(std::int64_t{spec_.maxPos} - spec_.minPos + 1) {}

    std::int64_t count() const { return count_; }

    std::int32_t position(std::int64_t t) const {
        return static_cast<std::int32_t>(largest_ ? spec_.maxPos - t : spec_.minPos + t);
    }

    StepProbe probe(std::int64_t t) {
        inputs_[input_] = position(t);
        const BudgetValues r = budgetValues(inputs_);
        StepProbe p;
        if (r.failure) {
            p.failed = true;
            return p;
        }
        const double net = r.value(OutputId::netReturn);
        const double required = requiredNetReturn(target_, r);
        p.qualifies = net >= required;
        p.margin = net - required;
        // Interest multiplies the half of the costs and the purchase cost by rate * days.
        const double noDays = r.value(OutputId::daysOnFeed);
        const double interestDays =
            std::fabs(calcValue(inputDef(InputId::interestRate), inputs_[InputId::interestRate]) /
                      kDaysPerYear * noDays);
        double charges = 0.0;
        for (InputId id :
             {InputId::processingCharge, InputId::pregCheck, InputId::veterinary,
              InputId::haulToFeedlot, InputId::haulToSlaughter, InputId::miscellaneous})
            charges += std::fabs(calcValue(inputDef(id), inputs_[id]));
        double sizes = charges + std::fabs(required);
        for (OutputId id : {OutputId::rationCost, OutputId::yardage, OutputId::interest,
                            OutputId::totalCosts, OutputId::saleValue, OutputId::purchaseCost,
                            OutputId::deathLoss, OutputId::grossReturns, OutputId::netReturn})
            sizes += std::fabs(r.value(id));
        p.magnitude = sizes * (1 + interestDays) * (1 + std::fabs(capitalFactor(target_, noDays)));
        return p;
    }

    Limit found(std::int64_t t) const {
        return {input_, t == 0 ? LimitStatus::always : LimitStatus::ok, position(t), ranges_};
    }
    Limit none() const { return {input_, LimitStatus::never, 0, ranges_}; }

    // The definition itself: the first step that qualifies.
    Limit scan() {
        for (std::int64_t t = 0; t < count_; ++t)
            if (probe(t).qualifies) return found(t);
        return none();
    }

  private:
    BudgetInputs inputs_;
    InputId input_;
    const Target& target_;
    RangeSet ranges_;
    const InputDef& spec_;
    bool largest_;
    std::int64_t count_;
};

} // namespace

std::string_view targetModeName(TargetMode mode) {
    return kModeNames[static_cast<std::size_t>(mode)];
}

std::optional<TargetMode> findTargetMode(std::string_view name) {
    for (std::size_t i = 0; i < kModeNames.size(); ++i)
        if (kModeNames[i] == name) return static_cast<TargetMode>(i);
    return std::nullopt;
}

std::string_view refusalMessage(TargetRefusal refusal) {
    switch (refusal) {
    case TargetRefusal::none:
        return "";
    case TargetRefusal::amountNotFinite:
        return "the target must be a finite number";
    case TargetRefusal::headOutOfRange: {
        static const std::string text =
            "the head count must be a whole number from " + headRangeText();
        return text;
    }
    case TargetRefusal::equityOutOfRange:
        return "the equity share must be above 0 and at most 100 percent";
    case TargetRefusal::daysNotPositive:
        return "the days on feed must be above 0 for a target per day or per year";
    }
    return "";
}

TargetRefusal checkTarget(const Target& target) {
    if (!std::isfinite(target.amount)) return TargetRefusal::amountNotFinite;
    if (target.mode == TargetMode::pen && (target.head < 1 || target.head > kMaxHead))
        return TargetRefusal::headOutOfRange;
    if (usesEquity(target.mode) && !(target.equityPercent > 0 && target.equityPercent <= 100))
        return TargetRefusal::equityOutOfRange;
    return TargetRefusal::none;
}

double requiredNetReturn(const Target& target, const BudgetValues& results) {
    const double T = target.amount;
    const double noDays = results.value(OutputId::daysOnFeed);
    switch (target.mode) {
    case TargetMode::perHead:
        return T;
    case TargetMode::perDay:
        return T * noDays;
    case TargetMode::pen:
        return T / target.head;
    case TargetMode::roe:
    case TargetMode::annualRoe:
        return capitalFactor(target, noDays) * capitalPerHead(results);
    }
    return T;
}

Limit limitPosition(const BudgetInputs& inputs, InputId input, const Target& target,
                    RangeSet ranges) {
    Search search(inputs, input, target, ranges);
    // With the other inputs held, every step of the budget and R are affine in the position of
    // these three when computed exactly (noDays, the rate and the held prices are constants),
    // so the exact margin is monotone along the range. Each double operation rounds by at most
    // 2^-53 of its result; some thirty lie between the position and the margin, interest
    // multiplies what it is charged on by rate * days and R the capital by k: the magnitude
    // that probe() sums bounds them all with room to spare (2^-40 is some 8000 roundings).
    // Any other input is tried position by position.
    const bool affine =
        std::find(kLimitInputs.begin(), kLimitInputs.end(), input) != kLimitInputs.end();
    if (affine) {
        const StepResult fast =
            searchFirstStep(search.count(), [&](std::int64_t t) { return search.probe(t); });
        if (fast.outcome == StepSearch::found) return search.found(fast.step);
        if (fast.outcome == StepSearch::none) return search.none();
    }
    return search.scan();
}

Limits limitPositions(const BudgetInputs& inputs, const Target& target, RangeSet ranges) {
    Limits out;
    out.refusal = checkTarget(target);
    if (out.refusal == TargetRefusal::none && needsDays(target.mode)) {
        // noDays depends on none of the three inputs solved for.
        const BudgetValues here = budgetValues(inputs);
        if (!here.isComputed(OutputId::daysOnFeed) || !(here.value(OutputId::daysOnFeed) > 0))
            out.refusal = TargetRefusal::daysNotPositive;
    }
    if (out.refusal != TargetRefusal::none) return out;
    for (std::size_t i = 0; i < kLimitInputs.size(); ++i)
        out.limits[i] = limitPosition(inputs, kLimitInputs[i], target, ranges);
    return out;
}

} // namespace varelto
