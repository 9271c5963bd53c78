#include "screen/accessible_names.h"

#include <gtest/gtest.h>

#include <string>

using namespace varelto;

// A scroll bar says the area it moves, as the window names the form and each what-if tab, and
// which way it moves it.
TEST(AccessibleNames, ScrollBarsNameTheirAreaAndDirection) {
    EXPECT_EQ(scrollBarName(kFormAreaName, ScrollDirection::sideways), "Form: scroll sideways");
    EXPECT_EQ(scrollBarName(kFormAreaName, ScrollDirection::upAndDown), "Form: scroll up and down");
    EXPECT_EQ(scrollBarName("Break-even", ScrollDirection::sideways),
              "Break-even: scroll sideways");
    EXPECT_EQ(scrollBarName("Risk", ScrollDirection::upAndDown), "Risk: scroll up and down");
}
