#pragma once
// The round ticks of a chart's axis, as every face draws them.

#include <vector>

namespace varelto {

// Round ticks from lo to hi: steps of 1, 2 or 5 times a power of ten, at most maxTicks of
// them, the first at or below lo and the last at or above hi.
//   niceTicks(-819.57, 852.03, 6) -> -1000, -500, 0, 500, 1000
std::vector<double> niceTicks(double lo, double hi, int maxTicks);

} // namespace varelto
