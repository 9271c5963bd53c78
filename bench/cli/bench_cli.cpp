// The commands in-process: one report, and export over case files of growing size (rows are
// written as records are read; bench/cli/export_stream.sh times the whole program).

#include "interchange/case_record.h"
#include "cli/cli.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Locale and date are fixed here, so the output does not vary with the machine or the day of the
// run.
const varelto::cli::Environment kEnvironment{varelto::usEnglish(), {2024, 3, 5}, "", ""};

void BM_Report(benchmark::State& state) {
    const std::vector<std::string> args = {"report", "--set", "ADG=3.5", "--pos", "EndWt=1200"};
    for (auto _ : state) {
        // New streams for each pass: a shared one would keep growing with the output of earlier
        // passes.
        std::ostringstream out;
        std::ostringstream err;
        benchmark::DoNotOptimize(varelto::cli::run(args, out, err, kEnvironment));
    }
}
BENCHMARK(BM_Report);

void BM_ExportCsv(benchmark::State& state) {
    // The process id in the name keeps two runs at the same time from overwriting each other's
    // file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("varelto-bench-cli-" + std::to_string(::getpid()) + ".dat"))
                                 .string();
    {
        // The scope closes the file before export reads it. Its record count is the benchmark's
        // argument: 100, 1,000 or 10,000.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        for (std::int64_t i = 0; i < state.range(0); ++i) {
            const varelto::CaseRecord record =
                varelto::makeCaseRecord("Case " + std::to_string(i), varelto::defaultCase().inputs);
            file.write(reinterpret_cast<const char*>(record.bytes.data()), varelto::kRecordSize);
        }
    }
    const std::vector<std::string> args = {"export", "--file", path};
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        benchmark::DoNotOptimize(varelto::cli::run(args, out, err, kEnvironment));
    }
    std::filesystem::remove(path);
    // Counts records, not runs, so the reported rate can be compared across file sizes: 5 passes
    // over 1,000 records make 5,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExportCsv)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
