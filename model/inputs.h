#pragma once
// The seventeen budget inputs. Each is held as an integer position (what its spinner holds and
// what a saved case stores); the table below says how a position is shown, what the calculation
// takes from it, which positions are allowed and how typed text becomes a position.
//
//   displayText(inputDef(InputId::processingCharge), 525, usEnglish())  -> "5.25"
//   checkTyped(inputDef(InputId::dailyGain), "0.35", usEnglish())        -> accepted, position 3
//   checkTyped(inputDef(InputId::beginWeight), "700 ", usEnglish())    -> not a number

#include "model/format.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelto {

// Input order: the order of the default case, of BudgetInputs and of a saved record.
// The ids users see ("FeedCon", "HaulS", ...) are the table's strings (InputDef::id).
enum class InputId : int {
    rationCharge,
    dailyYardage,
    beginWeight,
    endWeight,
    dailyGain,
    feedConversion,
    shrink,
    deathLoss,
    processingCharge,
    interestRate,
    purchasePrice,
    sellingPrice,
    pregCheck,
    veterinary,
    haulToFeedlot,
    haulToSlaughter,
    miscellaneous
};
inline constexpr int kInputCount = 17;

// The units the budget converts between.
inline constexpr double kPoundsPerTon = 2000;
inline constexpr double kPoundsPerHundredweight = 100; // prices are $ per CWT
inline constexpr double kDaysPerYear = 365;            // interest and volatility are yearly
inline constexpr double kPercent = 100;                // a rate of one in percent

enum class InputKind { decimal, whole };

// One row of the input table. The shown value (what the box shows and the user types) is
// position / scale; the calculation value is position / calcDivisor (percent as a fraction,
// dollars per CWT as dollars per pound).
struct InputDef {
    std::string_view id;      // "ADG"
    std::string_view caption; // the text of the label beside the box
    InputKind kind;
    int scale;           // 1, 10 or 100
    int calcDivisor;     // 1, 10, 100, 1000 or 10000
    std::int32_t minPos; // the spinner's range
    std::int32_t maxPos;
    std::int32_t arrowStep; // one arrow click
    std::int32_t trackStep; // one click on the spinner's track
    std::int32_t designPos; // the spinner's position before the default case is applied
    std::int32_t defaultPos;
    double lowest; // accepted typed values, both ends included
    double highest;
    std::int32_t emptyPos;        // the emptied box gets the display text of this position
    std::string_view invalidLine; // third and fourth lines of the message refusing a value
    std::string_view rangeLine;
};

// Which ranges the inputs take: the default ranges, or today's, which let the prices, the
// weights and the per-head charges reach what cattle fetch and cost now (SellPrice up to
// $1,000.00 per CWT, EndWt up to 2,500 lb, Vet up to $200.00). Only minPos, maxPos, lowest,
// highest and rangeLine differ between the two tables. A setting the caller passes in, like
// the locale; every input not widened has the same row in both.
enum class RangeSet { standard, today };
// The names every face stores and takes: "default", "today".
std::string_view rangeSetName(RangeSet ranges);
std::optional<RangeSet> findRangeSet(std::string_view name);

// The constant input table of a range set, one row per input in input order.
const std::array<InputDef, kInputCount>& inputTable(RangeSet ranges = RangeSet::standard);
const InputDef& inputDef(InputId id, RangeSet ranges = RangeSet::standard);
// Looks an input up by its identifier ("ADG"); nullptr when there is none.
const InputDef* findInput(std::string_view id, RangeSet ranges = RangeSet::standard);
// The input a row describes, in whichever table it stands.
InputId inputIdOf(const InputDef& def);

struct BudgetInputs {
    std::array<std::int32_t, kInputCount> positions{};
    std::int32_t& operator[](InputId id) { return positions[static_cast<int>(id)]; }
    std::int32_t operator[](InputId id) const { return positions[static_cast<int>(id)]; }
    bool operator==(const BudgetInputs&) const = default;
};

struct NamedCase {
    std::string name;
    BudgetInputs inputs;
};

std::string displayText(const InputDef& def, std::int32_t position, const LocaleFormat& fmt);
// The shown value's decimals: none for a whole input, else one per zero of its scale.
int shownDecimals(const InputDef& def);
double shownValue(const InputDef& def, std::int32_t position);
// The caption before its first comma, blanks run together: "Feedlot ration charge".
std::string shortCaption(const InputDef& def);
// The unit after the caption's last comma: "$ per CWT", "lbs", "%".
std::string unitOf(const InputDef& def);
// "Selling price ($ per CWT)".
std::string inputTitle(const InputDef& def);
// A position with its unit, `between` them: "$74.00 per CWT" (money in the money format),
// "750 lbs", "3.5 %"; with "\n" between, "$74.00\nper CWT".
std::string valueWithUnit(const InputDef& def, std::int32_t position, const LocaleFormat& fmt,
                          std::string_view between = " ");
double calcValue(const InputDef& def, std::int32_t position);
std::int32_t clampPosition(const InputDef& def, std::int32_t position);
// Every position brought into its input's range, as a stored case is when it is opened.
BudgetInputs clampedInputs(const BudgetInputs& inputs, RangeSet ranges = RangeSet::standard);
// The inputs whose positions lie outside the ranges, in input order: what clampedInputs moves.
std::vector<InputId> inputsOutOfRange(const BudgetInputs& inputs, RangeSet ranges);
// The text an emptied box receives: "0", "1" for the weights, one tenth for ADG.
std::string emptyText(const InputDef& def, const LocaleFormat& fmt);

struct TypedCheck {
    enum class Outcome { accepted, outOfRange, notANumber, overflow };
    Outcome outcome = Outcome::notANumber;
    std::int32_t position = 0; // the new position when accepted
    std::string error;         // the conversion message, without a full stop, when not accepted
                               // as a number: "'abc' is not a valid floating point value",
                               // "'7.5' is not a valid integer value", "Floating point overflow"
};

// Checks a non-empty typed text against the input's accepted range.
TypedCheck checkTyped(const InputDef& def, std::string_view text, const LocaleFormat& fmt);

// "Retry", "", invalidLine, rangeLine.
std::array<std::string_view, 4> rejectionLines(const InputDef& def);

// Today's ranges in words, for the faces; `how` says how that face turns them on.
//   todayRangesAcceptLine("add --ranges today")
//     -> "Today's ranges accept this value: add --ranges today."
//   broughtIntoRangeLines({SellPrice at 23500}, {sellingPrice}, fmt, "add --ranges today")
//     -> {"Brought into the default ranges: Selling price (was 235).",
//         "Today's ranges keep these values: add --ranges today."}
// Whether today's ranges accept a text the default ranges refuse as out of range.
bool todayRangesAccept(InputId id, std::string_view text, const LocaleFormat& fmt);
std::string todayRangesAcceptLine(std::string_view how);
// For inputs outside the default ranges that today's ranges hold; empty when there are none.
std::vector<std::string> broughtIntoRangeLines(const BudgetInputs& stored, const LocaleFormat& fmt,
                                               std::string_view how);

// "Default Screen" with every input's defaultPos.
NamedCase defaultCase();

// The two readers of typed text, exposed for tests and fuzzing.
enum class ReadStatus { ok, notANumber, overflow };
struct DecimalRead {
    ReadStatus status = ReadStatus::notANumber;
    double value = 0.0;
};
struct WholeRead {
    ReadStatus status = ReadStatus::notANumber;
    std::int32_t value = 0;
};
// [blanks][sign](digits[sep digits] | sep digits | digits sep)[(E|e)[sign][digits]][blanks]
DecimalRead readDecimal(std::string_view text, std::string_view decimalSeparator);
// [blanks][sign]digits, or [blanks]($|x|X|0x|0X)hexdigits; must fit in 32 bits.
WholeRead readWhole(std::string_view text);

} // namespace varelto
