// The what-if answers are recomputed after every keystroke, beside the one recalculation of the
// form; a keystroke has 1 ms in all.
#include "analysis/limits.h"
#include "analysis/risk.h"
#include "analysis/sensitivity.h"

#include <benchmark/benchmark.h>

using namespace varelto;

static void limitsOfDefaultCase(benchmark::State& state, Target target) {
    const BudgetInputs inputs = defaultCase().inputs;
    for (auto _ : state) {
        Limits limits = limitPositions(inputs, target);
        benchmark::DoNotOptimize(limits);
    }
}
BENCHMARK_CAPTURE(limitsOfDefaultCase, PerHeadBreakEven, Target{});
BENCHMARK_CAPTURE(limitsOfDefaultCase, AnnualRoe12,
                  Target{.mode = TargetMode::annualRoe, .amount = 12, .equityPercent = 100});

static void BM_SensitivityTable7x7(benchmark::State& state) {
    const BudgetInputs inputs = defaultCase().inputs;
    const LocaleFormat fmt = usEnglish();
    for (auto _ : state) {
        SensitivityTable table =
            sensitivityTable(inputs, axisAround(InputId::sellingPrice, 7500, 100, 7),
                             axisAround(InputId::rationCharge, 12000, 1000, 7), fmt);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_SensitivityTable7x7);

// The Risk tab recalculates the four strategies after each change of the form, off the GUI
// thread; the target is 20 ms for all four.
static void priceRiskOfDefaultCase(benchmark::State& state, RiskInputs risk) {
    const BudgetInputs inputs = defaultCase().inputs;
    for (auto _ : state) {
        PriceRisk result = priceRisk(inputs, risk);
        benchmark::DoNotOptimize(result);
    }
}

// What the tab's worker does: the figures and the chart's four curves of 101 points.
static void riskTabRecalculation(benchmark::State& state) {
    const BudgetInputs inputs = defaultCase().inputs;
    const RiskInputs risk{.basisSd = 1.5, .put = PriceFloor{74, 1.8}, .lrp = PriceFloor{73, 1.1}};
    for (auto _ : state) {
        const RiskModel model = riskModel(inputs, risk);
        PriceRisk figures = summarize(model, risk.target);
        std::vector<CumulativeCurve> curves = cumulativeCurves(model, 101);
        benchmark::DoNotOptimize(figures);
        benchmark::DoNotOptimize(curves);
    }
}
BENCHMARK(riskTabRecalculation)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(priceRiskOfDefaultCase, FourStrategiesNoBasisRisk,
                  RiskInputs{.put = PriceFloor{74, 1.8}, .lrp = PriceFloor{73, 1.1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(priceRiskOfDefaultCase, FourStrategiesWithBasisRisk,
                  RiskInputs{
                      .basisSd = 1.5, .put = PriceFloor{74, 1.8}, .lrp = PriceFloor{73, 1.1}})
    ->Unit(benchmark::kMillisecond);
