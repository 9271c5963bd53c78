// The round ticks of the charts' axes.

#include "screen/chart_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace varelto {
namespace {

// Round ticks: 1, 2 or 5 times a power of ten, covering the range, never more than asked.
TEST(ChartTicks, AreRoundStepsThatCoverTheRange) {
    struct Row {
        const char* name;
        double lo, hi;
        int most;
        std::vector<double> ticks;
    };
    for (const Row& row : {
             Row{"UnroundExtremes", -819.57, 852.03, 6, {-1000, -500, 0, 500, 1000}},
             Row{"SmallRange", 0.1, 0.95, 11, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}},
             Row{"StepOfTwo", 0, 150, 9, {0, 20, 40, 60, 80, 100, 120, 140, 160}},
             Row{"AllNegative", -95, -12, 5, {-100, -50, 0}},
             Row{"TwoTicks", 3, 7, 2, {0, 10}},
         }) {
        const std::vector<double> ticks = niceTicks(row.lo, row.hi, row.most);
        ASSERT_EQ(ticks.size(), row.ticks.size()) << row.name;
        for (std::size_t k = 0; k < ticks.size(); ++k)
            EXPECT_NEAR(ticks[k], row.ticks[k], 1e-9) << row.name << " tick " << k;
    }
    // A sweep: the ticks cover the range in equal round steps, within the count asked.
    for (double lo = -2000; lo < 1000; lo += 137.3)
        for (int most = 3; most < 12; ++most) {
            const double hi = lo + 17.9 * most;
            const std::vector<double> t = niceTicks(lo, hi, most);
            ASSERT_GE(t.size(), 2u);
            EXPECT_LE(t.front(), lo);
            EXPECT_GE(t.back(), hi);
            EXPECT_LE(static_cast<int>(t.size()), most) << lo << ".." << hi;
            const double step = t[1] - t[0];
            const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
            EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
                        std::abs(mantissa - 5) < 1e-9)
                << step;
        }
}

} // namespace
} // namespace varelto
