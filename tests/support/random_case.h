#pragma once
// A case drawn at random: every position uniform over its spinner's range, so that any case a
// person could set up may come.
//
//   std::mt19937 rng(16);   BudgetInputs inputs = randomCase(rng);

#include "model/inputs.h"

#include <cstddef>
#include <cstdint>
#include <random>

namespace varelto::testing_support {

template <class Rng> BudgetInputs randomCase(Rng& rng) {
    BudgetInputs inputs;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kInputCount); ++i) {
        const InputDef& def = inputTable()[i];
        inputs.positions[i] =
            std::uniform_int_distribution<std::int32_t>(def.minPos, def.maxPos)(rng);
    }
    return inputs;
}

} // namespace varelto::testing_support
