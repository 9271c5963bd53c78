"""Fixed-seed random sweep of `varelto-cli report` against the reference in budget_ref.py.

    python3 crosscheck.py build/varelto-cli [--seed 7] [--count 600] [--near-ties 300] [--show 5]

Every case runs the program once under one locale (LC_ALL) and compares stdout, stderr and the
exit status with the reference, byte for byte. Mismatches are printed with a command line that
reproduces them; any mismatch fails the run.
"""

import argparse
import os
import random
import shlex
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

sys.dont_write_bytecode = True  # keep the source folder clean
import budget_ref as ref  # noqa: E402

# The environment's locale settings, as shell assignments, and what they mean; LC_ALL wins over
# LANG.
LOCALES = {"LC_ALL=C": ref.US, "LC_ALL=en_US.UTF-8": ref.US, "LC_ALL=de_DE.UTF-8": ref.DE,
           "LANG=de_DE.UTF-8": ref.DE, "LANG=de_DE.UTF-8 LC_ALL=en_US.UTF-8": ref.US}

# Texts that sit on a rounding tie, or just off one, after scaling.
TIES = ["0.35", "0.25", "0.75", "1.15", "7.65", "0.125", "0.135", "2.675", "1.005", "0.005",
        "0.015", "4.445", "9.995", "0.05", "0.45", "2.5", "149.995", "999.995", "1000.005",
        "0.0050000000000000001", "1.00499999999999", "24.995"]
GARBAGE = ["abc", "-", "+", "1..2", "--1", "+-1", "1e", "e1", "1 2", "\t1", "1_0", "0x10",
           "1,000.5", "1.000,5", "$5", "5$", "NaN", "inf", "1d2", " . ", "..", "1e5e5", "½"]
HUGE = ["1e400", "-1e400", "1E309", "9" * 400, "1e99999999999999999999", "1.8e308",
        "1.7976931348623159e308", "-2e308"]
TINY = ["1e-400", "-1e-400", "4.9e-324", "-1e-99999999999", "0e999999"]


def decimal_text(rng, row, sep):
    choice = rng.random()
    hi = row.highest
    if choice < 0.30:  # in range, up to three decimals
        value = rng.uniform(row.lowest, hi)
        text = ("%." + str(rng.choice([0, 1, 2, 3])) + "f") % value
    elif choice < 0.42:
        text = rng.choice(TIES)
    elif choice < 0.52:  # exponents and odd but valid forms
        text = rng.choice(["1e1", "2.5E-1", "1E", "1e+", "1e-", ".5e+1", "5.", ".", ".e3",
                           "-0", "+0", "-.0", "0.1E1", "1000e-2", "0.00001e3", "5e-1"])
    elif choice < 0.60:  # blanks
        value = "%.2f" % rng.uniform(0, hi)
        text = " " * rng.randint(0, 3) + value + " " * rng.randint(0, 3)
    elif choice < 0.70:  # out of range, both sides, and just past the ends
        text = rng.choice(["-0.01", "-1", "%.3f" % (hi + 0.001), "%g" % (hi * 10), "1e3",
                           "0.09", "0.0999999999", "-1e-3", "%r" % (hi + 1e-12)])
    elif choice < 0.78:  # the wrong separator, thousands separators
        text = rng.choice(["1,5", "1.5", "1,000", "0,1", "2.675", "2,675"])
        return text  # not re-separated: the point is the literal separator
    elif choice < 0.86:
        text = rng.choice(GARBAGE)
        return text
    elif choice < 0.92:
        text = rng.choice(HUGE + TINY)
    elif choice < 0.96:
        text = ""
    else:  # the extremes of the range, as the box would show them
        text = ref.display_text(row, rng.choice([row.min_pos, row.max_pos]), ref.US)
    return text.replace(".", sep) if sep != "." else text


def whole_text(rng, row):
    choice = rng.random()
    if choice < 0.35:
        return str(rng.randint(0, int(row.highest)))
    if choice < 0.45:
        return " " * rng.randint(1, 3) + str(rng.randint(0, 1500))
    if choice < 0.55:
        value = rng.randint(0, 1500)
        return rng.choice(["$%X", "$%x", "x%X", "X%x", "0x%X", "0X%x", "$%08X"]) % value
    if choice < 0.65:
        return rng.choice(["-1", "+700", "-0", "0", "1001", "1501", "2147483647", "2147483648",
                           "-2147483648", "-2147483649", "99999999999", "0000700"])
    if choice < 0.85:
        return rng.choice(["700 ", "700.0", "7e2", "-$10", "$", "0x", "$FFFFFFFF", "$80000000",
                           "$7FFFFFFF", "$123456789", "+ 7", "abc", "1,000", "x-1", "0x+1",
                           " $10", "$ 10", "--5", "$G"])
    if choice < 0.93:
        return ""
    return str(rng.choice([row.min_pos, row.max_pos]))


def position_value(rng, row):
    choice = rng.random()
    if choice < 0.55:
        return rng.randint(row.min_pos, row.max_pos)
    if choice < 0.80:
        return rng.choice([row.min_pos, row.max_pos, row.default_pos])
    return rng.choice([row.min_pos - 1, row.max_pos + 1, -1000, row.max_pos * 7,
                       2147483647, -2147483648])


def weights(rng):
    """A weight scenario: zeros, equal, EndWt below BeginWt (and below the shrunk weight)."""
    begin = rng.choice([0, 0, 1, 10, 300, 700, 1000, rng.randint(0, 1000)])
    end = rng.choice([0, begin, begin, max(begin - rng.randint(1, 40), 0), rng.randint(0, 1500),
                      1500])
    return [("pos", "BeginWt", begin), ("pos", "EndWt", end)]


def random_case(rng):
    ops = []
    if rng.random() < 0.35:
        ops += weights(rng)
    if rng.random() < 0.15:  # every per-head charge at zero, for 0/0 at the break-even steps
        ops += [("pos", k, 0) for k in ("ProcCharge", "Vet", "Haul", "Misc", "rationCharge")]
    locale_name = rng.choice(list(LOCALES))
    sep = LOCALES[locale_name].decimal
    for _ in range(rng.choice([0, 1, 1, 2, 3, 4])):
        row = ref.INPUTS[rng.choice(ref.ORDER)]
        if rng.random() < 0.4:
            ops.append(("pos", row.id, position_value(rng, row)))
        else:
            text = whole_text(rng, row) if row.whole else decimal_text(rng, row, sep)
            ops.append(("set", row.id, text))
    rng.shuffle(ops) if rng.random() < 0.2 else None
    year = rng.choice([1999, 2000, 2024, 2026, rng.randint(1900, 2099)])
    month = rng.randint(1, 12)
    day = rng.randint(1, [31, 29 if year % 4 == 0 and (year % 100 or year % 400 == 0) else 28,
                          31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1])
    return locale_name, ops, (year, month, day)


def fixed_cases():
    """Cases every run includes: the worked budgets, the failure kinds and the typed ties."""
    d = (2024, 3, 5)
    zero_charges = [("pos", k, 0) for k in ("ProcCharge", "Vet", "Haul", "Misc")]
    cases = [[], [("pos", "dayYard", 35), ("pos", "PregCheck", 300), ("pos", "HaulS", 450),
                  ("pos", "SellPrice", 6800)],
             [("pos", "BeginWt", 0), ("pos", "EndWt", 1500), ("pos", "ADG", 1)],
             [("pos", "EndWt", 690)], [("pos", "EndWt", 692)], [("pos", "EndWt", 700)],
             [("pos", "EndWt", 0)], [("pos", "EndWt", 0), ("pos", "BeginWt", 0)] + zero_charges,
             [("set", "ADG", "")], [("set", "BeginWt", "")], [("set", "ADG", "0.35")]]
    # Value at sale lands on the nearest double just below a cent tie, close enough that the
    # 18-digit stage rounds it up: 0.6745 x 1490 -> 1005.005 -> $1,005.01.
    cases += [[("pos", "SellPrice", p), ("pos", "EndWt", w)]
              for p, w in ((6745, 1490), (7413, 1350), (8175, 1226), (6919, 1450))]
    result = [(name, ops, d) for name in LOCALES for ops in cases]
    # Every decimal input typed with the same tie at once, so that the report shows them all.
    for name, loc in LOCALES.items():
        for tie in TIES:
            value = float(tie)
            ops = [("set", row.id, tie.replace(".", loc.decimal)) for row in ref.TABLE
                   if not row.whole and row.lowest <= value <= row.highest]
            result.append((name, ops, d))
    return result


def near_tie_cases(rng, count):
    """Random whole cases (every position set) whose results sit within a few units of the last
    bit of a tie at their shown decimals: there one ulp off, from a changed order of operations
    or a missed wide sum, changes the text."""
    found = []
    while len(found) < count:
        pos = {row.id: rng.randint(row.min_pos, row.max_pos) if rng.random() < 0.85
               else rng.choice([row.min_pos, row.max_pos]) for row in ref.TABLE}
        budget = ref.compute_budget(pos)
        for name, value in budget.values.items():
            x = abs(value) * (1 if name == "noDays" else 100)
            if abs(x - int(x) - 0.5) <= 1e-12 * max(1.0, x):
                ops = [("pos", k, p) for k, p in pos.items()]
                found.append((rng.choice(list(LOCALES)), ops, (2026, 12, 15)))
                break
    return found


def command(binary, ops, date):
    args = [binary, "report", "--date", "%04d-%02d-%02d" % date]
    for op, ident, arg in ops:
        args += ["--" + op, "%s=%s" % (ident, arg)]
    return args


def environment(locale_name):
    env = {k: v for k, v in os.environ.items()
           if not (k.startswith("LC_") or k in ("LANG", "LANGUAGE"))}
    env.update(assignment.split("=", 1) for assignment in locale_name.split())
    return env


def run_case(binary, case):
    locale_name, ops, date = case
    args = command(binary, ops, date)
    # A scratch working directory: the report must not need, or touch, a case file.
    with tempfile.TemporaryDirectory() as scratch:
        done = subprocess.run(args, env=environment(locale_name), capture_output=True,
                              timeout=30, cwd=scratch)
    actual = (done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace"),
              done.returncode)
    expected = ref.expected_report(ops, date, LOCALES[locale_name])
    return args, locale_name, expected, actual


def describe(args, locale_name, expected, actual):
    lines = ["MISMATCH: %s %s" % (locale_name, " ".join(shlex.quote(a) for a in args))]
    if expected[2] != actual[2]:
        lines.append("  exit status: expected %d, got %d" % (expected[2], actual[2]))
    for stream, want, got in (("stdout", expected[0], actual[0]),
                              ("stderr", expected[1], actual[1])):
        if want == got:
            continue
        want_lines, got_lines = want.split("\n"), got.split("\n")
        for i in range(max(len(want_lines), len(got_lines))):
            w = want_lines[i] if i < len(want_lines) else "<none>"
            g = got_lines[i] if i < len(got_lines) else "<none>"
            if w != g:
                lines.append("  %s line %d: expected %r" % (stream, i, w))
                lines.append("  %s line %d:      got %r" % (stream, i, g))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--seed", type=int, default=20240305)
    parser.add_argument("--count", type=int, default=600, help="random cases")
    parser.add_argument("--near-ties", type=int, default=300, help="cases near a rounding tie")
    parser.add_argument("--show", type=int, default=10, help="mismatches printed in full")
    parser.add_argument("--jobs", type=int, default=2)
    options = parser.parse_args()
    options.binary = os.path.abspath(options.binary)

    rng = random.Random(options.seed)
    cases = (fixed_cases() + near_tie_cases(rng, options.near_ties)
             + [random_case(rng) for _ in range(options.count)])
    started = time.monotonic()
    with ThreadPoolExecutor(max_workers=options.jobs) as pool:
        outcomes = list(pool.map(lambda c: run_case(options.binary, c), cases))
    mismatches = [o for o in outcomes if o[2] != o[3]]
    for outcome in mismatches[:options.show]:
        print(describe(*outcome))
    statuses = {}
    for outcome in outcomes:
        statuses[outcome[2][2]] = statuses.get(outcome[2][2], 0) + 1
    print("%d cases in %.1f s, expected exit statuses %s; %d mismatches"
          % (len(cases), time.monotonic() - started, dict(sorted(statuses.items())),
             len(mismatches)))
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
