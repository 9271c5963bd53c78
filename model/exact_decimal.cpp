#include "model/exact_decimal.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace varelto {

// Why these are exact: the usual magnitudes are rounded to 18 digits in integer arithmetic
// (significantByIntegers, also much faster than printf). For the others, C's printf with
// a precision and strtod round correctly from and to the exact binary value, to nearest, ties
// to even (glibc and musl both do; the program never changes the floating-point rounding mode).
//
// Why they do not depend on the locale: the only locale-dependent part of either is the decimal
// point. printf's "%.17e" writes one ASCII digit, the locale's decimal point (which may be any
// bytes), seventeen ASCII digits, 'e', a sign and the exponent: the digits are taken from
// before the point and from just before the 'e', so whatever bytes stand between them do not
// matter. strtod is given a text without any point at all ("125e-1"), which every locale reads
// the same way.

namespace {

__extension__ typedef unsigned __int128 UInt128;

constexpr std::uint64_t kTen17 = 100'000'000'000'000'000ULL;

constexpr auto kPowersOfFive = powersOf<5, 28>();

// |value| = m * 2^e, m < 2^53, rounded to 18 digits in integers: q = m * 5^s * 2^(e+s) with
// s = 17 - (the decimal exponent of the first digit), to nearest, ties to even; exact, since
// only integers are involved (for s < 0 a division by 5^-s instead). Covers about 1e-10 to
// 1e45 (5^|s| then fits 64 bits and the products 128); false elsewhere (subnormals included).
bool significantByIntegers(double value, SignificantInteger& d) {
    std::uint64_t bits = 0; // std::bit_cast is not in every library the engine builds with
    std::memcpy(&bits, &value, sizeof bits);
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased == 0 || biased == 0x7FF) return false;
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int e = biased - 1075;
    // log10(2) ~ 0.30103: a first guess at the decimal exponent, corrected below.
    int first = static_cast<int>(std::floor((biased - 1023) * 0.30102999566398120));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int s = 17 - first;
        if (s < -27 || s > 27) return false;
        const std::uint64_t power = kPowersOfFive[static_cast<std::size_t>(s < 0 ? -s : s)];
        UInt128 q = 0;
        const int shift = e + s;
        if (s < 0) {
            // Large values: q = m * 2^(e+s) / 5^-s, m * 2^(e+s) an integer below 2^120.
            if (shift < 0 || shift > 66) return false;
            const UInt128 n = static_cast<UInt128>(m) << shift;
            q = n / power;
            const UInt128 rest2 = (n % power) * 2; // below 2^65
            if (rest2 > power || (rest2 == power && (q & 1) != 0)) ++q;
        } else {
            const UInt128 product = static_cast<UInt128>(m) * power;
            if (shift >= 0) {
                if (shift > 60) return false;
                q = product << shift;
            } else if (-shift >= 127) {
                return false;
            } else {
                const int down = -shift;
                q = product >> down;
                const UInt128 rest = product & ((UInt128{1} << down) - 1);
                const UInt128 half = UInt128{1} << (down - 1);
                if (rest > half || (rest == half && (q & 1) != 0)) ++q;
            }
        }
        if (q >= UInt128{kTen17} * 10) {
            ++first;
            continue;
        }
        if (q < kTen17) {
            --first;
            continue;
        }
        d.digits = static_cast<std::uint64_t>(q);
        d.exponent = first + 1;
        return true;
    }
    return false;
}

} // namespace

SignificantInteger significantInteger(double value) {
    SignificantInteger d{};
    if (significantByIntegers(value, d)) return d;
    char buf[64]; // "d.ddddddddddddddddde+ddd", the point maybe a few bytes
    const int length = std::snprintf(buf, sizeof buf, "%.17e", value < 0 ? -value : value);
    int e = length - 1;
    while (buf[e] != 'e')
        --e;
    d.digits = static_cast<std::uint64_t>(buf[0] - '0');
    for (int i = 0; i < 17; ++i)
        d.digits = d.digits * 10 + static_cast<std::uint64_t>(buf[e - 17 + i] - '0');
    int exponent = 0;
    for (int i = e + 2; i < length; ++i)
        exponent = exponent * 10 + (buf[i] - '0');
    d.exponent = (buf[e + 1] == '-' ? -exponent : exponent) + 1;
    return d;
}

SignificantDigits significantDigits(double value) {
    const SignificantInteger whole = significantInteger(value);
    SignificantDigits d{};
    std::uint64_t digits = whole.digits;
    for (int i = 17; i >= 0; --i) {
        d.digits[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    d.exponent = whole.exponent;
    return d;
}

double fromDecimalDigits(bool negative, std::string_view digits, std::int64_t exponent) {
    std::string text;
    text.reserve(digits.size() + 24);
    if (negative) text += '-';
    text.append(digits).append("e").append(std::to_string(exponent));
    return std::strtod(text.c_str(), nullptr);
}

} // namespace varelto
