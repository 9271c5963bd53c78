#pragma once
// Text colour for a coloured ground, by WCAG 2.1's contrast ratio:
//   contrastRatio(Qt::white, QColor(0x21, 0x66, 0xac)) -> 6.1   inkOn(#d09b6c) -> black

#include <QColor>

namespace varelto {

// (L1 + 0.05) / (L2 + 0.05) of the two relative luminances, the lighter above: 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);
// Black or white, whichever stands out more on the ground: at least 4.58:1 on any colour.
QColor inkOn(const QColor& ground);

} // namespace varelto
