#include "model/inputs.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace varelto {

namespace {

constexpr InputKind D = InputKind::decimal;
constexpr InputKind W = InputKind::whole;

// clang-format off
constexpr std::array<InputDef, kInputCount> kInputs = {{
    {"rationCharge", "rationChargeEdit", "rationChargeScrollBar", "Label1",
     "Feedlot  ration charge, $ per ton", "dollars per ton of ration",
     D, 100, 100, 0, 100000, 1000, 1, 0, 12000, 0.0, 1000.0, 0,
     "Ration charge is invalid", "use a number between $1 and $1000.00"},
    {"dayYard", "dayYardEdit", "dayYardScrollBar", "Label5",
     "Daily yardage charge, $ per head per day", "dollars per head per day",
     D, 100, 100, 0, 1000, 10, 1, 0, 0, 0.0, 10.0, 0,
     "Yardage charge is invalid", "use a number between $1 and $10.00"},
    {"BeginWt", "BeginWtEdit", "BeginWtScrollBar", "Label12",
     "Beginning (purchase) weight, lbs", "pounds",
     W, 1, 1, 0, 1000, 10, 1, 300, 700, 0.0, 1000.0, 1,
     "Beginning weight is invalid", "use a number between 1 and 1000"},
    {"EndWt", "EndWtEdit", "EndWtScrollBar", "Label13",
     "Ending (sell) weight, lbs", "pounds",
     W, 1, 1, 0, 1500, 10, 1, 301, 1120, 0.0, 1500.0, 1,
     "Ending weight is invalid", "use a number between 1 and 1500"},
    {"ADG", "ADGEdit", "ADGScrollBar", "Label3",
     "Expected daily weight gain, lbs", "pounds per day",
     D, 10, 10, 1, 100, 1, 1, 1, 30, 0.1, 10.0, 1,
     "Daily gain is invalid", "use a number between 0 and 10"},
    {"FeedCon", "FeedConEdit", "FeedConScrollBar", "Label2",
     "Expected feed conversion, feed/gain, lb", "pounds of feed per pound of gain",
     D, 10, 10, 0, 100, 1, 1, 0, 76, 0.0, 10.0, 0,
     "Feed conversion is invalid", "use a number between 0 and 10"},
    {"Shrink", "ShrinkEdit", "ShrinkScrollBar", "Label17",
     "Shrink (weight loss in hauling to feedlot), %", "percent",
     D, 10, 1000, 0, 100, 10, 1, 0, 10, 0.0, 10.0, 0,
     "Shrink is invalid", "use a number between 0.0 and 10.0"},
    {"Death", "DeathEdit", "DeathScrollBar", "Label16",
     "Expected death loss, %", "percent",
     D, 10, 1000, 0, 100, 10, 1, 0, 5, 0.0, 10.0, 0,
     "Expected death loss % is invalid", "use a number between 0.0 and 10.0"},
    {"ProcCharge", "ProcChargeEdit", "ProcChargeScrollbar", "Label6",
     "Processing charge, $ per head", "dollars per head",
     D, 100, 100, 0, 1000, 10, 1, 0, 525, 0.0, 10.0, 0,
     "Processing charge is invalid", "use a number between $0.00 and 10.00"},
    {"Interest", "InterestEdit", "InterestScrollBar", "Label11",
     "Interest rate, %", "percent",
     D, 100, 10000, 0, 2500, 100, 1, 0, 1200, 0.0, 25.0, 0,
     "Interest rate % is invalid", "use a number between 0.00 and 25.00"},
    {"PurchPrice", "PurchPriceEdit", "PurchPriceScrollBar", "Label14",
     "Purchase price, $ per CWT", "dollars per hundred pounds",
     D, 100, 10000, 0, 15000, 100, 1, 0, 8200, 0.0, 150.0, 0,
     "Purchase price  is invalid", "use a number between $0.00 and 150.00"},
    {"SellPrice", "SellPriceEdit", "SellPriceScrollBar", "Label15",
     "Selling price, $ per CWT", "dollars per hundred pounds",
     D, 100, 10000, 0, 15000, 100, 1, 0, 7500, 0.0, 150.0, 0,
     "Sell price is invalid", "use a number between $0.00 and 150.00"},
    {"PregCheck", "PregCheckEdit", "PregCheckScrollBar", "Label7",
     "Preg check / abortion charge, $ per head", "dollars per head",
     D, 100, 100, 0, 1000, 10, 1, 0, 0, 0.0, 10.0, 0,
     "Preg check charge is invalid", "use a number between $0.00 and 10.00"},
    {"Vet", "VetEdit", "VetScrollbar", "Label8",
     "Veterinary / Medical costs, $ per head", "dollars per head",
     D, 100, 100, 0, 1000, 10, 1, 0, 500, 0.0, 10.0, 0,
     "Veterinary check charge is invalid", "use a number between $0.00 and 10.00"},
    {"Haul", "HaulEdit", "HaulScrollBar", "Label9",
     "Hauling cost to lot, $ per head", "dollars per head",
     D, 100, 100, 0, 1000, 10, 1, 0, 675, 0.0, 10.0, 0,
     "Hauling charge is invalid", "use a number between $0.00 and 10.00"},
    {"HaulS", "HaulSEdit", "HaulSScrollBar", "Label21",
     "Hauling cost to slaughter, $ per head", "dollars per head",
     D, 100, 100, 0, 1000, 10, 1, 0, 0, 0.0, 10.0, 0,
     "Hauling charge is invalid", "use a number between $0.00 and 10.00"},
    {"Misc", "MiscEdit", "MiscScrollBar", "Label10",
     "Miscellaneous charge, $ per head", "dollars per head",
     D, 100, 100, 0, 1000, 10, 1, 0, 200, 0.0, 10.0, 0,
     "Miscellaneous charge is invalid", "use a number between $0.00 and 10.00"},
}};
// clang-format on

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::size_t skipBlanks(std::string_view text, std::size_t i) {
    while (i < text.size() && text[i] == ' ')
        ++i;
    return i;
}

std::size_t skipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Value of the typed exponent, saturated far beyond any double's range so that a long digit
// string cannot overflow.
std::int64_t exponentValue(std::string_view digits) {
    constexpr std::int64_t kCap = 1'000'000'000;
    std::int64_t e = 0;
    for (char c : digits) {
        e = e * 10 + (c - '0');
        if (e > kCap) return kCap;
    }
    return e;
}

} // namespace

const std::array<InputDef, kInputCount>& inputTable() {
    return kInputs;
}

const InputDef& inputDef(InputId id) {
    return kInputs[static_cast<std::size_t>(id)];
}

const InputDef* findInput(std::string_view id) {
    for (const InputDef& row : kInputs)
        if (row.id == id) return &row;
    return nullptr;
}

std::string displayText(const InputDef& def, std::int32_t position, const LocaleFormat& fmt) {
    if (def.kind == InputKind::whole || def.scale == 1) return std::to_string(position);
    const std::int64_t p = position;
    const std::uint64_t magnitude = static_cast<std::uint64_t>(p < 0 ? -p : p);
    const auto scale = static_cast<std::uint64_t>(def.scale);
    std::string text = p < 0 ? "-" : "";
    text += std::to_string(magnitude / scale);
    std::uint64_t fraction = magnitude % scale;
    if (fraction == 0) return text;
    // Decimals of fraction/scale with trailing zeros dropped: 7/100 -> "07", 50/100 -> "5".
    std::string decimals;
    for (std::uint64_t unit = scale / 10; unit > 0; unit /= 10) {
        decimals += static_cast<char>('0' + fraction / unit);
        fraction %= unit;
    }
    while (!decimals.empty() && decimals.back() == '0')
        decimals.pop_back();
    return text + fmt.decimalSeparator + decimals;
}

double shownValue(const InputDef& def, std::int32_t position) {
    return static_cast<double>(position) / def.scale;
}

double calcValue(const InputDef& def, std::int32_t position) {
    if (def.kind == InputKind::whole) return static_cast<double>(position);
    return static_cast<double>(position) / def.calcDivisor;
}

std::int32_t clampPosition(const InputDef& def, std::int32_t position) {
    if (position < def.minPos) return def.minPos;
    if (position > def.maxPos) return def.maxPos;
    return position;
}

std::string emptyText(const InputDef& def, const LocaleFormat& fmt) {
    return displayText(def, def.emptyPos, fmt);
}

DecimalRead readDecimal(std::string_view text, std::string_view decimalSeparator) {
    const DecimalRead notANumber{};
    std::size_t i = skipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    const std::size_t intStart = i;
    i = skipDigits(text, i);
    const std::string_view intDigits = text.substr(intStart, i - intStart);
    std::string_view fracDigits;
    bool separator = false;
    if (!decimalSeparator.empty() && text.substr(i).starts_with(decimalSeparator)) {
        separator = true;
        i += decimalSeparator.size();
        const std::size_t fracStart = i;
        i = skipDigits(text, i);
        fracDigits = text.substr(fracStart, i - fracStart);
    }
    if (intDigits.empty() && !separator) return notANumber;

    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        const std::size_t expStart = i;
        i = skipDigits(text, i);
        exponent = exponentValue(text.substr(expStart, i - expStart));
        if (negativeExponent) exponent = -exponent;
    }
    if (skipBlanks(text, i) != text.size()) return notANumber;

    const double zero = negative ? -0.0 : 0.0;
    const std::int64_t fracExponent = exponent - static_cast<std::int64_t>(fracDigits.size());
    // Few digits and a small power of ten: both exact in a double, so one multiplication or
    // division rounds correctly. "5.25" -> 525 / 100.
    if (intDigits.size() + fracDigits.size() <= 15 && fracExponent >= -22 && fracExponent <= 22) {
        std::int64_t m = 0;
        for (char c : intDigits)
            m = m * 10 + (c - '0');
        for (char c : fracDigits)
            m = m * 10 + (c - '0');
        const double magnitude = fracExponent < 0 ? static_cast<double>(m) / kPow10[-fracExponent]
                                                  : static_cast<double>(m) * kPow10[fracExponent];
        return {ReadStatus::ok, negative ? -magnitude : magnitude};
    }

    // Significant digits and the exponent of their last digit: "0012.500e1" -> "125", 0.
    std::string digits;
    digits.reserve(intDigits.size() + fracDigits.size());
    digits.append(intDigits).append(fracDigits);
    std::int64_t lastExponent = fracExponent;
    const std::size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos) return {ReadStatus::ok, zero};
    const std::size_t lastNonZero = digits.find_last_not_of('0');
    lastExponent += static_cast<std::int64_t>(digits.size() - 1 - lastNonZero);
    digits = digits.substr(firstNonZero, lastNonZero - firstNonZero + 1);

    const std::int64_t leadExponent = lastExponent + static_cast<std::int64_t>(digits.size()) - 1;
    if (leadExponent > 400) return {ReadStatus::overflow, 0.0};
    if (leadExponent < -400) return {ReadStatus::ok, zero};

    // "-d.ddde<lead>", read by the locale-free, correctly rounding from_chars.
    std::string ascii;
    ascii.reserve(digits.size() + 16);
    if (negative) ascii += '-';
    ascii += digits[0];
    if (digits.size() > 1) ascii.append(".").append(digits, 1);
    ascii += 'e';
    ascii += std::to_string(leadExponent);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range)
        return leadExponent > 0 ? DecimalRead{ReadStatus::overflow, 0.0}
                                : DecimalRead{ReadStatus::ok, zero};
    if (ec != std::errc{}) return notANumber;
    return {ReadStatus::ok, value};
}

WholeRead readWhole(std::string_view text) {
    const WholeRead notANumber{};
    std::size_t i = skipBlanks(text, 0);
    const std::string_view rest = text.substr(i);

    std::size_t prefix = 0;
    if (rest.starts_with("0x") || rest.starts_with("0X"))
        prefix = 2;
    else if (rest.starts_with("$") || rest.starts_with("x") || rest.starts_with("X"))
        prefix = 1;
    if (prefix > 0) {
        const std::string_view hex = rest.substr(prefix);
        if (hex.empty() || hex.size() > 8) return notANumber;
        std::uint32_t bits = 0;
        for (char c : hex) {
            const int v = hexValue(c);
            if (v < 0) return notANumber;
            bits = (bits << 4) | static_cast<std::uint32_t>(v);
        }
        // "$FFFFFFFF" is the bit pattern of -1.
        return {ReadStatus::ok, static_cast<std::int32_t>(bits)};
    }

    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t start = i;
    i = skipDigits(text, i);
    if (i == start || i != text.size()) return notANumber;
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (char c : text.substr(start)) {
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > kLimit) return notANumber;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) return notANumber;
    return {ReadStatus::ok, static_cast<std::int32_t>(value)};
}

namespace {

// x * scale, formed exactly in long double (64-bit significand), rounded half to even.
std::int32_t roundedPosition(double x, int scale) {
    const long double product = static_cast<long double>(x) * scale;
    const long double below = std::floor(product);
    const long double rest = product - below; // exact
    long double result = below;
    if (rest > 0.5L || (rest == 0.5L && std::fmod(below, 2.0L) != 0.0L)) result = below + 1.0L;
    return static_cast<std::int32_t>(result);
}

std::string quotedError(std::string_view text, std::string_view what) {
    std::string message = "'";
    message.append(text).append("' is not a valid ").append(what);
    return message;
}

} // namespace

TypedCheck checkTyped(const InputDef& def, std::string_view text, const LocaleFormat& fmt) {
    TypedCheck check;
    if (def.kind == InputKind::whole) {
        const WholeRead read = readWhole(text);
        if (read.status != ReadStatus::ok) {
            check.error = quotedError(text, "integer value");
            return check;
        }
        if (read.value < 0 || read.value > def.highest) {
            check.outcome = TypedCheck::Outcome::outOfRange;
            return check;
        }
        check.outcome = TypedCheck::Outcome::accepted;
        check.position = read.value;
        return check;
    }
    const DecimalRead read = readDecimal(text, fmt.decimalSeparator);
    if (read.status == ReadStatus::overflow) {
        check.outcome = TypedCheck::Outcome::overflow;
        check.error = "Floating point overflow";
        return check;
    }
    if (read.status != ReadStatus::ok) {
        check.error = quotedError(text, "floating point value");
        return check;
    }
    // The two comparisons are the whole test: -0 passes as 0.
    if (read.value < def.lowest || read.value > def.highest) {
        check.outcome = TypedCheck::Outcome::outOfRange;
        return check;
    }
    check.outcome = TypedCheck::Outcome::accepted;
    check.position = roundedPosition(read.value, def.scale);
    return check;
}

std::array<std::string_view, 4> rejectionLines(const InputDef& def) {
    return {"Retry", "", def.invalidLine, def.rangeLine};
}

NamedCase defaultCase() {
    NamedCase c{"Default Screen", {}};
    for (std::size_t i = 0; i < kInputs.size(); ++i)
        c.inputs.positions[i] = kInputs[i].defaultPos;
    return c;
}

} // namespace varelto
