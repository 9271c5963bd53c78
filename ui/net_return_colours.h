#pragma once
// The colours of a net return in the what-if pane, the screen model's palette as Qt colours:
// the Sensitivity grid shades its cells from kZeroColour towards the profit and loss colours;
// the Break-even chart draws its curve in the profit colour and the break-even points in the
// loss colour.

#include "screen/whatif_sensitivity.h"

#include <QColor>
#include <QString>

namespace varelto {

inline QColor qColour(Rgb rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

inline const QColor kProfitColour = qColour(kProfitRgb);
inline const QColor kLossColour = qColour(kLossRgb);
inline const QColor kZeroColour = qColour(kZeroRgb);
inline const QColor kNoValueColour = qColour(kNoValueRgb); // a cell without a net return

// A style sheet that writes a label's text in the problem colour.
inline QString problemStyle() {
    return "color: " + qColour(kProblemRgb).name();
}

} // namespace varelto
