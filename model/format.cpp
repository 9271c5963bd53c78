#include "model/format.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace varelto {

namespace {

// A value cut at D decimals: 1234.5 at D = 2 -> digits "12345", exponent 4.
struct Decimal {
    bool negative = false;
    std::string digits; // no leading or trailing zeros; empty for zero
    int exponent = 0;   // digits before the decimal point
};

Decimal toDecimal(double value, int decimals) {
    Decimal d;
    if (value == 0.0) return d;

    // First stage: 18 significant digits, to nearest, from the exact binary value.
    char buf[40];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 17);
    const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e = sci.find('e');
    std::string digits;
    digits.reserve(18);
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    int exponent = 0; // "e+02", "e-05"
    const char* expText = sci.data() + e + 2;
    std::from_chars(expText, sci.data() + sci.size(), exponent);
    exponent = (sci[e + 1] == '-' ? -exponent : exponent) + 1;

    // Second stage: half away from zero at the last shown decimal.
    const int keep = exponent + decimals;
    if (keep < 0) return d;
    if (keep < static_cast<int>(digits.size())) {
        const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
                digits[static_cast<std::size_t>(i--)] = '0';
            if (i >= 0) {
                ++digits[static_cast<std::size_t>(i)];
            } else {
                digits = "1";
                ++exponent;
            }
        }
    }
    const std::size_t last = digits.find_last_not_of('0');
    if (last == std::string::npos) return d;
    digits.resize(last + 1);
    d.negative = value < 0;
    d.digits = std::move(digits);
    d.exponent = exponent;
    return d;
}

char digitAt(const Decimal& d, int index) {
    if (index < 0 || index >= static_cast<int>(d.digits.size())) return '0';
    return d.digits[static_cast<std::size_t>(index)];
}

std::string numberText(const Decimal& d, int decimals, const LocaleFormat& fmt) {
    std::string text;
    if (d.exponent <= 0) {
        text = "0";
    } else {
        for (int i = 0; i < d.exponent; ++i) {
            if (i > 0 && (d.exponent - i) % 3 == 0) text += fmt.thousandSeparator;
            text += digitAt(d, i);
        }
    }
    if (decimals > 0) {
        text += fmt.decimalSeparator;
        for (int i = 0; i < decimals; ++i)
            text += digitAt(d, d.exponent + i);
    }
    return text;
}

std::size_t codePoints(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::string padLeft(std::string text, std::size_t width) {
    const std::size_t n = codePoints(text);
    if (n < width) text.insert(0, width - n, ' ');
    return text;
}

// '$' stands for the currency symbol, '1' for the number text.
constexpr std::string_view kPositiveLayouts[] = {"$1", "1$", "$ 1", "1 $"};
constexpr std::string_view kNegativeLayouts[] = {"($1)", "-$1",  "$-1",   "$1-",  "(1$)", "-1$",
                                                 "1-$",  "1$-",  "-1 $",  "-$ 1", "1 $-", "$ 1-",
                                                 "$ -1", "1- $", "($ 1)", "(1 $)"};

std::string_view layout(const Decimal& d, const LocaleFormat& fmt) {
    if (d.negative) {
        const int i = fmt.negativeCurrencyFormat;
        return kNegativeLayouts[i < 0 ? 0 : (i > 15 ? 15 : i)];
    }
    const int i = fmt.positiveCurrencyFormat;
    return kPositiveLayouts[i < 0 ? 0 : (i > 3 ? 3 : i)];
}

// Never reached from in-range inputs, but a budget must not show infinity as $0.00.
std::string nonFinite(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

} // namespace

LocaleFormat usEnglish() {
    return LocaleFormat{};
}

std::string formatDays(double value, const LocaleFormat& fmt) {
    if (!std::isfinite(value)) return padLeft(nonFinite(value), 3);
    const Decimal d = toDecimal(value, 0);
    std::string text = d.negative ? "-" : "";
    text += numberText(d, 0, fmt);
    return padLeft(std::move(text), 3);
}

std::string formatMoney(double value, const LocaleFormat& fmt) {
    if (!std::isfinite(value)) return padLeft(nonFinite(value), 5);
    const Decimal d = toDecimal(value, 2);
    const std::string number = numberText(d, 2, fmt);
    std::string text;
    for (char c : layout(d, fmt)) {
        if (c == '$')
            text += fmt.currencySymbol;
        else if (c == '1')
            text += number;
        else
            text += c;
    }
    return padLeft(std::move(text), 5);
}

std::string formatDate(const CalendarDate& date, const LocaleFormat& fmt) {
    std::string text = std::to_string(date.day);
    text += ' ';
    if (date.month >= 1 && date.month <= 12)
        text += fmt.monthAbbreviations[static_cast<std::size_t>(date.month - 1)];
    text += ' ';
    const std::string year = std::to_string(date.year);
    if (date.year >= 0 && year.size() < 4) text.append(4 - year.size(), '0');
    return text + year;
}

} // namespace varelto
