/*
 * Tries the sixteen pairings of four x and four y positions, pulls each into the available area,
 * and keeps the one that overlaps keepClear least. All comparing is done on the outer rectangle,
 * frame included; the frame comes off only at the end.
 */
#include "ui/window_place.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace varelto {

QRect placeClear(const QRect& available, QSize size, const QMargins& frame,
                 const QRect& keepClear) {
    // Capping at the available size also keeps the upper bound of the clamps from falling below
    // the lower, which std::clamp requires.
    const int outerWidth = std::min(size.width() + frame.left() + frame.right(), available.width());
    const int outerHeight =
        std::min(size.height() + frame.top() + frame.bottom(), available.height());
    const auto clampX = [&](int x) {
        return std::clamp(x, available.left(), available.left() + available.width() - outerWidth);
    };
    const auto clampY = [&](int y) {
        return std::clamp(y, available.top(), available.top() + available.height() - outerHeight);
    };
    // Right before left and top before bottom: the first of equal places wins.
    const std::array xs{available.left() + available.width() - outerWidth,
                        keepClear.left() + keepClear.width(), keepClear.left() - outerWidth,
                        available.left()};
    const std::array ys{available.top(), keepClear.top() - outerHeight,
                        keepClear.top() + keepClear.height(),
                        available.top() + available.height() - outerHeight};
    QRect best;
    std::int64_t bestCover = -1;
    // With y outermost, a tie between top left and bottom right goes to top left.
    for (int y : ys)
        for (int x : xs) {
            const QRect outer(clampX(x), clampY(y), outerWidth, outerHeight);
            const QRect covered = outer.intersected(keepClear);
            const std::int64_t cover =
                covered.isEmpty() ? 0 : std::int64_t{covered.width()} * covered.height();
            // Strictly less, so a later tie never replaces an earlier place. In the header's
            // example the 488 by 528 frame at (312, 0) covers 248 * 228 = 56544, against 248 * 240
            // = 59520 at (312, 42).
            if (bestCover < 0 || cover < bestCover) {
                best = outer;
                bestCover = cover;
            }
        }
    return best.marginsRemoved(frame);
}

} // namespace varelto
