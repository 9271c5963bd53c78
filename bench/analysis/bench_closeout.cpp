// The closeout: the 512 budgets of the split, and with the texts a face shows, recomputed at
// every keystroke while the Closeout tab shows.
#include "analysis/closeout.h"

#include <benchmark/benchmark.h>

using namespace varelto;

namespace {

BudgetInputs everyInputChanged() {
    BudgetInputs actual = defaultCase().inputs;
    for (std::size_t i = 0; i < kInputCount; ++i)
        actual.positions[i] = clampPosition(inputTable()[i], actual.positions[i] + 3);
    return actual;
}

void closeoutNumbers(benchmark::State& state) {
    const BudgetInputs budget = defaultCase().inputs;
    const BudgetInputs actual = everyInputChanged();
    for (auto _ : state) {
        Closeout numbers = closeout(budget, actual);
        benchmark::DoNotOptimize(numbers);
    }
}
BENCHMARK(closeoutNumbers)->Unit(benchmark::kMicrosecond);

void closeoutWithTexts(benchmark::State& state) {
    const BudgetInputs budget = defaultCase().inputs;
    const BudgetInputs actual = everyInputChanged();
    const LocaleFormat fmt = usEnglish();
    for (auto _ : state) {
        CloseoutTexts texts = closeoutTexts(closeout(budget, actual), budget, actual, fmt);
        benchmark::DoNotOptimize(texts);
    }
}
BENCHMARK(closeoutWithTexts)->Unit(benchmark::kMicrosecond);

} // namespace
