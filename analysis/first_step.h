#pragma once
// The search behind the limit positions, apart from the budget: the first step t of
// 0..count-1 whose probe qualifies (margin >= 0), for a margin that is a monotone function
// m(t) blurred by rounding, |margin(t) - m(t)| <= eps with eps = 2^-40 * magnitude (the larger
// of the magnitudes at the two ends).
//
// Where the margin is below -2 eps, m is below -eps there and on the side it falls towards, so
// nothing there can qualify; the steps left (|m| within a few eps) are tried one by one. So the
// answer equals trying every step from 0, in some tens of probes where m moves by more than a
// few eps per step.

#include <cstdint>
#include <functional>

namespace varelto {

struct StepProbe {
    bool failed = false;    // no margin at this step
    bool qualifies = false; // margin >= 0, decided on the values themselves
    double margin = 0.0;
    double magnitude = 0.0; // scale of the rounding in margin
};

enum class StepSearch {
    found,    // at `step`
    none,     // no step qualifies
    undecided // a probe failed, the bound is not finite, or m is too flat to tell: try them all
};

struct StepResult {
    StepSearch outcome = StepSearch::undecided;
    std::int64_t step = 0;
};

StepResult searchFirstStep(std::int64_t count, const std::function<StepProbe(std::int64_t)>& probe);

} // namespace varelto
