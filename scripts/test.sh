#!/bin/sh
# Builds everything and runs every test: unit, window (offscreen), command line, end-to-end,
# the Debian package; then the Release build with its unit, window and reference tests. Then the
# engine built for WebAssembly with its tests under node, and the web edition (scripts/web.sh
# test); the same unit
# and window tests under AddressSanitizer + UBSan, and a minute of fuzzing for each fuzz
# target. VARELTO_QUICK=1 stops after the first stage (the two builds).
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh test
# The developer build (warnings are errors) with every test.
cmake --preset dev >/dev/null
cmake --build --preset dev -j"$(nproc)"
ctest --preset dev -j"$(nproc)"

# Release (-O3), as a packager builds it: GCC warns there in ways it does not at -O2, and
# warnings are errors here too. The benchmarks are built too (not run), so that they keep
# building. Its unit and window tests and the sweep against the reference; the end-to-end and
# packaging tests ran above.
echo "== Release build (build-release)"
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
ctest --preset release -j"$(nproc)"
[ "${VARELTO_QUICK:-0}" = 1 ] && exit 0

# The engine alone for WebAssembly (Debian's emscripten), its tests run under node.
echo "== engine for WebAssembly (build-wasm)"
emcmake cmake -S . -B build-wasm -DVARELTO_WITH_UI=OFF -DBUILD_TESTING=ON \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build-wasm -j"$(nproc)"
ctest --test-dir build-wasm --output-on-failure -j"$(nproc)"

# The web edition: the engine in WebAssembly against the reference sweep under node, then the
# page in headless chromium.
echo "== the web edition (build-web)"
sh scripts/web.sh test

# Sanitizers: end-to-end and packaging tests are left out (they drive the installed program).
echo "== tests under AddressSanitizer + UndefinedBehaviorSanitizer (build-asan)"
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
ctest --preset asan

# Fuzzing: a short run of each target from its seeds; any crash fails the script and leaves
# its reproducer in build-fuzz/crashes/.
echo "== fuzzing, 60 s per target (build-fuzz)"
cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_typed fuzz_casefile fuzz_caselink
mkdir -p build-fuzz/crashes
for target in typed casefile caselink; do
    corpus=build-fuzz/corpus-$target
    mkdir -p "$corpus"
    case $target in
        typed) max_len=128 ;;
        casefile) max_len=512 ;;
        caselink) max_len=256 ;;
    esac
    ASAN_OPTIONS=quarantine_size_mb=16 ./build-fuzz/fuzz/fuzz_$target -max_total_time=60 \
        -max_len=$max_len -print_final_stats=1 -artifact_prefix=build-fuzz/crashes/$target- \
        "$corpus" fuzz/corpus/$target 2>build-fuzz/fuzz_$target.log ||
        { tail -n 40 build-fuzz/fuzz_$target.log; echo "fuzz_$target found a crash" >&2; exit 1; }
    grep -E '^stat::number_of_executed_units' build-fuzz/fuzz_$target.log | sed "s/^/fuzz_$target /"
done
echo "all stages passed"
