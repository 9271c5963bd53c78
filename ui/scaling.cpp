/*
 * Computes the screen-fit factor and scales rectangles by a fraction, with mulDiv rounding each
 * edge.
 */
#include "ui/scaling.h"

namespace varelto {

std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (c == 0) return -1;
    std::int64_t p = static_cast<std::int64_t>(a) * b;
    const bool negative = (p < 0) != (c < 0);
    std::int64_t n = p < 0 ? -p : p;
    const std::int64_t d = c < 0 ? -static_cast<std::int64_t>(c) : c;
    // Adding half the divisor rounds the unsigned quotient: 7 / 2 gives (7 + 1) / 2 = 4, and -7 /
    // 2 gives -4.
    std::int64_t q = (n + d / 2) / d;
    return static_cast<std::int32_t>(negative ? -q : q);
}

DesignRect scaleRect(const DesignRect& r, int num, int den) {
    DesignRect s;
    s.left = mulDiv(r.left, num, den);
    s.top = mulDiv(r.top, num, den);
    // At 3/2, left 1 and width 1 give edges 2 and 3, so width 1.
    s.width = mulDiv(r.left + r.width, num, den) - s.left;
    s.height = mulDiv(r.top + r.height, num, den) - s.top;
    return s;
}

int scaleFactor(int screenHeight, int outerHeight) {
    if (outerHeight <= 0) return 100;
    return static_cast<int>(static_cast<double>(screenHeight) / outerHeight * 100.0);
}

} // namespace varelto
