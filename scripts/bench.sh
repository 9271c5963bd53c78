#!/bin/sh
# Builds Varelto (Release) and measures it. Prints one Markdown table.
#
# - Per-layer Google Benchmark binaries under bench/: five repetitions, medians.
# - Whole programs, each against a yardstick timed beside it in the same run, alternating one
#   run of each, PAIRS pairs (at least 11); the figure is the median of the per-pair ratios,
#   shown with the medians of the absolute times:
#     the window, exec to first painted frame under Xvfb, against a bare maximized QLabel
#     window built here with the same Qt and flags (bench/startup/bare_window.cpp);
#     `varelto-cli report` and `varelto-cli export --format csv` of 10,000 cases, exec to
#     exit, against /bin/true; and export of 1,000,000 records, time and peak memory
#     (bench/cli/export_stream.sh).
#
#   sh scripts/bench.sh                   # build in build-bench, run everything
#   PAIRS=21 sh scripts/bench.sh          # more pairs
#   ONLY="window cli" sh scripts/bench.sh # any of: layers cli window
#   BENCH_BUILD=dir sh scripts/bench.sh
#   BENCH_LOCALE=de_DE.UTF-8 sh ...       # the locale the command-line rows run in
#   BENCH_CLI=path/varelto-cli sh ...     # time another build of the command
#   BENCH_APP=path/varelto sh ...         # time another build of the window
#   BENCH_NICE=-10 sh ...                 # run the X server and the timed programs at this
#                                         # nice level (negative needs root): steadier figures
#                                         # on a machine that other jobs keep busy
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BENCH_BUILD:-build-bench}
case $build in /*) ;; *) build=$root/$build ;; esac
pairs=${PAIRS:-11}
[ "$pairs" -ge 11 ] || pairs=11
only=${ONLY:-layers cli window}
cli_locale=${BENCH_LOCALE:-en_US.UTF-8}
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
prio=""
[ -z "${BENCH_NICE:-}" ] || prio="nice -n $BENCH_NICE"
wants() { case " $only " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }

sh scripts/deps.sh test >&2
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DVARELTO_WITH_BENCH=ON >/dev/null
cmake --build "$build" -j"$jobs" >&2

out=$build/bench-results
rm -rf "$out"
mkdir -p "$out"
machine=$(grep -m1 '^model name' /proc/cpuinfo | sed 's/^model name[[:space:]]*:[[:space:]]*//')
[ -n "$machine" ] || machine=$(uname -m)
rows=$out/rows.tsv
: >"$rows"
timers=$build/bench/startup
work=$(mktemp -d)
xvfb=""
trap '[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT INT TERM

# One row from a file of pairs "what-ms yardstick-ms [what-kB yardstick-kB]", one per line.
pair_row() { # file what yardstick goal
    python3 - "$@" >>"$rows" <<'EOF'
import statistics, sys
path, what, yardstick, goal = sys.argv[1:5]
pairs = [list(map(float, l.split())) for l in open(path) if l.strip()]
if not pairs:
    sys.exit(f"{what}: no run succeeded")
ratio = statistics.median(p[0] / p[1] for p in pairs)
a, b = statistics.median(p[0] for p in pairs), statistics.median(p[1] for p in pairs)
fmt = lambda ms: f"{ms:.0f} ms" if ms >= 20 else f"{ms:.1f} ms"
lo, hi = min(p[0] / p[1] for p in pairs), max(p[0] / p[1] for p in pairs)
print(f"{what}\t{ratio:.2f}x ({fmt(a)} vs {fmt(b)} {yardstick}; "
      f"{len(pairs)} pairs, ratios {lo:.2f}-{hi:.2f})\t{goal}")
if len(pairs[0]) >= 4:
    mb = statistics.median(p[2] for p in pairs) / 1024
    print(f"{what}: resident memory\t{mb:.1f} MB (median of {len(pairs)})\t-")
EOF
}

# --- per-layer benchmarks ---------------------------------------------------------------------
if wants layers; then
    for bin in $(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort); do
        name=$(basename "$bin")
        echo "running $name" >&2
        "$bin" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
            --benchmark_out="$out/$name.json" --benchmark_out_format=json >&2
        python3 - "$out/$name.json" >>"$rows" <<'EOF'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    ns = b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
    t, unit = next((ns / f, u) for f, u in ((1e9, "s"), (1e6, "ms"), (1e3, "us"), (1, "ns"))
                   if ns >= f or u == "ns")
    print(f"{b['run_name']}\t{t:.3g} {unit} (real, median of 5)\t-")
EOF
    done
fi

# --- the command line against /bin/true -------------------------------------------------------
# Each run exec to exit (bench/startup/exectime.cpp), output to a file, in a directory of its
# own; one run of the command, then one of /bin/true.
cli_pairs() { # result-file out-file command...
    result=$1 sink=$2
    shift 2
    i=0
    while [ "$i" -lt "$pairs" ]; do
        a=$(cd "$work" && LC_ALL=$cli_locale $prio "$timers/exectime" --out "$sink" "$@") ||
            { echo "run $i of $* failed" >&2; i=$((i + 1)); continue; }
        b=$(cd "$work" && LC_ALL=$cli_locale $prio "$timers/exectime" /bin/true)
        echo "${a% *} ${b% *} ${a#* } ${b#* }" >>"$result"
        i=$((i + 1))
    done
}
if wants cli; then
    cli=${BENCH_CLI:-$build/varelto-cli}
    echo "timing varelto-cli against /bin/true ($pairs pairs)" >&2
    "$timers/exectime" "$cli" report >/dev/null # warm the page cache
    cli_pairs "$out/report.txt" /dev/null "$cli" report
    pair_row "$out/report.txt" "\`varelto-cli report\`, exec to exit ($cli_locale)" \
        "/bin/true" "<= 3x"

    # 10,000 cases, every name distinct: one record saved by the command, copied under new names.
    (cd "$work" && "$cli" save "Case 0" --file one.dat)
    python3 - "$work/one.dat" "$work/cases.dat" <<'EOF'
import sys
record = open(sys.argv[1], "rb").read()
assert len(record) == 100
with open(sys.argv[2], "wb") as f:
    for i in range(10000):
        name = f"Case {i}".encode()
        f.write(bytes([len(name)]) + name.ljust(31, b"\0") + record[32:])
EOF
    cli_pairs "$out/export.txt" "$work/export.csv" "$cli" export --format csv --file "$work/cases.dat"
    [ "$(wc -l <"$work/export.csv")" -gt 10000 ] || { echo "export wrote too few lines" >&2; exit 1; }
    pair_row "$out/export.txt" "\`varelto-cli export --format csv\`, 10,000 cases, exec to exit" \
        "/bin/true" "<= 10x"
    # A million records: time and peak resident memory (the rows stream; memory stays flat).
    ONLY_LARGE=1 TSV=1 sh bench/cli/export_stream.sh "$cli" csv >>"$rows"
fi

# --- the window against a bare Qt window --------------------------------------------------------
if wants window; then
    display=""
    n=90
    while [ "$n" -lt 190 ]; do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
        n=$((n + 1))
    done
    [ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
    $prio Xvfb "$display" -screen 0 1920x1080x24 -br -nolisten tcp >"$out/xvfb.log" 2>&1 &
    xvfb=$!
    i=0
    until DISPLAY=$display xdpyinfo >/dev/null 2>&1; do
        i=$((i + 1))
        [ "$i" -lt 100 ] || { echo "Xvfb did not start" >&2; exit 1; }
        sleep 0.1
    done

    app=${BENCH_APP:-$build/varelto}
    # Each run in a fresh directory, so the program starts as a new user would start it.
    # startwatch prints "ms VmRSS-kB VmHWM-kB cpu-ms"; its default probe lies over the title panel's
    # heading, the bare window paints its label in its top left corner.
    watch() {
        dir=$(mktemp -d -p "$work")
        mkdir -m 700 "$dir/runtime"
        (cd "$dir" && DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$dir/runtime \
            $prio "$timers/startwatch" "$@")
        rm -rf "$dir"
    }
    echo "timing the window against a bare Qt window ($pairs pairs)" >&2
    i=0
    while [ "$i" -lt "$pairs" ]; do
        if a=$(watch "$app") && b=$(watch --probe 0,0,64 "$timers/bare_window"); then
            echo "$a $b" | awk '{ print $1, $5, $2, $6 }' >>"$out/window.txt"
            echo "$a $b" | awk '{ print $4, $8 }' >>"$out/window-cpu.txt"
        else
            echo "start-up pair $i failed" >&2
        fi
        i=$((i + 1))
    done
    pair_row "$out/window.txt" "window start-up, exec to first painted frame (Xvfb 1920x1080)" \
        "bare QLabel window" "<= 1.5x"
    pair_row "$out/window-cpu.txt" "window start-up, processor time of all threads to first frame" \
        "bare QLabel window" "-"
fi

# --- the table ----------------------------------------------------------------------------------
echo "| What | Median (ratio to yardstick, absolute vs yardstick) | Goal | Machine |"
echo "|---|---|---|---|"
while IFS='	' read -r what median target; do
    echo "| $what | $median | $target | $machine |"
done <"$rows"
echo
echo "Reproduce: PAIRS=$pairs ONLY=\"$only\" BENCH_LOCALE=$cli_locale${BENCH_CLI:+ BENCH_CLI=$BENCH_CLI}${BENCH_APP:+ BENCH_APP=$BENCH_APP}${BENCH_NICE:+ BENCH_NICE=$BENCH_NICE} sh scripts/bench.sh"
