#include "model/exact_decimal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace varelto {

// Why these are exact: C's printf with a precision and strtod round correctly from and to the
// exact binary value, to nearest, ties to even (glibc and musl both do; the program never
// changes the floating-point rounding mode).
//
// Why they do not depend on the locale: the only locale-dependent part of either is the decimal
// point. printf's "%.17e" writes one ASCII digit, the locale's decimal point (which may be any
// bytes), seventeen ASCII digits, 'e', a sign and the exponent: the digits are taken from
// before the point and from just before the 'e', so whatever bytes stand between them do not
// matter. strtod is given a text without any point at all ("125e-1"), which every locale reads
// the same way.

SignificantDigits significantDigits(double value) {
    char buf[64]; // "d.ddddddddddddddddde+ddd", the point maybe a few bytes
    const int length = std::snprintf(buf, sizeof buf, "%.17e", value < 0 ? -value : value);
    SignificantDigits d{};
    int e = length - 1;
    while (buf[e] != 'e')
        --e;
    d.digits[0] = buf[0];
    for (int i = 0; i < 17; ++i)
        d.digits[1 + i] = buf[e - 17 + i];
    int exponent = 0;
    for (int i = e + 2; i < length; ++i)
        exponent = exponent * 10 + (buf[i] - '0');
    d.exponent = (buf[e + 1] == '-' ? -exponent : exponent) + 1;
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
