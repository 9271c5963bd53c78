#pragma once
// The Targets tab as every face shows it: the kinds of target with their labels, the fields as
// typed read into a target (or the lines that say what is wrong), the limit prices that reach
// it, the interest note, the pen's totals under the captions the report uses, and the returns on
// the money put in as `varelto-cli report --head N --equity PCT` writes them.
//
//   targetsView(positions, {.mode = "per-head", .amount = "", .head = "1,000", .equity = ""},
//               usEnglish()).pen[3] -> {"GretMV", "Net return", "$16,227.67"}

#include "analysis/limits.h"
#include "analysis/pen.h"
#include "model/format.h"
#include "model/inputs.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelto {

struct TargetModeChoice {
    TargetMode mode;
    std::string_view label; // in the kind-of-target list
};
inline constexpr std::array<TargetModeChoice, 5> kTargetModeChoices{{
    {TargetMode::perHead, "Net return per head, $"},
    {TargetMode::perDay, "Net return per head per day on feed, $"},
    {TargetMode::pen, "Net return for the whole pen, $"},
    {TargetMode::roe, "Return on the equity put in, %"},
    {TargetMode::annualRoe, "Return on the equity put in, % a year"},
}};

inline constexpr std::int32_t kDefaultPenHead = 100;

// A head count as typed: digits, grouped by the locale's separator or not ("1,000", "1000");
// nothing unless it is a whole number from 1 to kMaxHead.
std::optional<std::int32_t> readHeadCount(std::string_view text, const LocaleFormat& fmt);

// The fields as typed; "" stands for the default (a target of 0, an equity share of 100 %).
// mode is a target mode's name ("per-head"); an unknown one reads as per-head.
struct TargetTexts {
    std::string mode;
    std::string amount;
    std::string head;
    std::string equity;
};

struct TargetRequest {
    Target target;                     // meaningful when problems is empty
    std::optional<std::int32_t> head;  // the head count, when it reads
    std::vector<std::string> problems; // one line each: "'x' is not a number: ..."
};
TargetRequest readTargetRequest(const TargetTexts& texts, const LocaleFormat& fmt);

struct LimitRow {
    std::string id;       // the input's id: "rationCharge"
    std::string name;     // its short caption
    std::string caption;  // its whole caption
    std::string cell;     // "at most $84.21", or "" when there is no answer
    std::string sentence; // the same as a sentence, or ""
};

struct PenRow {
    std::string id;      // kPenTotalNames' id
    std::string caption; // kPenTotalNames' caption
    std::string text;    // the total, or "" when there is none
};

// A return on the money put in, beside the pen's totals: its caption as the report's line
// begins, and its three figures ("1.98 %", or "not defined") in kMoneyReturnSpans' order.
inline constexpr std::array<std::string_view, 3> kMoneyReturnSpans{
    "For the days on feed", "A year, simple", "A year, compounded"};
struct ReturnRow {
    std::string id;      // "capital" or "equity"
    std::string caption; // kReturnOnCapitalCaption or kReturnOnEquityCaption
    std::array<std::string, 3> texts;
};

inline constexpr std::string_view kWholePenHeading = "For the whole pen";

struct TargetsView {
    std::vector<std::string> problems;
    bool equityUsed = false;        // the equity share counts for the kind of target chosen
    std::string words;              // the target in words, when it was read: "a net return of ..."
    std::array<LimitRow, 3> limits; // in the order of kLimitInputs
    std::string interest;           // the interest note
    std::string head;               // the head count as shown ("1,000"), or "" when it is wrong
    std::string penHeading;         // "For the whole pen, 1,000 head", or without the count
    std::array<PenRow, kPenTotalCount> pen;
    // On the capital; then on the equity when the kind of target counts an equity share and the
    // share reads (the empty box stands for 100 %, as for the target).
    std::vector<ReturnRow> returns;
};
// The limits are sought within the ranges the form takes.
TargetsView targetsView(const BudgetInputs& inputs, const TargetTexts& texts,
                        const LocaleFormat& fmt, RangeSet ranges = RangeSet::standard);

} // namespace varelto
