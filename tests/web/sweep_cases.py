"""The reference sweep's cases with the texts the reference expects, as JSON for the node test
of the WebAssembly engine:

    python3 tests/web/sweep_cases.py [--seed 20240305] [--count 600] [--near-ties 300] > sweep.json

Each case: the locale's settings, the operations on the default case, the date, and the
command line's expected stdout, stderr and exit status (budget_ref.expected_report), control
characters in a message as typed rather than escaped for a terminal.
"""

import argparse
import json
import os
import random
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "reference"))
import budget_ref as ref  # noqa: E402
import crosscheck  # noqa: E402


def locale_settings(loc):
    return {"currencySymbol": loc.currency, "positiveCurrencyFormat": loc.positive,
            "negativeCurrencyFormat": loc.negative, "thousandSeparator": loc.thousands,
            "decimalSeparator": loc.decimal, "monthAbbreviations": list(loc.months)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=20240305)
    parser.add_argument("--count", type=int, default=600)
    parser.add_argument("--near-ties", type=int, default=300)
    options = parser.parse_args()
    rng = random.Random(options.seed)
    cases = (crosscheck.fixed_cases() + crosscheck.near_tie_cases(rng, options.near_ties)
             + [crosscheck.random_case(rng) for _ in range(options.count)])
    out = []
    for locale_name, ops, date in cases:
        loc = crosscheck.LOCALES[locale_name]
        # The engine's texts, before the command line escapes control characters for a terminal.
        stdout, stderr, status = ref.expected_report(ops, date, loc, escaped=False)
        out.append({"locale": locale_settings(loc), "localeName": locale_name,
                    "ops": [list(op) for op in ops], "date": list(date),
                    "expected": {"stdout": stdout, "stderr": stderr, "status": status},
                    "todayAcceptLine": ref.TODAY_ACCEPT_LINE})
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
