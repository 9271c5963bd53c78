#pragma once
// Exact conversions between doubles and decimal digits, the same on every toolchain (the
// desktop's libstdc++ and WebAssembly's libc++/musl) and whatever the process locale is.
//
//   significantDigits(1234.5)            -> {"123450000000000000", 4}
//   fromDecimalDigits(true, "125", -1)    -> -12.5
//
// Both go through the C library (snprintf "%.17e", strtod), which rounds correctly from and to
// the exact binary value on glibc and on musl; neither depends on the locale's decimal point:
// see exact_decimal.cpp.

#include <cstdint>
#include <string_view>

namespace varelto {

// The 18 significant digits of |value| (nonzero, finite), to nearest, ties to even, from its
// exact binary value, and the exponent of the first digit plus one (0.05 -> "500...", -1).
struct SignificantDigits {
    char digits[18];
    int exponent;
};
SignificantDigits significantDigits(double value);

// The double nearest to digits x 10^exponent (ties to even), negative when asked: "125", -1 ->
// 12.5. Digits are ASCII '0'..'9', at least one. An infinity when the value is too large, a
// zero of the sign when it is too small.
double fromDecimalDigits(bool negative, std::string_view digits, std::int64_t exponent);

} // namespace varelto
