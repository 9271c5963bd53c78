#pragma once
// Where a window of its own goes on the screen: wholly on the available area, covering as
// little as it can of what should stay in view.
//
//   placeClear({0, 0, 800, 570}, {480, 500}, {4, 24, 4, 4}, /*results*/ {0, 300, 560, 240})
//     -> the client rectangle of a frame that lies in the top right corner

#include <QMargins>
#include <QRect>
#include <QSize>

namespace varelto {

// available: the screen's area for windows; size: the client size wanted (shrunk to fit);
// frame: the window frame around the client area; keepClear: what to cover least of. Of the
// places flush with an edge of the area or of keepClear, the one that covers least of it wins;
// ties go to the top right, where a window of its own usually opens.
QRect placeClear(const QRect& available, QSize size, const QMargins& frame, const QRect& keepClear);

} // namespace varelto
