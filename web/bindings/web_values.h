#pragma once
// Conversions between the page's plain values and the engine's types, shared by the binding
// files. A value of the wrong shape converts to nothing rather than being read past its end.

#include "model/format.h"
#include "model/inputs.h"
#include "screen/whatif_sensitivity.h"

#include <emscripten/val.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace varelto::web {

using emscripten::val;

template <typename Range> val arrayOf(const Range& items) {
    val out = val::array();
    for (const auto& item : items)
        out.call<void>("push", val(std::string(item)));
    return out;
}

// A colour as CSS writes it: "rgb(33,102,172)".
inline std::string cssColour(Rgb rgb) {
    return "rgb(" + std::to_string(rgb.red) + "," + std::to_string(rgb.green) + "," +
           std::to_string(rgb.blue) + ")";
}

// {currencySymbol, positiveCurrencyFormat, negativeCurrencyFormat, thousandSeparator,
//  decimalSeparator, monthAbbreviations: [12]}, as the page derives it from the browser.
inline LocaleFormat localeFrom(const val& js) {
    LocaleFormat fmt;
    fmt.currencySymbol = js["currencySymbol"].as<std::string>();
    fmt.positiveCurrencyFormat = js["positiveCurrencyFormat"].as<int>();
    fmt.negativeCurrencyFormat = js["negativeCurrencyFormat"].as<int>();
    fmt.thousandSeparator = js["thousandSeparator"].as<std::string>();
    fmt.decimalSeparator = js["decimalSeparator"].as<std::string>();
    const val months = js["monthAbbreviations"];
    for (std::size_t i = 0; i < fmt.monthAbbreviations.size(); ++i)
        fmt.monthAbbreviations[i] = months[i].as<std::string>();
    return fmt;
}

// The 17 positions of a JS array in one copy; nullopt when there are not 17.
inline std::optional<BudgetInputs> positionsFrom(const val& js) {
    const auto raw = emscripten::convertJSArrayToNumberVector<std::int32_t>(js);
    if (raw.size() != kInputCount) return std::nullopt;
    BudgetInputs inputs;
    std::copy(raw.begin(), raw.end(), inputs.positions.begin());
    return inputs;
}

inline const InputDef* inputAt(int index) {
    if (index < 0 || index >= kInputCount) return nullptr;
    return &inputTable()[static_cast<std::size_t>(index)];
}

} // namespace varelto::web
