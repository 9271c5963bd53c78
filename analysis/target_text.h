#pragma once
// A target and its limits in words, the same for `varelto-cli solve` and the what-if pane.
//
//   targetWords({TargetMode::pen, 2000, 120}, "2,000", "", usEnglish())
//     -> "a net return of at least $2,000.00 for a pen of 120 head"
//   limitText(purchaseLimit, LimitWording::sentence, usEnglish())  -> "at most $84.21"
//   limitText(purchaseLimit, LimitWording::cell, usEnglish())      -> "at most $84.21 per CWT"

#include "analysis/limits.h"
#include "model/format.h"

#include <string>
#include <string_view>

namespace varelto {

// The target as a phrase; the percentages are said back as typed.
std::string targetWords(const Target& target, std::string_view amountText,
                        std::string_view equityText, const LocaleFormat& fmt);

// sentence: after the input's caption in a line of text ("any value meets the target, up to
// $150.00"); cell: alone in a table cell, with the price's unit ("always met, even at $150.00
// per CWT, the end of its range").
enum class LimitWording { sentence, cell };
std::string limitText(const Limit& limit, LimitWording wording, const LocaleFormat& fmt);

// Why the purchase price limit for a net return of 0 lies below the case's break-even purchase
// price, that price quoted ("... ($84.32 per CWT for this case).").
std::string interestNote(const BudgetInputs& inputs, const LocaleFormat& fmt);

} // namespace varelto
