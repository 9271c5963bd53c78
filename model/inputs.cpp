/*
 * Turns what a person types into integer spinner positions, and turns positions back into display
 * text and calculation values, driven by a table with one row per input. The position is the
 * stored form of a value: a row's scale leads to the shown number and its calcDivisor to the one
 * the budget uses. Typed text runs through readWhole or readDecimal into checkTyped, which tests
 * the row's range before rounding to a position. The tables are built and checked at compile time,
 * so a row that breaks a rule stops the build. Rows are found by casting InputId to an index, so
 * the row order must follow that enum.
 */
#include "model/inputs.h"

#include "model/exact_decimal.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace varelto {

namespace {

// clang-format off
constexpr std::array<InputDef, kInputCount> kInputs = {{
    {.id = "rationCharge",
     .caption = "Feedlot  ration charge, $ per ton",
     .kind = InputKind::decimal, .scale = 100, .calcDivisor = 100,
     .minPos = 0, .maxPos = 100000, .arrowStep = 1000, .trackStep = 1,
     .designPos = 0, .defaultPos = 12000,
     .lowest = 0.0, .highest = 1000.0, .emptyPos = 0,
     .invalidLine = "Ration charge is invalid",
     .rangeLine = "use a number between $1 and $1000.00"},
    {.id = "dayYard",
     .caption = "Daily yardage charge, $ per head per day",
     .kind = InputKind::decimal, .scale = 100, .calcDivisor = 100,
     .minPos = 0, .maxPos = 1000, .arrowStep = 10, .trackStep = 1,
     .designPos = 0, .defaultPos = 0,
     .lowest = 0.0, .highest = 10.0, .emptyPos = 0,
     .invalidLine = "Yardage charge is invalid",
     .rangeLine = "use a number between $1 and $10.00"},
    {.id = "BeginWt",
     .caption = "Beginning (purchase) weight, lbs",
     .kind = InputKind::whole, .scale = 1, .calcDivisor = 1,
     .minPos = 0, .maxPos = 1000, .arrowStep = 10, .trackStep = 1,
     .designPos = 300, .defaultPos = 700,
     .lowest = 0.0, .highest = 1000.0, .emptyPos = 1,
     .invalidLine = "Beginning weight is invalid",
     .rangeLine = "use a number between 1 and 1000"},
    {.id = "EndWt",
     .caption = "Ending (sell) weight, lbs",
     .kind = InputKind::whole, .scale = 1, .calcDivisor = 1,
     .minPos = 0, .maxPos = 1500, .arrowStep = 10, .trackStep = 1,
     .designPos = 301, .defaultPos = 1120,
     .lowest = 0.0, .highest = 1500.0, .emptyPos = 1,
     .invalidLine = "Ending weight is invalid",
     .rangeLine = "use a number between 1 and 1500"},
    {.id = "ADG",
     .caption = "Expected daily weight gain, lbs",
     .kind = InputKind::decimal, .scale = 10, .calcDivisor = 10,
     .minPos = 1, .maxPos = 100, .arrowStep = 1, .trackStep = 1,
     .designPos = 1, .defaultPos = 30,
     .lowest = 0.1, .highest = 10.0, .emptyPos = 1,
     .invalidLine = "Daily gain is invalid",
     .rangeLine = "use a number between 0 and 10"},
    {.id = "FeedCon",
     .caption = "Expected feed conversion, feed/gain, lb",
     .kind = InputKind::decimal, .scale = 10, .calcDivisor = 10,
     .minPos = 0, .maxPos = 100, .arrowStep = 1, .trackStep = 1,
     .designPos = 0, .defaultPos = 76,
     .lowest = 0.0, .highest = 10.0, .emptyPos = 0,
     .invalidLine = "Feed conversion is invalid",
     .rangeLine = "use a number between 0 and 10"},
    {.id = "Shrink",
     .caption = "Shrink (weight loss in hauling to feedlot), %",
     .kind = InputKind::decimal, .scale = 10, .calcDivisor = 1000,
     .minPos = 0, .maxPos = 100, .arrowStep = 10, .trackStep = 1,
     .designPos = 0, .defaultPos = 10,
     .lowest = 0.0, .highest = 10.0, .emptyPos = 0,
     .invalidLine = "Shrink is invalid",
     .rangeLine = "use a number between 0.0 and 10.0"},
    {.id = "Death",
     .caption = "Expected death loss, %",
     .kind = InputKind::decimal, .scale = 10, .calcDivisor = 1000,
     .minPos = 0, .maxPos = 100, .arrowStep = 10, .trackStep = 1,
     .designPos = 0, .defaultPos = 5,
     .lowest = 0.0, .highest = 10.0, .emptyPos = 0,
     .invalidLine = "Expected death loss % is invalid",
     .rangeLine = "use a number between 0.0 and 10.0"},
    {.id = "ProcCharge",
     .caption = "Processing charge, $ per head",
     .kind = InputKind::decimal, .scale = 100, .calcDivisor = 100,
     .minPos = 0, .maxPos = 1000, .arrowStep = 10, .trackStep = 1,
     .designPos = 0, .defaultPos = 525,
     .lowest = 0.0, .highest = 10.0, .emptyPos = 0,
     .invalidLine = "Processing charge is invalid",
     .rangeLine = "use a number between $0.00 and 10.00"},
    {.id = "Interest",
     .caption = "Interest rate, %",
     .kind = InputKind::decimal, .scale = 100, .calcDivisor = 10000,
     .minPos = 0, .maxPos = 2500, .arrowStep = 100, .trackStep = 1,
     .designPos = 0, .defaultPos = 1200,
     .lowest = 0.0, .highest = 25.0, .emptyPos = 0,
     .invalidLine = "Interest rate % is invalid",
     .rangeLine = "use a number between 0.00 and 25.00"},
    {.id = "PurchPrice",
     .caption = "Purchase price, $ per CWT",
     .kind = InputKind::decimal, .scale = 100, .calcDivisor = 10000,
     .minPos = 0, .maxPos = 15000, .arrowStep = 100, .trackStep = 1,
     .designPos = 0, .defaultPos = 8200,
     .lowest = 0.0, .highest = 150.0, .emptyPos = 0,
     .invalidLine = "Purchase price  is invalid",
     .rangeLine = "use a number between $0.00 and 150.00"},
    {.id = "SellPrice",
     .caption = "Selling price, $ per CWT",
     .kind = InputKind::decimal, .scale = 100, .calcDivisor = 10000,
     .minPos = 0, .maxPos = 15000, .arrowStep = 100, .trackStep = 1,
     .designPos = 0, .defaultPos = 7500,
     .lowest = 0.0, .highest = 150.0, .emptyPos = 0,
     .invalidLine = "Sell price is invalid",
     .rangeLine = "use a number between $0.00 and 150.00"},
    {.id = "PregCheck",
     .caption = "Preg check / abortion charge, $ per head",
     .kind = InputKind::decimal, .scale = 100, .calcDivisor = 100,
     .minPos = 0, .maxPos = 1000, .arrowStep = 10, .trackStep = 1,
     .designPos = 0, .defaultPos = 0,
     .lowest = 0.0, .highest = 10.0, .emptyPos = 0,
     .invalidLine = "Preg check charge is invalid",
     .rangeLine = "use a number between $0.00 and 10.00"},
    {.id = "Vet",
     .caption = "Veterinary / Medical costs, $ per head",
     .kind = InputKind::decimal, .scale = 100, .calcDivisor = 100,
     .minPos = 0, .maxPos = 1000, .arrowStep = 10, .trackStep = 1,
     .designPos = 0, .defaultPos = 500,
     .lowest = 0.0, .highest = 10.0, .emptyPos = 0,
     .invalidLine = "Veterinary check charge is invalid",
     .rangeLine = "use a number between $0.00 and 10.00"},
    {.id = "Haul",
     .caption = "Hauling cost to lot, $ per head",
     .kind = InputKind::decimal, .scale = 100, .calcDivisor = 100,
     .minPos = 0, .maxPos = 1000, .arrowStep = 10, .trackStep = 1,
     .designPos = 0, .defaultPos = 675,
     .lowest = 0.0, .highest = 10.0, .emptyPos = 0,
     .invalidLine = "Hauling charge is invalid",
     .rangeLine = "use a number between $0.00 and 10.00"},
    {.id = "HaulS",
     .caption = "Hauling cost to slaughter, $ per head",
     .kind = InputKind::decimal, .scale = 100, .calcDivisor = 100,
     .minPos = 0, .maxPos = 1000, .arrowStep = 10, .trackStep = 1,
     .designPos = 0, .defaultPos = 0,
     .lowest = 0.0, .highest = 10.0, .emptyPos = 0,
     .invalidLine = "Hauling charge is invalid",
     .rangeLine = "use a number between $0.00 and 10.00"},
    {.id = "Misc",
     .caption = "Miscellaneous charge, $ per head",
     .kind = InputKind::decimal, .scale = 100, .calcDivisor = 100,
     .minPos = 0, .maxPos = 1000, .arrowStep = 10, .trackStep = 1,
     .designPos = 0, .defaultPos = 200,
     .lowest = 0.0, .highest = 10.0, .emptyPos = 0,
     .invalidLine = "Miscellaneous charge is invalid",
     .rangeLine = "use a number between $0.00 and 10.00"},
}};
// Today's ranges: the inputs they widen, and how far. Each keeps its minPos and lowest.
struct WiderRange {
    // Doubles as the index of the row that widened() rewrites.
    InputId input;
    // In position units, so it must equal highest times the row's scale: 200.0 at scale 100 is
    // 20000.
    std::int32_t maxPos;
    double highest;
    std::string_view rangeLine;
};
// Inputs not listed have the same range in both sets. When an entry changes, maxPos, highest and
// rangeLine must change together; the asserts below compare the two numbers, but the wording is
// not checked.
constexpr std::array<WiderRange, 10> kTodayRanges = {{
    {.input = InputId::beginWeight, .maxPos = 1500, .highest = 1500.0,
     .rangeLine = "use a number between 1 and 1500"},
    {.input = InputId::endWeight, .maxPos = 2500, .highest = 2500.0,
     .rangeLine = "use a number between 1 and 2500"},
    {.input = InputId::processingCharge, .maxPos = 20000, .highest = 200.0,
     .rangeLine = "use a number between $0.00 and 200.00"},
    {.input = InputId::purchasePrice, .maxPos = 100000, .highest = 1000.0,
     .rangeLine = "use a number between $0.00 and 1000.00"},
    {.input = InputId::sellingPrice, .maxPos = 100000, .highest = 1000.0,
     .rangeLine = "use a number between $0.00 and 1000.00"},
    {.input = InputId::pregCheck, .maxPos = 20000, .highest = 200.0,
     .rangeLine = "use a number between $0.00 and 200.00"},
    {.input = InputId::veterinary, .maxPos = 20000, .highest = 200.0,
     .rangeLine = "use a number between $0.00 and 200.00"},
    {.input = InputId::haulToFeedlot, .maxPos = 20000, .highest = 200.0,
     .rangeLine = "use a number between $0.00 and 200.00"},
    {.input = InputId::haulToSlaughter, .maxPos = 20000, .highest = 200.0,
     .rangeLine = "use a number between $0.00 and 200.00"},
    {.input = InputId::miscellaneous, .maxPos = 20000, .highest = 200.0,
     .rangeLine = "use a number between $0.00 and 200.00"},
}};
// clang-format on

constexpr std::array<InputDef, kInputCount> widened() {
    // Starting from a full copy carries over captions, scales, defaults and every row that is not
    // widened.
    std::array<InputDef, kInputCount> table = kInputs;
    for (const WiderRange& wider : kTodayRanges) {
        // Evaluated at compile time, where an index past the end of the table is a build error.
        InputDef& row = table[static_cast<std::size_t>(wider.input)];
        row.maxPos = wider.maxPos;
        row.highest = wider.highest;
        row.rangeLine = wider.rangeLine;
    }
    return table;
}
constexpr std::array<InputDef, kInputCount> kTodayInputs = widened();

// Takes a plain function pointer, to which a lambda without captures converts. Both tables are
// walked, so a rule also covers the rows as they stand after widening.
constexpr bool tableHolds(bool (*rowHolds)(const InputDef&)) {
    for (const auto* table : {&kInputs, &kTodayInputs})
        for (const InputDef& row : *table)
            if (!rowHolds(row)) return false;
    return true;
}
// A position means the same amount under either range set only while the scales agree, and the two
// tables can be indexed and searched alike only while the ids agree row by row.
static_assert(
    [] {
        for (std::size_t i = 0; i < kInputCount; ++i) {
            const InputDef& narrow = kInputs[i];
            const InputDef& wide = kTodayInputs[i];
            if (wide.id != narrow.id || wide.scale != narrow.scale ||
                wide.arrowStep != narrow.arrowStep || wide.defaultPos != narrow.defaultPos ||
                wide.minPos != narrow.minPos || wide.lowest != narrow.lowest ||
                wide.maxPos < narrow.maxPos)
                return false;
        }
        return true;
    }(),
    "today's ranges only reach further up, and change nothing else");
// A second entry for the same input would silently overwrite the first in widened(), so duplicates
// are refused here.
static_assert(
    [] {
        std::array<bool, kInputCount> seen{};
        for (const WiderRange& wider : kTodayRanges) {
            const auto i = static_cast<std::size_t>(wider.input);
            if (seen[i] || wider.maxPos <= kInputs[i].maxPos) return false;
            seen[i] = true;
        }
        return true;
    }(),
    "each input is widened once, and further than its default range");
static_assert(tableHolds([](const InputDef& r) {
                  return r.minPos <= r.designPos && r.designPos <= r.maxPos;
              }),
              "every design position lies in its spinner's range");
static_assert(tableHolds([](const InputDef& r) {
                  return r.minPos <= r.defaultPos && r.defaultPos <= r.maxPos;
              }),
              "every default position lies in its spinner's range");
// emptyText() displays this position without clamping it.
static_assert(tableHolds([](const InputDef& r) {
                  return r.minPos <= r.emptyPos && r.emptyPos <= r.maxPos;
              }),
              "every emptied box shows a position of its range");
// The upper end is compared with ==, which works because the limits are whole numbers whose
// products are exact: 1000.0 * 100 is 100000. A value no greater than highest then has a product
// no greater than maxPos, and rounding to a whole position cannot carry it past.
static_assert(tableHolds([](const InputDef& r) {
                  return r.lowest * r.scale >= r.minPos && r.highest * r.scale == r.maxPos;
              }),
              "accepted typed values never need clamping");
// calcValue() ignores calcDivisor for whole inputs and checkTyped() stores the typed number
// unscaled, so any factor other than 1 would make the shown and stored values disagree.
static_assert(tableHolds([](const InputDef& r) {
                  return r.kind == InputKind::decimal || (r.scale == 1 && r.calcDivisor == 1);
              }),
              "whole inputs show and calculate the position itself");
static_assert(tableHolds([](const InputDef& r) { return r.trackStep == 1 && r.arrowStep > 0; }),
              "steps as the spinners take them");
static_assert(tableHolds([](const InputDef& r) { return r.scale >= 1 && r.scale <= 128; }),
              "a typed value times its scale is exact in every long double (roundedPosition)");

// A plain range test does not depend on the C locale and, unlike std::isdigit, accepts the
// negative char values that UTF-8 bytes can have.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Gives -1 for anything that is not a hex digit, which readWhole() takes as a reason to refuse the
// text.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Skips spaces only, so a tab counts as content. Returns text.size() when nothing but spaces is
// left, which is how readDecimal() recognises the end.
std::size_t skipBlanks(std::string_view text, std::size_t i) {
    while (i < text.size() && text[i] == ' ')
        ++i;
    return i;
}

// Returns i unchanged when no digit stands there, so callers detect an empty run by comparing
// start and end.
std::size_t skipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

// 1e22 is the largest power of ten that a double holds exactly, and the short path in
// readDecimal() depends on that exactness. The index is the exponent, 0 to 22.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Value of the typed exponent, saturated far beyond any double's range so that a long digit
// string cannot overflow.
std::int64_t exponentValue(std::string_view digits) {
    // The cap is tested after every digit, so e never exceeds ten times the cap plus nine and
    // stays far inside 64 bits.
    constexpr std::int64_t kCap = 1'000'000'000;
    std::int64_t e = 0;
    for (char c : digits) {
        e = e * 10 + (c - '0');
        if (e > kCap) return kCap;
    }
    // No digits at all give 0, so readDecimal() reads "5E" as 5.
    return e;
}

} // namespace

// These names are also the ones findRangeSet() accepts, so changing one changes what can be looked
// up.
std::string_view rangeSetName(RangeSet ranges) {
    return ranges == RangeSet::today ? "today" : "default";
}

// Compares with rangeSetName() itself, so the two directions cannot drift apart. The match is
// exact, including case.
std::optional<RangeSet> findRangeSet(std::string_view name) {
    for (RangeSet ranges : {RangeSet::standard, RangeSet::today})
        if (rangeSetName(ranges) == name) return ranges;
    return std::nullopt;
}

// The reference is to a constant table that lasts for the whole program, so rows taken from it may
// be kept.
const std::array<InputDef, kInputCount>& inputTable(RangeSet ranges) {
    return ranges == RangeSet::today ? kTodayInputs : kInputs;
}

// The cast is not range checked: id must be one of the inputs, below kInputCount.
const InputDef& inputDef(InputId id, RangeSet ranges) {
    return inputTable(ranges)[static_cast<std::size_t>(id)];
}

// Returns null for an unknown id. Otherwise the row belongs to the chosen set, which matters for
// maxPos, highest and rangeLine.
const InputDef* findInput(std::string_view id, RangeSet ranges) {
    for (const InputDef& row : inputTable(ranges))
        if (row.id == id) return &row;
    return nullptr;
}

// Searching kInputs serves rows of either table, because the asserts keep the ids equal. The loop
// stops at the last index without comparing it, so def must be a row of one of the tables; an
// unknown id would give the last input.
InputId inputIdOf(const InputDef& def) {
    std::size_t i = 0;
    while (i + 1 < kInputCount && kInputs[i].id != def.id)
        ++i;
    return static_cast<InputId>(i);
}

// Counts how often the scale divides by ten: 100 goes to 10 and then 1, giving 2 decimals, and 10
// gives 1. This expects scales that are powers of ten.
int shownDecimals(const InputDef& def) {
    int decimals = 0;
    if (def.kind != InputKind::whole)
        for (std::int32_t scale = def.scale; scale >= 10; scale /= 10)
            ++decimals;
    return decimals;
}

// Works from the integer position, so no binary fraction is involved. Trailing zeros go: at scale
// 100, 1050 shows as "10.5" and 12000 as "120".
std::string displayText(const InputDef& def, std::int32_t position, const LocaleFormat& fmt) {
    return NumberText(fmt.decimalSeparator).exact(position, shownDecimals(def));
}

std::string shortCaption(const InputDef& def) {
    std::string text;
    // Keeps the part before the first comma, or the whole caption if there is none, and collapses
    // runs of blanks: "Feedlot  ration charge, $ per ton" becomes "Feedlot ration charge".
    for (char c : def.caption.substr(0, def.caption.find(','))) {
        if (c == ' ' && (text.empty() || text.back() == ' ')) continue;
        text += c;
    }
    // One pop is enough, since the loop never appends two blanks in a row.
    if (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string unitOf(const InputDef& def) {
    // Uses the last comma where shortCaption() uses the first, so "Expected feed conversion,
    // feed/gain, lb" yields "lb" and the middle part appears in neither. Without a comma, rfind
    // gives npos, adding 1 wraps to 0, and the whole caption is returned.
    std::string_view unit = def.caption.substr(def.caption.rfind(',') + 1);
    while (!unit.empty() && unit.front() == ' ')
        unit.remove_prefix(1);
    return std::string(unit);
}

std::string inputTitle(const InputDef& def) {
    return shortCaption(def) + " (" + unitOf(def) + ")";
}

std::string valueWithUnit(const InputDef& def, std::int32_t position, const LocaleFormat& fmt,
                          std::string_view between) {
    // Must stay a named local, because rest is a view into it until the end of the function.
    const std::string unit = unitOf(def);
    std::string text;
    std::string_view rest = unit; // what follows the value
    // The dollar sign moves from the unit to the amount, where the locale decides its place. With
    // usEnglish() and a single blank as between, 8200 for "$ per CWT" becomes "$82.00 per CWT".
    if (unit.starts_with('$')) {
        text = formatMoney(shownValue(def, position), fmt, Padding::none);
        rest.remove_prefix(1); // "per CWT", "per head per day", or nothing
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
    } else {
        text = displayText(def, position, fmt);
    }
    // A unit of "$" alone leaves nothing to follow the amount, and then between is left out too.
    if (!rest.empty()) {
        text += between;
        text += rest;
    }
    return text;
}

double shownValue(const InputDef& def, std::int32_t position) {
    // The double operand forces a floating division; 76 at scale 10 gives 7.6, not 7.
    return static_cast<double>(position) / def.scale;
}

// Gives the number in the unit the budget calculates with, which can differ from the shown one by
// a further factor of 100: an interest position of 1200 shows as 12 but yields 0.12, and a price
// of 8200 shows as 82 but yields 0.82.
double calcValue(const InputDef& def, std::int32_t position) {
    if (def.kind == InputKind::whole) return static_cast<double>(position);
    return static_cast<double>(position) / def.calcDivisor;
}

// Relies on minPos not exceeding maxPos, which follows from the design position asserts.
std::int32_t clampPosition(const InputDef& def, std::int32_t position) {
    if (position < def.minPos) return def.minPos;
    if (position > def.maxPos) return def.maxPos;
    return position;
}

BudgetInputs clampedInputs(const BudgetInputs& inputs, RangeSet ranges) {
    // Works on a copy, so the caller can still compare with the original, as inputsOutOfRange()
    // does. Positions are stored in table order, so one index serves both.
    BudgetInputs clamped = inputs;
    for (std::size_t i = 0; i < kInputCount; ++i)
        clamped.positions[i] = clampPosition(inputTable(ranges)[i], inputs.positions[i]);
    return clamped;
}

std::vector<InputId> inputsOutOfRange(const BudgetInputs& inputs, RangeSet ranges) {
    // An input is out of range exactly when clamping would move it. The result is in table order,
    // and empty when everything fits.
    const BudgetInputs clamped = clampedInputs(inputs, ranges);
    std::vector<InputId> moved;
    for (std::size_t i = 0; i < kInputCount; ++i)
        if (clamped.positions[i] != inputs.positions[i]) moved.push_back(static_cast<InputId>(i));
    return moved;
}

std::string emptyText(const InputDef& def, const LocaleFormat& fmt) {
    // The text follows the row's scale: an emptyPos of 1 reads "1" for a weight but "0.1" for the
    // daily gain in a locale with a decimal point.
    return displayText(def, def.emptyPos, fmt);
}

DecimalRead readDecimal(std::string_view text, std::string_view decimalSeparator) {
    const DecimalRead notANumber{};
    std::size_t i = skipBlanks(text, 0);
    bool negative = false;
    // The increment consumes either sign, and only a minus sets the flag.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    const std::size_t intStart = i;
    i = skipDigits(text, i);
    const std::string_view intDigits = text.substr(intStart, i - intStart);
    std::string_view fracDigits;
    bool separator = false;
    // The separator may be several bytes long, so it is matched and skipped as a string. With an
    // empty separator no fraction can be typed.
    if (!decimalSeparator.empty() && text.substr(i).starts_with(decimalSeparator)) {
        separator = true;
        i += decimalSeparator.size();
        const std::size_t fracStart = i;
        i = skipDigits(text, i);
        fracDigits = text.substr(fracStart, i - fracStart);
    }
    // Digits may be missing on one side or both as long as the separator is there: ".5" and "5."
    // are read, and a lone "." is zero. Blank text and a bare sign end here.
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
    // Only blanks may follow the number; anything else refuses the whole text instead of reading
    // its beginning.
    if (skipBlanks(text, i) != text.size()) return notANumber;

    const double zero = negative ? -0.0 : 0.0;
    // Treats all the digits as one integer and moves the point into the exponent: "5.25e1" is 525
    // times ten to the power 1 - 2 = -1.
    const std::int64_t fracExponent = exponent - static_cast<std::int64_t>(fracDigits.size());
    // Few digits and a small power of ten: both exact in a double, so one multiplication or
    // division rounds correctly. "5.25" -> 525 / 100.
    if (intDigits.size() + fracDigits.size() <= 15 && fracExponent >= -22 && fracExponent <= 22) {
        // Fifteen digits at most keep m below 2^53, so its conversion to double is exact.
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
    // Must come before the magnitude tests: "0e999" is zero, not an overflow. It also catches a
    // separator with no digits around it, before the position arithmetic below needs a non-zero
    // digit.
    if (firstNonZero == std::string::npos) return {ReadStatus::ok, zero};
    const std::size_t lastNonZero = digits.find_last_not_of('0');
    // Each trailing zero dropped raises the exponent by one. For "0012.500e1" the start is 1 - 3 =
    // -2, and two dropped zeros bring it to 0.
    lastExponent += static_cast<std::int64_t>(digits.size() - 1 - lastNonZero);
    digits = digits.substr(firstNonZero, lastNonZero - firstNonZero + 1);

    // Exponent of the first digit, which gives the size of the number whatever its length: "125"
    // with last exponent 0 leads at 2. Doubles end near 1e308 and 1e-324, so beyond 400 either way
    // the answer is settled without converting the digits.
    const std::int64_t leadExponent = lastExponent + static_cast<std::int64_t>(digits.size()) - 1;
    if (leadExponent > 400) return {ReadStatus::overflow, 0.0};
    if (leadExponent < -400) return {ReadStatus::ok, zero};

    const double value = fromDecimalDigits(negative, digits, lastExponent);
    // Catches numbers between the largest double and the cut-off above, such as "1e350".
    if (std::isinf(value)) return {ReadStatus::overflow, 0.0};
    return {ReadStatus::ok, value};
}

WholeRead readWhole(std::string_view text) {
    const WholeRead notANumber{};
    // Blanks are skipped in front only. A trailing blank makes the text invalid here, unlike in
    // readDecimal().
    std::size_t i = skipBlanks(text, 0);
    const std::string_view rest = text.substr(i);

    std::size_t prefix = 0;
    if (rest.starts_with("0x") || rest.starts_with("0X"))
        prefix = 2;
    else if (rest.starts_with("$") || rest.starts_with("x") || rest.starts_with("X"))
        prefix = 1;
    // The hex form takes no sign: "$-1" fails on the minus, and "-$1" has no prefix here and fails
    // as a decimal.
    if (prefix > 0) {
        const std::string_view hex = rest.substr(prefix);
        // Eight digits fill the 32 bits exactly, so the shifts below lose nothing. Longer text is
        // refused even if the extra digits are zeros.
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
    // Refuses both a missing number and anything after the digits.
    if (i == start || i != text.size()) return notANumber;
    // The limit is 2^31, one more than the largest positive value, so that -2147483648 can pass.
    // The positive 2147483648 is refused after the sign is applied.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (char c : text.substr(start)) {
        magnitude = magnitude * 10 + (c - '0');
        // Testing after each digit keeps a long digit string from overflowing the 64-bit sum. Too
        // large a number counts as invalid, not as ReadStatus::overflow.
        if (magnitude > kLimit) return notANumber;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) return notANumber;
    return {ReadStatus::ok, static_cast<std::int32_t>(value)};
}

namespace {

// x * scale, formed exactly in long double, rounded half to even. Exact on every toolchain: a
// 53-bit significand times a scale of at most 128 (7 bits) needs at most 60 bits, within the
// 64 of x86-64's long double and the 113 of WebAssembly's.
std::int32_t roundedPosition(double x, int scale) {
    // The caller must have checked x against the row's range, or the final cast to 32 bits might
    // not fit.
    const long double product = static_cast<long double>(x) * scale;
    const long double below = std::floor(product);
    const long double rest = product - below; // exact
    long double result = below;
    // A tie goes to the even neighbour: 0.125 at scale 100 is 12.5 and becomes 12, while 0.375 is
    // 37.5 and becomes 38. A typed 1.005 is no tie, as its double lies slightly below, so it
    // becomes 100.
    if (rest > 0.5L || (rest == 0.5L && std::fmod(below, 2.0L) != 0.0L)) result = below + 1.0L;
    return static_cast<std::int32_t>(result);
}

// Repeats the typed text unchanged, blanks included: "'abc' is not a valid integer value".
std::string quotedError(std::string_view text, std::string_view what) {
    std::string message = "'";
    message.append(text).append("' is not a valid ").append(what);
    return message;
}

} // namespace

TypedCheck checkTyped(const InputDef& def, std::string_view text, const LocaleFormat& fmt) {
    // The branches for unreadable text set only the error and leave the outcome at its initial
    // value; the other branches set the outcome themselves.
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
        // Whole inputs have scale 1, so the number typed is already the position.
        check.position = read.value;
        return check;
    }
    const DecimalRead read = readDecimal(text, fmt.decimalSeparator);
    // Overflow is tested before the general status check, which would otherwise report it as text
    // that is not a number.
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
    // Rounding comes after the range test, so the result needs no clamping. "120.5" at scale 100
    // gives 12050, and digits finer than the scale are rounded away.
    check.position = roundedPosition(read.value, def.scale);
    return check;
}

std::array<std::string_view, 4> rejectionLines(const InputDef& def) {
    // The last two entries are views of the row's text. For table rows these are string literals,
    // so the array may outlive def.
    return {"Retry", "", def.invalidLine, def.rangeLine};
}

// Runs the full check, so false covers unreadable and overflowing text as well as a value outside
// the wider range.
bool todayRangesAccept(InputId id, std::string_view text, const LocaleFormat& fmt) {
    return checkTyped(inputDef(id, RangeSet::today), text, fmt).outcome ==
           TypedCheck::Outcome::accepted;
}

std::string todayRangesAcceptLine(std::string_view how) {
    std::string line = "Today's ranges accept this value: ";
    // The full stop is added here, so how should come without one.
    line.append(how).append(".");
    return line;
}

std::vector<std::string> broughtIntoRangeLines(const BudgetInputs& stored, const LocaleFormat& fmt,
                                               std::string_view how) {
    // Clamping to the wider set first means the report names values that today's ranges can really
    // keep: a stored beginning weight of 9999 is reported as 1500, and 1400 stays 1400. Both sets
    // share their lower limits, so a position that was too low is already corrected and does not
    // appear in the list.
    const BudgetInputs wide = clampedInputs(stored, RangeSet::today);
    std::string moved;
    for (InputId id : inputsOutOfRange(wide, RangeSet::standard)) {
        // An empty string marks the first entry, which gets the lead-in; later ones get a comma.
        moved += moved.empty() ? "Brought into the default ranges: " : ", ";
        moved +=
            shortCaption(inputDef(id)) + " (was " + displayText(inputDef(id), wide[id], fmt) + ")";
    }
    // No lines at all when every value fits the default ranges, so the caller can test for an
    // empty list.
    if (moved.empty()) return {};
    std::string keep = "Today's ranges keep these values: ";
    keep.append(how).append(".");
    return {moved + ".", keep};
}

NamedCase defaultCase() {
    // Starts from the rows' default positions, not the design positions. The asserts keep the
    // defaults equal and in range in both tables, so this case is valid under either range set.
    NamedCase c{"Default Screen", {}};
    for (std::size_t i = 0; i < kInputs.size(); ++i)
        c.inputs.positions[i] = kInputs[i].defaultPos;
    return c;
}

} // namespace varelto
