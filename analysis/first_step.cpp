#include "analysis/first_step.h"

#include <algorithm>
#include <cmath>

namespace varelto {

StepResult searchFirstStep(std::int64_t count,
                           const std::function<StepProbe(std::int64_t)>& probe) {
    constexpr StepResult undecided{StepSearch::undecided, 0};
    constexpr StepResult none{StepSearch::none, 0};
    const auto found = [](std::int64_t t) { return StepResult{StepSearch::found, t}; };
    if (count < 1) return none;
    const std::int64_t last = count - 1;
    const StepProbe first = probe(0);
    if (first.failed) return undecided;
    if (first.qualifies) return found(0);
    if (last == 0) return none;
    const StepProbe end = probe(last);
    if (end.failed) return undecided;
    const double eps = std::ldexp(std::max(first.magnitude, end.magnitude), -40);
    if (!std::isfinite(eps) || !std::isfinite(first.margin) || !std::isfinite(end.margin))
        return undecided;

    if (end.margin - first.margin > 2 * eps) {
        // m rises with t: every step up to one whose margin is below -2 eps fails.
        if (end.margin < -2 * eps) return none;
        std::int64_t below = 0; // a step known to fail with everything before it
        std::int64_t above = last;
        if (first.margin < -2 * eps) {
            while (above - below > 1) {
                const std::int64_t mid = below + (above - below) / 2;
                const StepProbe p = probe(mid);
                if (p.failed) return undecided;
                (p.margin < -2 * eps ? below : above) = mid;
            }
        }
        for (std::int64_t t = below + 1; t <= last; ++t) {
            const StepProbe p = probe(t);
            if (p.failed) return undecided;
            if (p.qualifies) return found(t);
        }
        return none;
    }
    if (first.margin - end.margin > 2 * eps) {
        // m falls with t: once a margin is below -2 eps, nothing further on qualifies.
        for (std::int64_t t = 1; t <= last; ++t) {
            const StepProbe p = probe(t);
            if (p.failed) return undecided;
            if (p.qualifies) return found(t);
            if (p.margin < -2 * eps) return none;
        }
        return none;
    }
    // Nearly flat: m stays within 4 eps of m(0) over the whole range.
    if (first.margin < -6 * eps) return none;
    return undecided;
}

} // namespace varelto
