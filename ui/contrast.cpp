/*
 * Carries the contrast arithmetic on Rgb values over to QColor. Both functions convert through
 * rgbOf, which drops alpha, and then call the overload that takes Rgb.
 */
#include "ui/contrast.h"

#include "screen/whatif_sensitivity.h"

namespace varelto {

namespace {

Rgb rgbOf(const QColor& c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    return contrastRatio(rgbOf(a), rgbOf(b));
}

QColor inkOn(const QColor& ground) {
    const Rgb ink = inkOn(rgbOf(ground));
    return QColor(ink.red, ink.green, ink.blue);
}

} // namespace varelto
