#pragma once
// A running sum of doubles held with a 64-bit significand, rounded once to a double at the end.
// Each addition rounds the exact sum to 64 significant bits (to nearest, ties to even), as the
// x87 extended format does; the exponent is unbounded, so nothing overflows or goes subnormal
// on the way. Written with integers, so every toolchain gives the same bits: long double has a
// 64-bit significand on x86-64 but is IEEE binary128 (113 bits, in software) under WebAssembly,
// and would round these sums differently there.
//
//   WideSum(saleval).add(-purchCost).add(-deathLoss).rounded()

#include <cstdint>

namespace varelto {

class WideSum {
  public:
    explicit WideSum(double first);
    WideSum& add(double term);
    // To the nearest double, ties to even (infinity past the largest, subnormals below).
    double rounded() const;

  private:
    // The value is (negative ? -1 : 1) * significand * 2^exponent; significand has its top bit
    // set, or is 0 for a zero of that sign.
    bool negative_ = false;
    std::uint64_t significand_ = 0;
    std::int64_t exponent_ = 0;
    // An infinity or a NaN among the terms: the plain double sum then says what it is.
    bool special_ = false;
    double plain_ = 0.0;
};

} // namespace varelto
