#pragma once
// Fitting the window to the screen at start-up: the content is scaled by M/105, where
// M = screen height / outer window height * 100, truncated.
//
//   scaleFactor(1024, 700) -> 146;   mulDiv(430, 146, 105) -> 598

#include <cstdint>

namespace varelto {

// a * b / c with a 64-bit intermediate, rounded to nearest (halves away from zero).
std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

struct DesignRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const DesignRect&) const = default;
};

// Scales edges, not sizes, so neighbours that touch keep touching.
DesignRect scaleRect(const DesignRect& r, int num, int den);

// Screen height over outer window height, times 100, truncated toward zero.
int scaleFactor(int screenHeight, int outerHeight);

} // namespace varelto
