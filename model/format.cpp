/*
 * Turns numbers into display text and typed text back into numbers under a LocaleFormat. Days and
 * money go through toDecimal, which rounds a double to a Decimal, and appendNumber, which writes
 * its digits with separators; money also picks a layout that places symbol and sign. The sign is
 * settled after rounding, so an amount that rounds to zero shows as a positive one. NumberText
 * goes its own way, from scaled integers or through printf. Reading strips sign and symbol, checks
 * the grouping and leaves the conversion to fromDecimalDigits.
 */
#include "model/format.h"

#include "model/exact_decimal.h"
#include "model/utf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

namespace varelto {

namespace {

// A value cut at D decimals: 1234.5 at D = 2 -> lead 12345 (5 digits), exponent 4. The digits
// after the lead's are zeros.
struct Decimal {
    bool negative = false;
    std::uint64_t lead = 0; // no leading zeros; 0 for zero
    int count = 0;          // digits of lead
    // May be zero or negative: 0.05 at 2 decimals is lead 5, count 1, exponent -1.
    int exponent = 0;       // digits before the decimal point
};

// The value times 10^decimals rounded half away from zero straight from its binary value,
// where that is what the two stages give: below 2^53 after scaling, the first stage moves the
// value by at most half a unit of its 18th digit, less than 1/200 of the last shown decimal,
// so it changes the outcome only when the value lies that close to a tie. Nothing elsewhere
// and near ties.
std::optional<std::uint64_t> shownUnits(double value, int decimals) {
    if (decimals < 0 || decimals > 2) return std::nullopt;
    std::uint64_t bits = 0; // std::bit_cast is not in every library the engine builds with
    std::memcpy(&bits, &value, sizeof bits);
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased == 0 || biased == 0x7FF) return std::nullopt;
    // |value| * 10^decimals = n * 2^k exactly.
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    // 10^decimals is split into 5^decimals, multiplied in here, and 2^decimals, added to k. The
    // factor is at most 25, so n stays below 2^58; the bounds below rely on that.
    const std::uint64_t n = m * (decimals == 0 ? 1 : decimals == 1 ? 5 : 25);
    const int k = biased - 1075 + decimals;
    if (k >= 0) {
        if (k > 10 || n >= (std::uint64_t{1} << 53) >> k) return std::nullopt;
        return n << k; // a whole number: nothing to round
    }
    // A shift by 64 or more is undefined, and with n below 2^58 the value is far too small to
    // round up to one unit.
    if (k <= -64) return 0; // below 2^-6
    const std::uint64_t whole = n >> -k;
    if (whole >= (std::uint64_t{1} << 53)) return std::nullopt;
    const std::uint64_t fraction = n & ((std::uint64_t{1} << -k) - 1);
    const std::uint64_t half = std::uint64_t{1} << (-k - 1);
    const std::uint64_t distance = fraction > half ? fraction - half : half - fraction;
    // 0.125 at 2 decimals is 12.5 units, so distance is 0 and the two stages in toDecimal decide,
    // giving 0.13.
    if (distance <= half / 64) return std::nullopt; // within 1/128 of a tie
    return whole + (fraction > half ? 1 : 0);
}

// Tries shownUnits first and falls back to two roundings, to 18 digits and then to the shown
// decimals. Expects a finite value: the callers deal with infinities and NaN before.
Decimal toDecimal(double value, int decimals) {
    Decimal d;
    if (value == 0.0) return d;
    if (const std::optional<std::uint64_t> units = shownUnits(value, decimals)) {
        if (*units == 0) return d;
        d.negative = value < 0;
        d.lead = *units;
        d.count = decimalDigitCount(*units);
        d.exponent = d.count - decimals;
        return d;
    }

    // First stage: 18 significant digits, to nearest, from the exact binary value.
    const SignificantInteger first = significantInteger(value);
    d.exponent = first.exponent;

    // Second stage: half away from zero at the last shown decimal.
    const int keep = first.exponent + decimals;
    // Less than a tenth of the last shown unit, which rounds to zero: 0.0005 at 2 decimals has
    // exponent -3 and keep -1.
    if (keep < 0) return Decimal{};
    if (keep >= 18) {
        d.lead = first.digits;
        d.count = 18;
    } else {
        // keep may be 0: 0.005 at 2 decimals has exponent -2, unit is 10^18 and the remainder
        // reaches half of it, so lead is 1. That equals 10^0, and the carry below makes it count
        // 1, exponent -1: 0.01.
        const std::uint64_t unit = kPowersOfTen[static_cast<std::size_t>(18 - keep)];
        d.lead = first.digits / unit + (first.digits % unit >= unit / 2 ? 1 : 0);
        d.count = keep;
        if (d.lead == kPowersOfTen[static_cast<std::size_t>(keep)]) { // 99.96 -> 100.0
            ++d.count;
            ++d.exponent;
        }
        // Possible only when keep is 0; a fresh Decimal also drops the exponent set above.
        if (d.lead == 0) return Decimal{};
    }
    d.negative = value < 0;
    return d;
}

// Characters of the number text: "1,234.50" is 8.
std::size_t numberWidth(const Decimal& d, int decimals, const LocaleFormat& fmt) {
    std::size_t width = 1;
    if (d.exponent > 0) {
        const auto intDigits = static_cast<std::size_t>(d.exponent);
        // One separator for each full group of three after the first digit: 3 digits give 0, 4
        // give 1, 7 give 2. Must match the places appendNumber chooses.
        width = intDigits + (intDigits - 1) / 3 * utf8::codePointCount(fmt.thousandSeparator);
    }
    if (decimals > 0)
        width += utf8::codePointCount(fmt.decimalSeparator) + static_cast<std::size_t>(decimals);
    return width;
}

void appendNumber(std::string& text, const Decimal& d, int decimals, const LocaleFormat& fmt) {
    char lead[20];
    std::uint64_t rest = d.lead;
    for (int i = d.count - 1; i >= 0; --i) {
        lead[i] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    // Positions outside lead read as zero on both sides: for 0.05, with exponent -1, index -1
    // gives '0' and index 0 gives '5'. Large amounts get their trailing zeros the same way.
    const auto digitAt = [&](int index) {
        return index >= 0 && index < d.count ? lead[index] : '0';
    };
    const std::string_view separator = fmt.thousandSeparator;
    const std::string_view point = fmt.decimalSeparator;
    // Written in place: the bytes are known before the first one.
    std::size_t bytes = 1;
    // Counts bytes, not characters as numberWidth does, since a separator may take several. The
    // total must equal what the loops write: they go through a raw pointer without a check.
    if (d.exponent > 0) {
        const auto intDigits = static_cast<std::size_t>(d.exponent);
        bytes = intDigits + (intDigits - 1) / 3 * separator.size();
    }
    if (decimals > 0) bytes += point.size() + static_cast<std::size_t>(decimals);
    const std::size_t at = text.size();
    text.resize(at + bytes);
    char* out = text.data() + at;
    if (d.exponent <= 0) {
        *out++ = '0';
    } else {
        for (int i = 0; i < d.exponent; ++i) {
            // A separator goes before a digit when a multiple of three digits is left: with 4
            // digits, before the second.
            if (i > 0 && (d.exponent - i) % 3 == 0)
                out = std::copy(separator.begin(), separator.end(), out);
            *out++ = digitAt(i);
        }
    }
    if (decimals > 0) {
        out = std::copy(point.begin(), point.end(), out);
        for (int i = 0; i < decimals; ++i)
            *out++ = digitAt(d.exponent + i);
    }
}

std::string_view layout(const Decimal& d, const LocaleFormat& fmt) {
    if (d.negative) {
        const int i = fmt.negativeCurrencyFormat;
        return kNegativeCurrencyLayouts[i < 0 ? 0 : (i > 15 ? 15 : i)];
    }
    const int i = fmt.positiveCurrencyFormat;
    return kPositiveCurrencyLayouts[i < 0 ? 0 : (i > 3 ? 3 : i)];
}

// Never reached from in-range inputs, but a budget must not show infinity as $0.00.
std::string nonFinite(double value) {
    // Has to come first: NaN < 0 is false, so NaN would otherwise be shown as INF.
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

} // namespace

LocaleFormat usEnglish() {
    return LocaleFormat{};
}

std::string NumberText::exact(std::int64_t units, int decimals) const {
    std::string text;
    appendExact(text, units, decimals);
    return text;
}

// Writes units / 10^decimals in integers throughout, without trailing zeros after the point: 1250
// at 2 is 12.5, 1200 at 2 is 12.
void NumberText::appendExact(std::string& text, std::int64_t units, int decimals) const {
    std::uint64_t magnitude = units < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(units)
                                        : static_cast<std::uint64_t>(units);
    // The upper bound keeps the digits, at most 41 with the one before the point, inside the
    // buffer.
    const int shown = std::clamp(decimals, 0, 40);
    // Digits from the right, at least one before the point: 605 at 1 -> "60" and "5".
    char digits[48];
    int first = sizeof digits;
    // Goes on past the last nonzero digit until there is one digit more than shown: 5 at 2 gives
    // 005, split into 0 and 05.
    do {
        digits[--first] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 || static_cast<int>(sizeof digits) - first <= shown);
    const int point = static_cast<int>(sizeof digits) - shown;
    int end = sizeof digits;
    while (end > point && digits[end - 1] == '0')
        --end;
    if (units < 0) text += '-';
    text.append(digits + first, digits + point);
    if (end > point) {
        text += point_;
        text.append(digits + point, digits + end);
    }
}

std::string NumberText::fixed(double value, int places) const {
    // glibc's and musl's printf round the exact binary value correctly; "-0.00" loses its sign.
    const int length = std::snprintf(nullptr, 0, "%.*f", places, value);
    if (length <= 0) return {};
    std::string digits(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(digits.data(), digits.size(), "%.*f", places, value);
    digits.resize(static_cast<std::size_t>(length));
    std::string_view shown = digits;
    // -0.004 at 2 places prints as -0.00; a text made of these characters alone has no nonzero
    // digit, so its minus goes.
    if (shown.starts_with('-') && shown.find_first_not_of("-0.") == std::string_view::npos)
        shown.remove_prefix(1);
    return withPoint(shown);
}

std::string NumberText::significant(double value, int digits) const {
    char buffer[64];
    // snprintf returns the length of the full text even when the buffer cut it short, hence the
    // limit on the view below. Large values take exponent form: 1234567 at 3 digits is 1.23e+06.
    const int length = std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    if (length <= 0) return {};
    return withPoint(
        std::string_view(buffer, std::min(static_cast<std::size_t>(length), sizeof buffer - 1)));
}

std::string NumberText::withPoint(std::string_view digits) const {
    // Built by appending: replace() in place trips GCC 12's false -Wrestrict at -O3.
    std::string text;
    for (const char c : digits) {
        if (c == '.')
            text += point_;
        else
            text += c;
    }
    return text;
}

std::string formatDays(double value, const LocaleFormat& fmt, Padding padding) {
    std::string text;
    appendDays(text, value, fmt, padding);
    return text;
}

std::string formatMoney(double value, const LocaleFormat& fmt, Padding padding) {
    std::string text;
    appendMoney(text, value, fmt, padding);
    return text;
}

void appendDays(std::string& text, double value, const LocaleFormat& fmt, Padding padding) {
    const std::size_t least = padding == Padding::padded ? 3 : 0;
    if (!std::isfinite(value)) {
        text += utf8::padLeft(nonFinite(value), least);
        return;
    }
    const Decimal d = toDecimal(value, 0);
    // The sign uses up part of the least width: 7 gets two blanks in front, -5 gets one. Longer
    // texts are not cut.
    const std::size_t width = least > 0 ? numberWidth(d, 0, fmt) + (d.negative ? 1 : 0) : 0;
    text.append(width < least ? least - width : 0, ' ');
    if (d.negative) text += '-';
    appendNumber(text, d, 0, fmt);
}

void appendMoney(std::string& text, double value, const LocaleFormat& fmt, Padding padding) {
    const std::size_t least = padding == Padding::padded ? 5 : 0;
    if (!std::isfinite(value)) {
        text += utf8::padLeft(nonFinite(value), least);
        return;
    }
    const Decimal d = toDecimal(value, 2);
    // Any sign comes from the pattern, since appendNumber writes the magnitude alone: '$' stands
    // for the symbol, '1' for the number, and other characters are copied.
    const std::string_view pattern = layout(d, fmt);
    // Pad first so that the text is built in one pass (unpadded texts need no width).
    std::size_t width = 0;
    if (least > 0) {
        for (char c : pattern) {
            width += c == '$'   ? utf8::codePointCount(fmt.currencySymbol)
                     : c == '1' ? numberWidth(d, 2, fmt)
                                : 1;
        }
    }
    text.append(width < least ? least - width : 0, ' ');
    for (char c : pattern) {
        if (c == '$')
            text += fmt.currencySymbol;
        else if (c == '1')
            appendNumber(text, d, 2, fmt);
        else
            text += c;
    }
}

namespace {

std::string_view trimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool takeFront(std::string_view& text, std::string_view piece) {
    // Every text starts with an empty piece, so without this test an empty currency symbol would
    // count as found.
    if (piece.empty() || !text.starts_with(piece)) return false;
    text = trimBlanks(text.substr(piece.size()));
    return true;
}

bool takeBack(std::string_view& text, std::string_view piece) {
    if (piece.empty() || !text.ends_with(piece)) return false;
    text = trimBlanks(text.substr(0, text.size() - piece.size()));
    return true;
}

// True for an empty text, which lets an amount end at its decimal separator; callers that need a
// digit test for one themselves.
bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "1,234,567" or "1234567" -> "1234567"; misplaced separators give nothing.
std::optional<std::string> groupedDigits(std::string_view text, std::string_view separator) {
    if (separator.empty() || text.find(separator) == std::string_view::npos)
        return allDigits(text) ? std::optional<std::string>(text) : std::nullopt;
    std::string digits;
    std::size_t at = 0;
    for (bool first = true;; first = false) {
        const std::size_t end = text.find(separator, at);
        const std::string_view group = text.substr(at, end - at);
        // With a comma as separator, 12,345 passes while 1,23 and ,123 are refused.
        const bool sized = first ? !group.empty() && group.size() <= 3 : group.size() == 3;
        if (!sized || !allDigits(group)) return std::nullopt;
        digits.append(group);
        if (end == std::string_view::npos) return digits;
        at = end + separator.size();
    }
}

} // namespace

std::optional<double> readAmount(std::string_view text, const LocaleFormat& fmt, AmountKind kind) {
    std::string_view rest = trimBlanks(text);
    bool negative = false;
    // The parentheses count as the sign, so a minus inside them is not taken off and (-5) gives
    // nothing.
    if (rest.size() >= 2 && rest.front() == '(' && rest.back() == ')') {
        negative = true;
        rest = trimBlanks(rest.substr(1, rest.size() - 2));
    }
    const bool money = kind == AmountKind::money;
    bool signSeen = negative;
    bool symbolSeen = false;
    // The sign and the symbol in any order in front ("-$5", "$-5"), or behind ("5$-", "5-").
    for (bool moved = true; moved;) {
        // Repeats until neither is found and takes each at most once: in $-5 the first round takes
        // the symbol, the second the minus. --5 keeps a minus and is refused.
        moved = false;
        if (!signSeen && takeFront(rest, "-")) signSeen = negative = moved = true;
        if (!signSeen && takeFront(rest, "+")) signSeen = moved = true;
        if (money && !symbolSeen && takeFront(rest, fmt.currencySymbol)) symbolSeen = moved = true;
    }
    for (bool moved = true; moved;) {
        moved = false;
        if (!signSeen && takeBack(rest, "-")) signSeen = negative = moved = true;
        if (money && !symbolSeen && takeBack(rest, fmt.currencySymbol)) symbolSeen = moved = true;
    }

    std::string_view whole = rest;
    std::string_view fraction;
    if (!fmt.decimalSeparator.empty()) {
        const std::size_t at = rest.find(fmt.decimalSeparator);
        if (at != std::string_view::npos) {
            whole = rest.substr(0, at);
            fraction = rest.substr(at + fmt.decimalSeparator.size());
        }
    }
    // With a point as separator, .5 reads as 0.5 and 5. as 5, but a point or a symbol alone gives
    // nothing.
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (!allDigits(fraction)) return std::nullopt;
    std::optional<std::string> digits = whole.empty() ? std::optional<std::string>("0")
                                                      : groupedDigits(whole, fmt.thousandSeparator);
    if (!digits) return std::nullopt;
    // The separator turns into an exponent: 12.34 becomes 1234 with -2, so the value is rounded
    // once, on conversion to double.
    digits->append(fraction);
    const double value =
        fromDecimalDigits(negative, *digits, -static_cast<std::int64_t>(fraction.size()));
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> readWholeNumber(std::string_view text, const LocaleFormat& fmt) {
    const std::string_view rest = trimBlanks(text);
    if (rest.empty()) return std::nullopt;
    const std::optional<std::string> digits = groupedDigits(rest, fmt.thousandSeparator);
    // Eighteen digits fit std::int64_t, so the loop below cannot overflow. Leading zeros count
    // towards the limit, and a sign is refused by the digit check.
    if (!digits || digits->empty() || digits->size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (const char d : *digits)
        value = value * 10 + (d - '0');
    return value;
}

std::string formatDate(const CalendarDate& date, const LocaleFormat& fmt) {
    std::string text = std::to_string(date.day);
    text += ' ';
    if (date.month >= 1 && date.month <= 12)
        text += fmt.monthAbbreviations[static_cast<std::size_t>(date.month - 1)];
    text += ' ';
    const std::string year = std::to_string(date.year);
    // Pads short years, 33 to 0033; negative ones are left as they are.
    if (date.year >= 0 && year.size() < 4) text.append(4 - year.size(), '0');
    return text + year;
}

} // namespace varelto
