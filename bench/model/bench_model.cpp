// One recalculation runs after every input change, up to three times per user action.
#include "model/budget.h"

#include <benchmark/benchmark.h>

using namespace varelto;

static void BM_ComputeBudgetDefaultCase(benchmark::State& state) {
    // Inputs and locale are built before the loop, so only the recalculation is timed;
    // DoNotOptimize keeps the unused result from being optimized away.
    const BudgetInputs inputs = defaultCase().inputs;
    const LocaleFormat fmt = usEnglish();
    for (auto _ : state) {
        BudgetResults r = computeBudget(inputs, fmt);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ComputeBudgetDefaultCase);

static void BM_CheckTypedProcCharge(benchmark::State& state) {
    // The definition is looked up once, outside the loop: the time covers checking the text "5.25"
    // alone.
    const InputDef& s = inputDef(InputId::processingCharge);
    const LocaleFormat fmt = usEnglish();
    for (auto _ : state) {
        TypedCheck c = checkTyped(s, "5.25", fmt);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_CheckTypedProcCharge);
