// Typed text against the two readers and checkTyped, for every input and three separators.
//
// Checks, for any bytes:
//   readDecimal  agrees with glibc's strtod on a C-locale rewrite of every text that a separate
//                grammar matcher accepts, and refuses every text the matcher refuses;
//   readWhole    agrees with a digit-by-digit reference on plain decimal texts and refuses
//                anything that is neither plain decimal nor hexadecimal;
//   checkTyped   agrees with the reader, keeps an accepted position within minPos..maxPos,
//                rounds half to even, and the display text of that position reads back to it.

#include "model/inputs.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using varelto::ReadStatus;
using varelto::TypedCheck;

// Printing comes before the abort because the abort ends the process, and a libFuzzer run records
// it as a crash and keeps the input. The "%.*s" form is needed since a string_view need not end in
// a zero byte; it also stops at the first zero byte inside the text, so the kept input, not this
// message, is the full record.
[[noreturn]] void fail(const char* what, std::string_view text, std::string_view sep) {
    std::fprintf(stderr, "invariant broken: %s\n  text: '%.*s'\n  separator: '%.*s'\n", what,
                 static_cast<int>(text.size()), text.data(), static_cast<int>(sep.size()),
                 sep.data());
    std::abort();
}

// The separator may be left out by checks whose result does not depend on it; the message then
// shows an empty one.
void require(bool ok, const char* what, std::string_view text, std::string_view sep = "") {
    if (!ok) fail(what, text, sep);
}

bool isDigitChar(char c) {
    return c >= '0' && c <= '9';
}

// The accepted decimal form, as a small state machine:
//   ' '* [+-]? ( D+ (S D*)? | S D* ) ( [Ee] [+-]? D* )? ' '*
// On a match, returns the same number written for strtod in the C locale.
std::optional<std::string> cLocaleRewrite(std::string_view text, std::string_view sep) {
    // The states follow the grammar from left to right and never go back, so a second separator, a
    // second exponent mark or a digit after a closing blank finds no branch and refuses the text.
    // expMark differs from expSign only in that a sign may still follow.
    enum class State { lead, sign, intDigits, frac, expMark, expSign, expDigits, trail };
    State state = State::lead;
    std::string out, intPart, fracPart, expPart;
    bool negative = false, negativeExp = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // The whole separator is compared, so one of two bytes matches only when both are there.
        // An empty separator is excluded because every text starts with it, and the loop would
        // then continue without moving on.
        const bool atSep = !sep.empty() && text.substr(i).starts_with(sep);
        // A break leads to the ++i below and so consumes one byte; the branches that take a
        // separator have already moved i by its full length and use continue to skip that step.
        switch (state) {
        case State::lead:
            if (c == ' ') break;
            if (c == '+' || c == '-') {
                negative = c == '-';
                state = State::sign;
                break;
            }
            // Without a sign, the first character that is no blank is judged as if it followed
            // one. A blank after a sign is refused, because the sign state has no branch for it.
            [[fallthrough]];
        case State::sign:
            if (isDigitChar(c)) {
                intPart += c;
                state = State::intDigits;
            } else if (atSep) {
                i += sep.size();
                state = State::frac;
                continue;
            } else {
                return std::nullopt;
            }
            break;
        case State::intDigits:
            if (isDigitChar(c)) {
                intPart += c;
                break;
            }
            if (atSep) {
                i += sep.size();
                state = State::frac;
                continue;
            }
            // After whole digits an exponent mark or a blank may come directly, just as after a
            // fraction. The state is still intDigits here, which is why the next case tests it
            // before adding to fracPart.
            [[fallthrough]];
        case State::frac:
            if (state == State::frac && isDigitChar(c)) {
                fracPart += c;
                break;
            }
            if (c == 'e' || c == 'E') {
                state = State::expMark;
                break;
            }
            if (c == ' ') {
                state = State::trail;
                break;
            }
            return std::nullopt;
        case State::expMark:
            if (c == '+' || c == '-') {
                negativeExp = c == '-';
                state = State::expSign;
                break;
            }
            // An exponent may lack its sign, its digits or both: "1E" and "1E+" pass and count as
            // exponent 0.
            [[fallthrough]];
        case State::expSign:
        case State::expDigits:
            if (isDigitChar(c)) {
                expPart += c;
                state = State::expDigits;
                break;
            }
            if (c == ' ') {
                state = State::trail;
                break;
            }
            return std::nullopt;
        case State::trail:
            if (c != ' ') return std::nullopt;
            break;
        }
        ++i;
    }
    // Ending in either state means that neither a digit nor a separator was seen, as in "", "  "
    // or "-". A lone separator ends in frac and is accepted as zero.
    if (state == State::lead || state == State::sign) return std::nullopt;
    // Empty parts are filled with "0" so that strtod gets a complete number: with "," as
    // separator, " -,5E2 " becomes "-0.5e+2".
    out = negative ? "-" : "";
    out += intPart.empty() ? "0" : intPart;
    out += '.';
    out += fracPart;
    out += negativeExp ? "e-" : "e+";
    out += expPart.empty() ? "0" : expPart;
    return out;
}

void checkDecimalReader(std::string_view text, std::string_view sep) {
    const varelto::DecimalRead got = varelto::readDecimal(text, sep);
    const std::optional<std::string> rewrite = cLocaleRewrite(text, sep);
    if (!rewrite) {
        require(got.status == ReadStatus::notANumber, "readDecimal took a malformed text", text,
                sep);
        return;
    }
    // strtod sets errno on a range error but does not clear it on success, so a value left from an
    // earlier call would look like one.
    errno = 0;
    const double want = std::strtod(rewrite->c_str(), nullptr);
    const bool range = errno == ERANGE;
    // ERANGE can mean a result too large or too small. Only an infinite result is an overflow; a
    // tiny one goes on to the comparison of values below.
    if (range && std::isinf(want)) {
        require(got.status == ReadStatus::overflow, "readDecimal missed an overflow", text, sep);
        return;
    }
    require(got.status == ReadStatus::ok, "readDecimal refused a well-formed text", text, sep);
    // The sign is tested apart from the value because -0.0 == 0.0 holds, so the comparison below
    // would miss "-0" read as plain zero.
    require(std::signbit(got.value) == std::signbit(want), "readDecimal lost the sign", text, sep);
    // Below the normal range the platform may flush to zero; elsewhere rounding is exact.
    const bool flushed = got.value == 0.0 && std::fabs(want) < DBL_MIN;
    require(got.value == want || flushed, "readDecimal rounded differently from strtod", text, sep);
}

// ' '* [+-]? D+ and nothing else; the value, or nullopt when it does not fit in 32 bits.
struct PlainWhole {
    // False means that the text is not of this form. True with an empty value means well-formed
    // digits that do not fit, which checkWholeReader expects to be refused as notANumber, not as
    // an overflow.
    bool plain = false;
    std::optional<std::int32_t> value;
};

PlainWhole plainWhole(std::string_view text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return {};
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    if (i == text.size()) return {};
    long long magnitude = 0;
    bool fits = true;
    for (; i < text.size(); ++i) {
        if (!isDigitChar(text[i])) return {};
        // Once the magnitude is past the limit it stops growing, so a long run of digits cannot
        // overflow long long. The loop still goes on, because a later character that is no digit
        // makes the text not plain at all.
        if (fits) magnitude = magnitude * 10 + (text[i] - '0');
        // The limit is one above the largest positive value since the sign is applied later:
        // "-2147483648" fits, while "2147483648" gets past this line and is turned down after the
        // sign is known.
        if (magnitude > 2147483648LL) fits = false;
    }
    const long long value = negative ? -magnitude : magnitude;
    if (!fits || value > 2147483647LL) return {true, std::nullopt};
    return {true, static_cast<std::int32_t>(value)};
}

// "$1F", "x1F", "0X1F" after blanks: the hexadecimal form, whose limits are the platform's.
bool hexPrefixed(std::string_view text) {
    // Only blanks are skipped, not a sign, so "-$1F" does not count as hexadecimal here and
    // checkWholeReader requires readWhole to refuse it.
    const std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return false;
    const std::string_view rest = text.substr(i);
    return rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X') ||
           rest.starts_with("0x") || rest.starts_with("0X");
}

void checkWholeReader(std::string_view text) {
    const varelto::WholeRead got = varelto::readWhole(text);
    const PlainWhole want = plainWhole(text);
    if (want.plain) {
        require(got.status == (want.value ? ReadStatus::ok : ReadStatus::notANumber),
                "readWhole disagrees on a plain decimal text", text);
        if (want.value) require(got.value == *want.value, "readWhole misread a number", text);
    } else if (!hexPrefixed(text)) {
        require(got.status == ReadStatus::notANumber, "readWhole took a malformed text", text);
    }
}

bool roundedHalfEven(double x, int scale, std::int32_t position) {
    // A double times 10 or 100 is exact in long double's 64-bit significand.
    const long double product = static_cast<long double>(x) * scale;
    // With x = 0.25 and scale 10 the product is 2.5: position 2 leaves 0.5 and passes as even,
    // position 3 leaves -0.5 and fails as odd.
    const long double diff = product - position;
    if (diff > 0.5L || diff < -0.5L) return false;
    if (diff == 0.5L || diff == -0.5L) return position % 2 == 0;
    return true;
}

// The reader's result serves as the yardstick for checkTyped: its status decides which outcome and
// exact error text are due, and its value decides the range. Only accepted texts go on to the
// position and display checks at the end.
void checkInput(const varelto::InputDef& def, std::string_view text,
                const varelto::LocaleFormat& fmt) {
    const std::string_view sep = fmt.decimalSeparator;
    const TypedCheck got = varelto::checkTyped(def, text, fmt);
    if (def.kind == varelto::InputKind::whole) {
        const varelto::WholeRead read = varelto::readWhole(text);
        if (read.status != ReadStatus::ok) {
            require(got.outcome == TypedCheck::Outcome::notANumber &&
                        got.error == "'" + std::string(text) + "' is not a valid integer value",
                    "checkTyped hid an integer conversion error", text, sep);
            return;
        }
        // Whole inputs are held to 0..highest, without def.lowest, and their position is the
        // number itself, with no scale applied.
        const bool inRange = read.value >= 0 && read.value <= def.highest;
        require(got.outcome ==
                    (inRange ? TypedCheck::Outcome::accepted : TypedCheck::Outcome::outOfRange),
                "checkTyped disagrees with the whole range", text, sep);
        if (inRange) require(got.position == read.value, "checkTyped moved a whole number", text);
    } else {
        const varelto::DecimalRead read = varelto::readDecimal(text, sep);
        if (read.status == ReadStatus::overflow) {
            require(got.outcome == TypedCheck::Outcome::overflow &&
                        got.error == "Floating point overflow",
                    "checkTyped hid an overflow", text, sep);
            return;
        }
        if (read.status != ReadStatus::ok) {
            require(got.outcome == TypedCheck::Outcome::notANumber &&
                        got.error ==
                            "'" + std::string(text) + "' is not a valid floating point value",
                    "checkTyped hid a conversion error", text, sep);
            return;
        }
        // The range is judged on the typed value before rounding. If highest were 10 with scale
        // 10, 10.01 would have to be refused, although it rounds to position 100, the same as 10.
        const bool inRange = read.value >= def.lowest && read.value <= def.highest;
        require(got.outcome ==
                    (inRange ? TypedCheck::Outcome::accepted : TypedCheck::Outcome::outOfRange),
                "checkTyped disagrees with the decimal range", text, sep);
        if (inRange)
            require(roundedHalfEven(read.value, def.scale, got.position),
                    "checkTyped did not round half to even", text, sep);
    }
    if (got.outcome != TypedCheck::Outcome::accepted) return;
    // The range test above compares the typed value with lowest..highest; this one holds the
    // position to its own limits, so it also catches a table row whose two ranges do not agree.
    require(got.position >= def.minPos && got.position <= def.maxPos,
            "accepted position outside minPos..maxPos", text, sep);
    const std::string shown = varelto::displayText(def, got.position, fmt);
    const TypedCheck again = varelto::checkTyped(def, shown, fmt);
    require(again.outcome == TypedCheck::Outcome::accepted && again.position == got.position,
            "display text does not read back to its position", text, sep);
}

varelto::LocaleFormat withSeparators(std::string decimal, std::string thousands) {
    varelto::LocaleFormat fmt = varelto::usEnglish();
    fmt.decimalSeparator = std::move(decimal);
    fmt.thousandSeparator = std::move(thousands);
    return fmt;
}

// One row per distinct way of checking: many inputs share kind, scale and ranges, and the
// fuzzer's speed is worth more than repeating them.
const std::vector<const varelto::InputDef*>& distinctRows() {
    // Built once, on the first call. The pointers are kept for the rest of the run, so the table's
    // rows must stay where they are.
    static const std::vector<const varelto::InputDef*> rows = [] {
        std::vector<const varelto::InputDef*> out;
        for (const varelto::InputDef& row : varelto::inputTable()) {
            // A field that checkTyped or displayText comes to depend on must join this comparison;
            // otherwise a row that differs only there is dropped as a repeat and never checked.
            const bool seen = std::any_of(out.begin(), out.end(), [&](const auto* o) {
                return o->kind == row.kind && o->scale == row.scale && o->minPos == row.minPos &&
                       o->maxPos == row.maxPos && o->lowest == row.lowest &&
                       o->highest == row.highest;
            });
            if (!seen) out.push_back(&row);
        }
        return out;
    }();
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Arabic locales use U+066B: a separator of two bytes.
    static const varelto::LocaleFormat formats[] = {
        withSeparators(".", ","), withSeparators(",", "."), withSeparators("\xD9\xAB", "\xD9\xAC")};
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // readWhole takes no separator, so one pass per input is enough, outside the loop over
    // formats.
    checkWholeReader(text);
    for (const varelto::LocaleFormat& fmt : formats) {
        checkDecimalReader(text, fmt.decimalSeparator);
        if (text.empty()) continue; // an emptied box is refilled before it is checked
        for (const varelto::InputDef* def : distinctRows())
            checkInput(*def, text, fmt);
    }
    return 0;
}
