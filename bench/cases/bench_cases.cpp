// A case file of 100,000 records (10 MB): listing and opening one case are one pass each;
// deleting the first record moves all the others. Export's copy is timed on 10^6 records.
#include "cases/case_store.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using varelto::CaseStore;

namespace {

constexpr int kRecords = 100000;

// Zero-padded to six digits, so every name has the same length and none repeats: 50000 gives "Case
// 050000". i must stay below 1,000,000, because the unsigned pad length would wrap with a seventh
// digit.
std::string caseName(int i) {
    std::string digits = std::to_string(i);
    return "Case " + std::string(6 - digits.size(), '0') + digits;
}

// Replaces varelto.dat in the current folder, so the working directory must already be the
// temporary one. Position 0 takes the record's index, which makes the inputs differ as well as the
// names.
void writeBigFile() {
    std::string all;
    all.reserve(static_cast<std::size_t>(kRecords) * varelto::kRecordSize);
    varelto::BudgetInputs inputs;
    for (int i = 0; i < kRecords; ++i) {
        inputs.positions[0] = i;
        const auto record = varelto::makeCaseRecord(caseName(i), inputs);
        all.append(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
    }
    // The unnamed stream is closed at the end of this statement, so the file is complete before a
    // benchmark opens it.
    std::ofstream("varelto.dat", std::ios::binary | std::ios::trunc) << all;
}

// The working directory of the whole run: a fresh temporary folder.
class BigFile {
  public:
    BigFile() {
        // A writable array, since mkdtemp puts the real folder name over the X's in place.
        char name[] = "/tmp/varelto-bench-XXXXXX";
        if (::mkdtemp(name) == nullptr) std::abort();
        dir_ = name;
        fs::current_path(dir_);
        writeBigFile();
    }
    ~BigFile() {
        // Step out first, so that the folder being removed is no longer the working directory.
        fs::current_path("/");
        fs::remove_all(dir_);
    }

  private:
    fs::path dir_;
};

void BM_ListCaseNames(benchmark::State& state) {
    CaseStore store;
    for (auto _ : state) {
        // Opening and closing stay inside the timed loop: their cost is part of each listing.
        store.openCaseFile();
        benchmark::DoNotOptimize(store.listCaseNames());
        store.closeCaseFile();
    }
}
BENCHMARK(BM_ListCaseNames)->Unit(benchmark::kMillisecond);

void BM_OpenOneCase(benchmark::State& state) {
    CaseStore store;
    // The middle record, "Case 050000". Names are unique, so any count of matches but 1 means that
    // the file or the search is wrong.
    const std::string name = caseName(kRecords / 2);
    for (auto _ : state) {
        int found = 0;
        store.openCaseFile();
        store.forEachCaseNamed(name, [&](const varelto::CaseRecord&) { ++found; });
        store.closeCaseFile();
        if (found != 1) state.SkipWithError("the case was not found");
    }
}
BENCHMARK(BM_OpenOneCase)->Unit(benchmark::kMillisecond);

void BM_DeleteFirstRecord(benchmark::State& state) {
    CaseStore store;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs the full file again, or the deletions would add up and "Case 000000"
        // would be gone after the first; the rewrite is kept out of the time.
        writeBigFile();
        state.ResumeTiming();
        store.openCaseFile();
        store.deleteFirstCaseNamed(caseName(0));
        store.closeCaseFile();
    }
    if (fs::file_size("varelto.dat") != (kRecords - 1) * std::uintmax_t{varelto::kRecordSize})
        state.SkipWithError("the file was not shortened by one record");
    // Put the deleted record back: the snapshot benchmark builds its million records from ten
    // copies of this file.
    writeBigFile();
}
BENCHMARK(BM_DeleteFirstRecord)->Unit(benchmark::kMillisecond)->Iterations(5);

// What export copies under the shared lock before it writes a row: 10^6 records (100 MB) into
// an unnamed file in the temporary folder.
void BM_SnapshotOfAMillionRecords(benchmark::State& state) {
    {
        // The inner scope closes both streams, flushing the last of the output, before the store
        // opens the file.
        std::ifstream in("varelto.dat", std::ios::binary);
        const std::string tenth(std::istreambuf_iterator<char>(in), {});
        std::ofstream out("million.dat", std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 10; ++i)
            out << tenth;
    }
    CaseStore store("million.dat");
    store.openCaseFile();
    const std::string temporary = fs::temp_directory_path().string();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.snapshot(temporary));
    store.closeCaseFile();
    fs::remove("million.dat");
}
BENCHMARK(BM_SnapshotOfAMillionRecords)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Created only after the arguments are accepted, so a mistyped option leaves no folder behind;
    // it must outlive the run, as the benchmarks use relative file names.
    const BigFile file;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
