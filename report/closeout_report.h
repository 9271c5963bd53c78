#pragma once
// The closeout as the lines of one printed page, and of varelto-cli closeout's text: the two
// cases, the inputs and results side by side in columns, then "CAPTION = AMOUNT" for each
// driver with its line in a feeder's words below, and the whole difference last.
//
//   Selling price = ($23.96)
//     Selling price: $2.15 a CWT lower than budgeted cost $23.96 a head

#include "analysis/closeout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varelto {

// The names as they are shown (visibleName); `head` as given to closeoutTexts.
std::vector<std::string> closeoutReport(const std::string& budgetName,
                                        const std::string& actualName, const CloseoutTexts& texts,
                                        std::optional<std::int32_t> head);

} // namespace varelto
