/*
 * Pins the integer arithmetic that fits the window to the screen. A percentage is taken from
 * screen and window height by truncation, mulDiv multiplies and divides with rounding to nearest,
 * and scaleRect applies that to control rectangles. The expected values are literals worked out by
 * hand, so a change of rounding in either step shows up here.
 */
#include "ui/controls.h"
#include "ui/scaling.h"

#include <gtest/gtest.h>

namespace varelto {
namespace {

struct FactorCase {
    const char* name;
    int screen;
    int outer;
    int factor;
};

void PrintTo(const FactorCase& c, std::ostream* os) {
    *os << c.name;
}

class ScaleFactor : public ::testing::TestWithParam<FactorCase> {};

TEST_P(ScaleFactor, TruncatesScreenOverWindowTimesHundred) {
    const FactorCase& c = GetParam();
    EXPECT_EQ(scaleFactor(c.screen, c.outer), c.factor);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScaleFactor,
                         ::testing::Values(FactorCase{"taller_screen_truncated", 1024, 700, 146},
                                           FactorCase{"exact_one_and_a_half", 1200, 800, 150},
                                           FactorCase{"window_as_high_as_screen", 751, 751, 100},
                                           FactorCase{"smaller_screen", 600, 781, 76}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(MulDiv, RoundsToNearestWithWideIntermediate) {
    EXPECT_EQ(mulDiv(430, 146, 105), 598); // 597.9
    EXPECT_EQ(mulDiv(5, 1, 2), 3);         // half away from zero
    EXPECT_EQ(mulDiv(-5, 1, 2), -3);
    EXPECT_EQ(mulDiv(2000000000, 3, 4), 1500000000); // product beyond 32 bits
    EXPECT_EQ(mulDiv(99, 100, 105), 94);             // 94.28
}

TEST(ScaleRect, ScalesEdgesSoNeighboursStillTouch) {
    // Two controls side by side (60 + 61 = 121) keep touching after any scaling.
    const DesignRect a = scaleRect({60, 100, 61, 30}, 146, 105);
    // Both rectangles share the edge at 121, which scales to 121 * 146 / 105 = 168.2, so 168. The
    // first gets its width from its edges, 168 - 83 = 85, which is why 83 + 85 meets the second's
    // left exactly.
    const DesignRect b = scaleRect({121, 100, 31, 31}, 146, 105);
    EXPECT_EQ(a.left + a.width, b.left);
    EXPECT_EQ(a, (DesignRect{83, 139, 85, 42}));
    EXPECT_EQ(scaleRect({0, 0, 1021, 751}, 100, 105), (DesignRect{0, 0, 972, 715}));
}

} // namespace
} // namespace varelto
