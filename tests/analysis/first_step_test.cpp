// The search on made-up margins: a straight line blurred by noise as large as the rounding
// bound allows, against trying every step.

#include "analysis/first_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace varelto {
namespace {

// Magnitude 2^40 makes the bound eps exactly 1.
constexpr double kMagnitude = 1099511627776.0;

struct Blurred {
    std::vector<double> margins;
    int probes = 0;

    StepProbe operator()(std::int64_t t) {
        ++probes;
        const double m = margins[static_cast<std::size_t>(t)];
        return {false, m >= 0, m, kMagnitude};
    }
};

// m(t) = start + slope * t, each margin moved by up to eps either way.
Blurred line(std::int64_t count, double start, double slope, std::mt19937& random) {
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    Blurred b;
    for (std::int64_t t = 0; t < count; ++t)
        b.margins.push_back(start + slope * static_cast<double>(t) + noise(random));
    return b;
}

std::string firstByTrying(const Blurred& b) {
    for (std::size_t t = 0; t < b.margins.size(); ++t)
        if (b.margins[t] >= 0) return "found " + std::to_string(t);
    return "none";
}

std::string describe(const StepResult& r) {
    switch (r.outcome) {
    case StepSearch::found:
        return "found " + std::to_string(r.step);
    case StepSearch::none:
        return "none";
    case StepSearch::undecided:
        return "undecided";
    }
    return "?";
}

// Near the crossing the noisy margins change sign several times; the first sign change is the
// answer, wherever bisection lands.
TEST(SearchFirstStep, BlurredLinesGiveWhatTryingEveryStepGives) {
    std::mt19937 random(14);
    for (int round = 0; round < 300; ++round) {
        const std::int64_t count = std::uniform_int_distribution<std::int64_t>(2, 20000)(random);
        const double slope =
            std::uniform_real_distribution<double>(0.05, 2.0)(random) * (round % 2 == 0 ? 1 : -1);
        const double crossing =
            std::uniform_real_distribution<double>(-10, static_cast<double>(count) + 10)(random);
        Blurred b = line(count, -slope * crossing, slope, random);
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(describe(searchFirstStep(count, std::ref(b))), firstByTrying(b));
    }
}

TEST(SearchFirstStep, RisingLineTakesTensOfProbes) {
    std::mt19937 random(7);
    Blurred b = line(100001, -50000, 1.0, random);
    const StepResult r = searchFirstStep(100001, std::ref(b));
    EXPECT_EQ(describe(r), firstByTrying(b));
    EXPECT_LT(b.probes, 40);
}

TEST(SearchFirstStep, FlatOrFailingGivesWayToTryingEveryStep) {
    std::mt19937 random(3);
    Blurred nearZero = line(1000, -3, 0, random); // within rounding of zero all along
    EXPECT_EQ(searchFirstStep(1000, std::ref(nearZero)).outcome, StepSearch::undecided);
    Blurred farBelow = line(1000, -8, 0, random);
    EXPECT_EQ(searchFirstStep(1000, std::ref(farBelow)).outcome, StepSearch::none);

    Blurred failing = line(1000, -500, 1, random);
    const auto failInTheMiddle = [&](std::int64_t t) {
        StepProbe p = failing(t);
        p.failed = t == 499; // the first step bisection tries
        return p;
    };
    EXPECT_EQ(searchFirstStep(1000, failInTheMiddle).outcome, StepSearch::undecided);

    const auto endless = [](std::int64_t) { return StepProbe{false, false, -1.0, INFINITY}; };
    EXPECT_EQ(searchFirstStep(1000, endless).outcome, StepSearch::undecided);
}

} // namespace
} // namespace varelto
