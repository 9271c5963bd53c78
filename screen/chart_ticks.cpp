#include "screen/chart_ticks.h"

#include <cmath>

namespace varelto {

std::vector<double> niceTicks(double lo, double hi, int maxTicks) {
    if (!(hi > lo) || maxTicks < 2) return {lo, hi};
    const double rough = (hi - lo) / (maxTicks - 1);
    double power = std::pow(10.0, std::floor(std::log10(rough)));
    // The smallest round step at least as large as the rough one whose ticks, widened to
    // multiples of it, still number at most maxTicks (a range across zero may need 3).
    double step = power;
    for (int decade = 0; decade < 30; ++decade, power *= 10.0) {
        bool found = false;
        for (const double m : {1.0, 2.0, 5.0}) {
            step = m * power;
            if (step >= rough && std::ceil(hi / step) - std::floor(lo / step) + 1 <= maxTicks) {
                found = true;
                break;
            }
        }
        if (found) break;
    }
    std::vector<double> ticks;
    const auto first = static_cast<long long>(std::floor(lo / step));
    const auto last = static_cast<long long>(std::ceil(hi / step));
    for (long long k = first; k <= last; ++k)
        ticks.push_back(static_cast<double>(k) * step + 0.0); // + 0.0: no "-0"
    return ticks;
}

} // namespace varelto
