#pragma once
// Display formats: a double (or a date) and a LocaleFormat in, the text the window shows out.
//
//   formatMoney(-1234.5, usEnglish())  -> "($1,234.50)"
//   formatDays(-0.4, usEnglish())      -> "  0"
//   formatDate({2024, 3, 5}, usEnglish()) -> "5 Mar 2024"
//
// Numbers are first rounded to 18 significant digits (to nearest), then half away from zero at
// the shown decimals. Nothing here reads the process locale: the settings are passed in.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varelto {

struct LocaleFormat {
    std::string currencySymbol = "$";
    int positiveCurrencyFormat = 0;      // 0..3, larger acts as 3
    int negativeCurrencyFormat = 0;      // 0..15, larger acts as 15
    std::string thousandSeparator = ","; // one character (UTF-8, maybe several bytes) or empty
    std::string decimalSeparator = ".";  // one character (UTF-8) or empty
    std::array<std::string, 12> monthAbbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
};

// What the currency format codes stand for: '$' is the currency symbol, '1' the amount text.
// positiveCurrencyFormat 3 puts "1 $"; negativeCurrencyFormat 8 puts "-1 $".
inline constexpr std::array<std::string_view, 4> kPositiveCurrencyLayouts = {"$1", "1$", "$ 1",
                                                                             "1 $"};
inline constexpr std::array<std::string_view, 16> kNegativeCurrencyLayouts = {
    "($1)", "-$1",  "$-1",  "$1-",  "(1$)", "-1$",  "1-$",   "1$-",
    "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};

// The program's home settings: dollar sign, formats 0 and 0, "," and ".", Jan..Dec.
LocaleFormat usEnglish();

struct CalendarDate {
    int year = 0;
    int month = 1; // 1..12
    int day = 1;   // 1..31
};

// Whether a number text is padded with spaces in front to its least width (for columns and the
// form's labels), or not at all (for sentences and files).
enum class Padding { padded, none };

// "%3.0n": whole days with thousands separators, at least three characters wide when padded.
std::string formatDays(double value, const LocaleFormat& fmt, Padding padding = Padding::padded);
// "%5.2m": two decimals, always grouped, currency layout by sign, at least five characters when
// padded.
std::string formatMoney(double value, const LocaleFormat& fmt, Padding padding = Padding::padded);
// The same texts appended to `text`, for a writer that builds a line of many.
void appendDays(std::string& text, double value, const LocaleFormat& fmt, Padding padding);
void appendMoney(std::string& text, double value, const LocaleFormat& fmt, Padding padding);

// Plain numbers as text, for boxes, files and the command line: a minus sign in front, no
// grouping, no symbol, and the decimal point chosen when the writer is made.
//
//   NumberText(",").exact(-605, 1)      -> "-60,5"   (units of a tenth, trailing zeros dropped)
//   NumberText().fixed(0.3125, 2)       -> "0.31"    (correctly rounded, ties to even)
//   NumberText(",").significant(12.5, 15) -> "12,5"
class NumberText {
  public:
    explicit NumberText(std::string_view point = ".") : point_(point) {}

    // `units` of 10^-decimals (0..40) exactly, without trailing zeros in the fraction.
    std::string exact(std::int64_t units, int decimals) const;
    // The same text appended to `text`.
    void appendExact(std::string& text, std::int64_t units, int decimals) const;
    // The double rounded to `places` decimals from its exact binary value; never "-0.0".
    std::string fixed(double value, int places) const;
    // At most `digits` significant digits, trailing zeros dropped ("%g").
    std::string significant(double value, int digits) const;

  private:
    // C library output with its '.' replaced by the point.
    std::string withPoint(std::string_view digits) const;

    std::string point_;
};

// An amount typed by a person, read as the locale writes it: digits in groups of three or none,
// the decimal separator, a sign in front or behind or parentheses, and for money the currency
// symbol in front or behind. No exponent, nothing else; nothing when the text is not wholly such
// a number or is too large for a double.
//
//   readAmount("$1,000.50", usEnglish(), AmountKind::money)   -> 1000.5
//   readAmount("(12.5)", usEnglish(), AmountKind::number)     -> -12.5
//   readAmount("1e3" / "." / "1,00", usEnglish(), ...)        -> nothing
enum class AmountKind { number, money };
std::optional<double> readAmount(std::string_view text, const LocaleFormat& fmt, AmountKind kind);
// A whole number as typed: digits in groups of three by the locale's separator or none, blanks
// around; no sign, no decimals. Nothing otherwise, or above 18 digits.
//
//   readWholeNumber("1,000", usEnglish()) -> 1000     readWholeNumber("1,00" / "-5" / "") ->
//   nothing
std::optional<std::int64_t> readWholeNumber(std::string_view text, const LocaleFormat& fmt);
// "d mmm yyyy".
std::string formatDate(const CalendarDate& date, const LocaleFormat& fmt);

} // namespace varelto
