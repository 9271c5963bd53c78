#include "model/exact_decimal.h"
#include "model/format.h"
#include "model/inputs.h"
#include "model/wide_sum.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace varelto {
namespace {

TEST(WideSum, RoundsEachStepTo64BitsThenOnceToDouble) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double max = std::numeric_limits<double>::max();
    struct Row {
        const char* name;
        double first, second, third;
        double want;
    };
    const Row rows[] = {
        // 1 + 2^-53 + 2^-65 is held as 1 + 2^-53 (2^-65 is a quarter of the 64-bit unit), a
        // tie that goes to even: 1. Rounded once from the exact sum it would be 1 + 2^-52.
        {"double rounding through 64 bits", 1.0, std::ldexp(1.0, -53), std::ldexp(1.0, -65), 1.0},
        {"held bits round up to a double", 1.0, std::ldexp(1.0, -53), std::ldexp(1.0, -62),
         1.0 + std::ldexp(1.0, -52)},
        {"small terms kept beyond a double", 1e16, 1.0, 1.0, 1e16 + 2.0},
        {"cancellation is +0", 5.0, -2.0, -3.0, 0.0},
        {"negative zeros stay negative", -0.0, -0.0, -0.0, -0.0},
        {"a zero and a negative zero are +0", -0.0, 0.0, -0.0, 0.0},
        {"borrow across the whole width", std::ldexp(1.0, 70), -1.0, 0.0, std::ldexp(1.0, 70)},
        {"subnormal results", tiny, tiny, tiny, 3 * tiny},
        {"past the largest double", max, max, -max, max},
        {"overflow at the end", max, max / 2, 0.0, std::numeric_limits<double>::infinity()},
        {"an infinity passes", 1.0, std::numeric_limits<double>::infinity(), 1.0,
         std::numeric_limits<double>::infinity()},
    };
    for (const Row& row : rows) {
        const double got = WideSum(row.first).add(row.second).add(row.third).rounded();
        EXPECT_EQ(got, row.want) << row.name;
        EXPECT_EQ(std::signbit(got), std::signbit(row.want)) << row.name;
    }
    EXPECT_TRUE(std::isnan(WideSum(std::numeric_limits<double>::infinity())
                               .add(-std::numeric_limits<double>::infinity())
                               .rounded()));
}

// Where long double is the x87 extended format (x86-64), it is the independent reference.
TEST(WideSum, AgreesWithX87ExtendedSums) {
    if (std::numeric_limits<long double>::digits != 64)
        GTEST_SKIP() << "long double here is not the 64-bit-significand format";
    std::mt19937_64 rng(64);
    const auto randomDouble = [&] {
        // Mostly nearby magnitudes (where ties happen), sometimes far apart, any sign.
        const int exponent =
            rng() % 4 == 0 ? static_cast<int>(rng() % 240) - 120 : static_cast<int>(rng() % 16);
        const double significand = std::ldexp(static_cast<double>(rng() >> 11), -53);
        return (rng() % 2 ? -1 : 1) * std::ldexp(1 + significand, exponent);
    };
    for (int n = 0; n < 300000; ++n) {
        const double a = randomDouble();
        double b = randomDouble();
        double c = randomDouble();
        // Terms that sit right at the 64-bit and 53-bit rounding edges of a.
        if (n % 3 == 0) b = -a + std::ldexp(a, -54) * static_cast<double>(rng() % 5);
        if (n % 5 == 0) c = std::ldexp(a, -53 - static_cast<int>(rng() % 16));
        const auto want = static_cast<double>(static_cast<long double>(a) + b + c);
        ASSERT_EQ(WideSum(a).add(b).add(c).rounded(), want) << a << " " << b << " " << c;
    }
}

// The 18 digits against printf's (the test runs in the C locale), over every magnitude and on
// ties at the 18th digit, where the integer path and printf's path meet.
TEST(NumberPaths, EighteenDigitsAsPrintfGivesThem) {
    std::mt19937_64 rng(18);
    for (int n = 0; n < 400000; ++n) {
        double v = 0;
        if (n % 4 == 0) { // any finite bit pattern
            const std::uint64_t bits = rng();
            std::memcpy(&v, &bits, sizeof v);
            if (!std::isfinite(v) || v == 0) continue;
        } else if (n % 4 == 1) { // a tie at the 18th digit: d.ddd...d5 x 10^k, when exact
            v = std::ldexp(static_cast<double>(rng() % (1ULL << 40) * 2 + 1), -1) *
                std::pow(10.0, static_cast<int>(rng() % 8));
        } else {
            v = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 140) - 90);
            if (v == 0) continue;
        }
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17e", std::fabs(v));
        const std::string want = std::string(1, buf[0]) + std::string(buf + 2, buf + 19);
        const SignificantDigits got = significantDigits(v);
        ASSERT_EQ(std::string(got.digits, got.digits + 18), want) << buf;
        ASSERT_EQ(got.exponent, std::atoi(buf + 20) + 1) << buf;
    }
}

// Digits of whole numbers on each side of every power of ten a 64-bit integer holds, up to its
// largest value (20 digits).
TEST(NumberPaths, DecimalDigitCountAtEveryPowerOfTen) {
    EXPECT_EQ(decimalDigitCount(0), 1);
    std::uint64_t power = 1;
    for (int digits = 1; digits < 20; ++digits) {
        power *= 10;
        EXPECT_EQ(decimalDigitCount(power - 1), digits) << power;
        EXPECT_EQ(decimalDigitCount(power), digits + 1) << power;
    }
    EXPECT_EQ(decimalDigitCount(std::numeric_limits<std::uint64_t>::max()), 20);
}

// The process locale's decimal point (here a comma) changes nothing the model writes or reads.
TEST(NumberPaths, IndependentOfTheProcessLocale) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE.UTF-8 locale here";
    const std::string money = formatMoney(-1234567.125, usEnglish());
    const DecimalRead read = readDecimal("12345678901234567.25e-3", ".");
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(money, "($1,234,567.13)");
    EXPECT_EQ(read.status, ReadStatus::ok);
    EXPECT_EQ(read.value, 12345678901234.56725);
}

} // namespace
} // namespace varelto
