#pragma once
// The colours of a net return in the what-if pane: a diverging palette that reads for the
// common colour-blindnesses, blue for a profit and orange for a loss. The Sensitivity grid
// shades its cells from kZeroColour towards them; the Break-even chart draws its curve in the
// profit colour and the break-even points in the loss colour.

#include <QColor>

namespace varelto {

inline const QColor kProfitColour(0x21, 0x66, 0xac);
inline const QColor kLossColour(0xb3, 0x58, 0x06);
inline const QColor kZeroColour(0xf7, 0xf7, 0xf7);
inline const QColor kNoValueColour(0xd0, 0xd0, 0xd0); // a cell without a net return

} // namespace varelto
