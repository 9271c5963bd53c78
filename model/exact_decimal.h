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

#include <array>
#include <cstddef>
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
// The same 18 digits as one integer, 10^17 <= digits < 10^18, and the same exponent.
struct SignificantInteger {
    std::uint64_t digits;
    int exponent;
};
SignificantInteger significantInteger(double value);

// base^0 .. base^(N-1), for whole-number digit work: powersOf<10, 19>()[18] is 10^18.
template <std::uint64_t Base, std::size_t N> constexpr std::array<std::uint64_t, N> powersOf() {
    std::array<std::uint64_t, N> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& p : powers) {
        p = power;
        power *= Base;
    }
    return powers;
}

// 10^0 .. 10^19: every power of ten a std::uint64_t holds.
inline constexpr auto kPowersOfTen = powersOf<10, 20>();

// The number of decimal digits of n, at least one: 0 -> 1, 10^18 -> 19, 2^64 - 1 -> 20.
constexpr int decimalDigitCount(std::uint64_t n) {
    int count = 1;
    while (count < 20 && n >= kPowersOfTen[static_cast<std::size_t>(count)])
        ++count;
    return count;
}

// The double nearest to digits x 10^exponent (ties to even), negative when asked: "125", -1 ->
// 12.5. Digits are ASCII '0'..'9', at least one. An infinity when the value is too large, a
// zero of the sign when it is too small.
double fromDecimalDigits(bool negative, std::string_view digits, std::int64_t exponent);

} // namespace varelto
