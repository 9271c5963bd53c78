#!/bin/sh
# `varelto-cli export` as a user runs it, output to /dev/null:
#   - 1,000,000 records: wall time and peak resident memory (median of 3 runs, largest peak);
#   - 10,000 records against /bin/true: 11 alternating pairs, the medians and their ratio.
# The case files are built from two records that the program itself saved.
#
#   sh bench/cli/export_stream.sh [path/to/varelto-cli] [csv|json]
#   ONLY_LARGE=1 TSV=1 sh bench/cli/export_stream.sh ...   # the 10^6 row alone, as
#                                                          # "what<TAB>figure<TAB>target"
#   BEFORE=other/varelto-cli TRIPLES=31 sh bench/cli/export_stream.sh ...
#       # 10,000 records by another build, this one and /bin/true in turn: the medians of
#       # elapsed and processor time (user + system) and of the ratios, taken in the same run
set -eu
cli=${1:-build/varelto-cli}
format=${2:-csv}
[ -x "$cli" ] || { echo "no program at $cli (build first, or pass its path)" >&2; exit 2; }
python3 - "$cli" "$format" <<'PY'
import os, shutil, statistics, subprocess, sys, tempfile, time

cli, fmt = os.path.abspath(sys.argv[1]), sys.argv[2]
work = tempfile.mkdtemp(prefix="varelto-export-bench-")
try:
    seed = os.path.join(work, "seed.dat")
    for args in (["save", "Steers", "--set", "ADG=3.5"], ["save", "Heifers", "--pos", "EndWt=1500", "--set", "SellPrice=80"]):
        subprocess.run([cli, *args, "--file", seed], check=True)
    pair = open(seed, "rb").read()
    assert len(pair) == 200

    def case_file(records):
        path = os.path.join(work, f"{records}.dat")
        chunk = pair * 5000  # in pieces: a child forked from a big Python would count its size
        with open(path, "wb") as f:
            for _ in range(records // 10_000):
                f.write(chunk)
        return path

    def run(argv):
        """Wall seconds, the child's peak resident set in MB and its processor seconds."""
        start = time.perf_counter()
        with open(os.devnull, "wb") as sink:
            child = subprocess.Popen(argv, stdout=sink)
            _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            sys.exit(f"{argv} failed with status {child.returncode}")
        return elapsed, usage.ru_maxrss / 1024, usage.ru_utime + usage.ru_stime  # KB on Linux

    before = os.environ.get("BEFORE")
    if before:
        small = case_file(10_000)
        exports = [[os.path.abspath(before), "export", "--format", fmt, "--file", small],
                   [cli, "export", "--format", fmt, "--file", small]]
        triples = [[run(argv) for argv in exports + [["/bin/true"]]]
                   for _ in range(int(os.environ.get("TRIPLES", "31")))]
        med = statistics.median
        for k, what in ((0, "elapsed"), (2, "processor time")):
            old, new, true = ([t[i][k] * 1000 for t in triples] for i in range(3))
            print(f"export --format {fmt}, 10,000 records, {len(triples)} triples, {what}: "
                  f"before {med(old):.1f} ms ({med(o / t for o, t in zip(old, true)):.2f}x), "
                  f"after {med(new):.1f} ms ({med(n / t for n, t in zip(new, true)):.2f}x), "
                  f"/bin/true {med(true):.2f} ms; after/before "
                  f"{med(n / o for n, o in zip(new, old)):.2f}")
        sys.exit(0)

    big = case_file(1_000_000)
    runs = [run([cli, "export", "--format", fmt, "--file", big]) for _ in range(3)]
    seconds = statistics.median(r[0] for r in runs)
    peak = max(r[1] for r in runs)
    if os.environ.get("TSV") == "1":
        print(f"`varelto-cli export --format {fmt}`, 1,000,000 records\t{seconds:.2f} s "
              f"(median of 3)\t<= 5 s")
        print(f"`varelto-cli export --format {fmt}`, 1,000,000 records: peak resident\t"
              f"{peak:.1f} MB (largest of 3)\t<= 20 MB")
    else:
        print(f"export --format {fmt}, 1,000,000 records: {seconds:.2f} s (target <= 5 s), "
              f"peak resident {peak:.1f} MB (target <= 20 MB)")
    if os.environ.get("ONLY_LARGE") == "1":
        sys.exit(0)

    small = case_file(10_000)
    ours, true = [], []
    for _ in range(11):
        ours.append(run([cli, "export", "--format", fmt, "--file", small])[0])
        true.append(run(["/bin/true"])[0])
    a, b = statistics.median(ours), statistics.median(true)
    print(f"export --format {fmt}, 10,000 records: {a * 1000:.1f} ms against /bin/true "
          f"{b * 1000:.2f} ms: {a / b:.1f}x (target <= 10x)")
finally:
    shutil.rmtree(work)
PY
