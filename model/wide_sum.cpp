#include "model/wide_sum.h"

#include <cmath>
#include <cstring>

namespace varelto {

namespace {

__extension__ typedef unsigned __int128 UInt128;

int topBit(UInt128 x) {
    const auto high = static_cast<std::uint64_t>(x >> 64);
    if (high != 0) return 127 - __builtin_clzll(high);
    return 63 - __builtin_clzll(static_cast<std::uint64_t>(x));
}

// x (nonzero) * 2^exponent rounded to `bits` significant bits, ties to even: the kept bits and
// the exponent of the lowest. The kept value may be 2^bits after a carry.
struct Rounded {
    UInt128 kept;
    std::int64_t exponent;
};
Rounded roundTo(UInt128 x, std::int64_t exponent, int bits) {
    const int drop = topBit(x) + 1 - bits;
    if (drop <= 0) return {x << -drop, exponent + drop};
    const UInt128 rest = x & ((UInt128{1} << drop) - 1);
    const UInt128 half = UInt128{1} << (drop - 1);
    UInt128 kept = x >> drop;
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    return {kept, exponent + drop};
}

} // namespace

WideSum::WideSum(double first) {
    negative_ = std::signbit(first);
    plain_ = first;
    special_ = !std::isfinite(first);
    if (special_ || first == 0.0) return;
    // |first| = m * 2^e from its bits (a subnormal has no hidden bit), then m moved up to bit 63.
    std::uint64_t bits = 0; // std::bit_cast is not in every library the engine builds with
    std::memcpy(&bits, &first, sizeof bits);
    const auto biased = static_cast<std::int64_t>((bits >> 52) & 0x7FF);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    std::int64_t e = -1074;
    if (biased != 0) {
        m |= std::uint64_t{1} << 52;
        e = biased - 1075;
    }
    const int shift = __builtin_clzll(m);
    significand_ = m << shift;
    exponent_ = e - shift;
}

WideSum& WideSum::add(double term) {
    plain_ += term;
    if (special_ || !std::isfinite(term)) {
        special_ = true;
        return *this;
    }
    const WideSum other(term);
    if (other.significand_ == 0) {
        // x + 0 is x; the sum of two zeros is negative only when both are.
        if (significand_ == 0) negative_ = negative_ && other.negative_;
        return *this;
    }
    if (significand_ == 0) {
        const double plain = plain_;
        *this = other;
        plain_ = plain;
        return *this;
    }

    // Both significands at bit 125 of 128, leaving room for a carry; the smaller one shifted
    // right to the larger one's exponent. Bits shifted out only happen more than 62 places down,
    // where they can only break a tie: one sticky bit stands for them.
    const bool thisLarger = exponent_ > other.exponent_ ||
                            (exponent_ == other.exponent_ && significand_ >= other.significand_);
    const WideSum& large = thisLarger ? *this : other;
    const WideSum& small = thisLarger ? other : *this;
    const std::int64_t distance = large.exponent_ - small.exponent_;
    const UInt128 a = static_cast<UInt128>(large.significand_) << 62;
    UInt128 b = static_cast<UInt128>(small.significand_) << 62;
    if (distance >= 126) {
        b = 1;
    } else if (distance > 0) {
        const bool lost = (b & ((UInt128{1} << distance) - 1)) != 0;
        b = (b >> distance) | (lost ? 1 : 0);
    }
    const bool resultNegative = large.negative_;
    const UInt128 sum = large.negative_ == small.negative_ ? a + b : a - b;
    if (sum == 0) { // exact cancellation gives +0
        negative_ = false;
        significand_ = 0;
        return *this;
    }
    Rounded r = roundTo(sum, large.exponent_ - 62, 64);
    if ((r.kept >> 64) != 0) {
        r.kept >>= 1; // 2^64 -> 2^63, exactly
        ++r.exponent;
    }
    negative_ = resultNegative;
    significand_ = static_cast<std::uint64_t>(r.kept);
    exponent_ = r.exponent;
    return *this;
}

double WideSum::rounded() const {
    if (special_) return plain_;
    if (significand_ == 0) return negative_ ? -0.0 : 0.0;
    // 53 bits, fewer where the result is subnormal (its lowest bit is 2^-1074).
    const std::int64_t top = exponent_ + 63;
    std::int64_t bits = 53;
    if (top - 52 < -1074) bits = top + 1075;
    double magnitude = 0.0;
    if (bits >= 0) {
        // Rounding to `bits` bits; bits == 0 is a value below 2^-1074 that rounds to it or to 0.
        const int drop = static_cast<int>(64 - bits);
        const UInt128 x = significand_;
        const UInt128 rest = x & ((UInt128{1} << drop) - 1);
        const UInt128 half = UInt128{1} << (drop - 1);
        UInt128 kept = x >> drop;
        if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
        // kept <= 2^53 is exact in a double; ldexp is then exact, or infinity past the largest.
        magnitude = std::ldexp(static_cast<double>(kept), static_cast<int>(exponent_ + drop));
    }
    return negative_ ? -magnitude : magnitude;
}

} // namespace varelto
