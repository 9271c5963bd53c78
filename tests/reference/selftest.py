"""Checks the reference itself against the worked budgets, the format examples and the typed-text
examples, so that a fault in the reference shows here and not as a false alarm in the sweep."""

import sys
import unittest
from fractions import Fraction

sys.dont_write_bytecode = True  # keep the source folder clean
import budget_ref as ref  # noqa: E402
from budget_ref import DE, INPUTS, US  # noqa: E402


def case(**changes):
    pos = ref.default_positions()
    pos.update(changes)
    return pos


# Values to six decimals and US texts; None: not computed.
EXAMPLE_A = {
    "noDays": (142.333333, "142"), "FRC": (194.712, "$194.71"), "FRCD": (1.368, "$1.37"),
    "Yardage": (0, "$0.00"), "intcalc": (31.860330, "$31.86"), "TVC": (245.572330, "$245.57"),
    "feedcostGain": (46.36, "$46.36"), "TCGain": (59.469602, "$59.47"),
    "saleval": (840, "$840.00"), "purchCost": (574, "$574.00"), "deathLoss": (4.2, "$4.20"),
    "Gret": (261.8, "$261.80"), "GretMV": (16.227670, "$16.23"),
    "BESell": (73.551101, "$73.55"), "BEpurch": (84.318239, "$84.32"),
}
EXAMPLE_B = {**EXAMPLE_A,
             "Yardage": (49.816667, "$49.82"), "intcalc": (33.201383, "$33.20"),
             "TVC": (304.230050, "$304.23"), "TCGain": (73.342393, "$73.34"),
             "saleval": (761.6, "$761.60"), "deathLoss": (3.808, "$3.81"),
             "Gret": (183.792, "$183.79"), "GretMV": (-120.438050, "($120.44)"),
             "BESell": (78.753397, "$78.75"), "BEpurch": (64.794564, "$64.79")}
EXAMPLE_C = {
    "noDays": (15000, "15,000"), "FRC": (684, "$684.00"), "FRCD": (0.0456, "$0.05"),
    "Yardage": (0, "$0.00"), "intcalc": (1733.424658, "$1,733.42"),
    "TVC": (2436.424658, "$2,436.42"), "feedcostGain": (45.6, "$45.60"),
    "TCGain": (162.803311, "$162.80"), "saleval": (1125, "$1,125.00"),
    "purchCost": (0, "$0.00"), "deathLoss": (5.625, "$5.63"), "Gret": (1119.375, "$1,119.38"),
    "GretMV": (-1317.049658, "($1,317.05)"), "BESell": (162.803311, "$162.80"),
}
EXAMPLE_D = {
    "noDays": (-1, " -1"), "FRC": (-1.368, "($1.37)"), "FRCD": (1.368, "$1.37"),
    "Yardage": (0, "$0.00"), "intcalc": (-0.191611, "($0.19)"), "TVC": (17.440389, "$17.44"),
    "feedcostGain": None, "TCGain": None, "saleval": (517.5, "$517.50"),
    "purchCost": (574, "$574.00"), "deathLoss": (2.5875, "$2.59"),
    "Gret": (-59.0875, "($59.09)"), "GretMV": (-76.527889, "($76.53)"),
    "BESell": (86.090998, "$86.09"),
}


class WorkedBudgets(unittest.TestCase):
    def check(self, pos, expected):
        budget = ref.compute_budget(pos)
        for name, want in expected.items():
            got = budget.values.get(name)
            if want is None:
                self.assertIsNone(got, name)
                continue
            self.assertAlmostEqual(got, want[0], places=6, msg=name)
            self.assertEqual(ref.result_text(name, got, US), want[1], name)
        return budget

    def test_examples(self):
        self.assertIsNone(self.check(case(), EXAMPLE_A).failure)
        self.assertIsNone(self.check(case(dayYard=35, PregCheck=300, HaulS=450, SellPrice=6800),
                                     EXAMPLE_B).failure)
        c = self.check(case(BeginWt=0, EndWt=1500, ADG=1), EXAMPLE_C)
        self.assertEqual((c.failure.step, c.failure.message), (15, ref.ZERO_DIVIDE))
        self.assertNotIn("BEpurch", c.values)
        d = self.check(case(EndWt=690), EXAMPLE_D)
        self.assertEqual(str(Fraction(d.values["Yardage"])), "0")
        self.assertEqual(str(d.values["Yardage"]), "-0.0")
        self.assertIn("BEpurch", d.values)

    def test_edges(self):
        equal = ref.compute_budget(case(EndWt=700))
        self.assertEqual(ref.format_days(equal.values["noDays"], US), "  2")
        self.assertNotIn("TCGain", equal.values)
        self.assertIn("BESell", equal.values)
        below = ref.compute_budget(case(EndWt=692)).values
        self.assertEqual(ref.format_days(below["noDays"], US), "  0")
        self.assertEqual(ref.format_money(below["FRC"], US), "($0.46)")
        zero = case(EndWt=0, BeginWt=0, ProcCharge=0, Vet=0, Haul=0, Misc=0)
        failure = ref.compute_budget(zero).failure
        self.assertEqual((failure.step, failure.message), (14, ref.INVALID_OP))
        failure = ref.compute_budget(case(EndWt=0)).failure
        self.assertEqual((failure.step, failure.message), (14, ref.ZERO_DIVIDE))

    def test_wide_sum_rounds_per_operation(self):
        # 2^64 + 1 - 1 keeps the 1 exactly, but a 64-bit significand loses it in the first step.
        big = float(2 ** 64)
        self.assertEqual(ref._braced(big, 1.0, -big, exact=True), 1.0)
        self.assertEqual(ref._braced(big, 1.0, -big), 0.0)
        self.assertEqual(ref.round_significand(Fraction(2 ** 64 + 3), 64), 2 ** 64 + 4)


class Formats(unittest.TestCase):
    def test_money(self):
        rows = [(0.125, "$0.13"), (2.675, "$2.67"), (1000.005, "$1,000.01"),
                (100.005, "$100.00"), (-0.004, "$0.00"), (-0.005, "($0.01)"),
                (1234.5, "$1,234.50"), (-1234.5, "($1,234.50)"), (0, "$0.00"), (-0.0, "$0.00"),
                (999.995, "$1,000.00"), (1234567.891, "$1,234,567.89"), (5.625, "$5.63")]
        for value, text in rows:
            self.assertEqual(ref.format_money(value, US), text, value)
        self.assertEqual(ref.format_money(1234.5, DE), "1.234,50 \u20ac")
        self.assertEqual(ref.format_money(-1234.5, DE), "-1.234,50 \u20ac")
        self.assertEqual(ref.format_money(0, ref.Locale(currency="")), " 0.00")
        self.assertEqual(ref.format_money(1234.5, ref.Locale(thousands="")), "$1234.50")

    def test_every_layout(self):
        for code, layout in enumerate(ref.NEGATIVE_LAYOUTS):
            want = layout.replace("\u00a4", "C").replace("1", "2.50")
            got = ref.format_money(-2.5, ref.Locale(currency="C", negative=code))
            self.assertEqual(got, want)
        self.assertEqual(ref.format_money(2.5, ref.Locale(currency="C", positive=2)), "C 2.50")
        self.assertEqual(ref.format_money(2.5, ref.Locale(currency="C", positive=9)), "2.50 C")
        self.assertEqual(ref.format_money(-2.5, ref.Locale(currency="C", negative=99)),
                         "(2.50 C)")

    def test_days_and_date(self):
        rows = [(142.333333, "142"), (98.5, " 99"), (-0.4, "  0"), (-5.5, " -6"),
                (15000, "15,000"), (2.5, "  3"), (-0.0, "  0")]
        for value, text in rows:
            self.assertEqual(ref.format_days(value, US), text, value)
        self.assertEqual(ref.format_date(2024, 3, 5, US), "5 Mar 2024")
        self.assertEqual(ref.format_date(2024, 3, 15, DE), "15 M\u00e4r 2024")


class Typed(unittest.TestCase):
    def test_display_text(self):
        pc, fc = INPUTS["ProcCharge"], INPUTS["FeedCon"]
        self.assertEqual([ref.display_text(pc, p, US) for p in (525, 500, 7, 0)],
                         ["5.25", "5", "0.07", "0"])
        self.assertEqual(ref.display_text(fc, 76, US), "7.6")
        self.assertEqual(ref.display_text(pc, 525, DE), "5,25")
        self.assertEqual(ref.display_text(INPUTS["EndWt"], 1120, US), "1120")
        self.assertEqual(ref.empty_text(INPUTS["ADG"], DE), "0,1")
        self.assertEqual(ref.empty_text(INPUTS["BeginWt"], US), "1")

    def test_round_trip(self):
        for row in ref.TABLE:
            for loc in (US, DE):
                for p in range(row.min_pos, row.max_pos + 1):
                    self.assertEqual(ref.check_typed(row, ref.display_text(row, p, loc), loc),
                                     ("accepted", p), (row.id, p))

    def test_check_typed(self):
        acc, rng = "accepted", ("range", None)
        rows = [
            ("rationCharge", "1000", (acc, 100000)), ("rationCharge", "1000.001", rng),
            ("rationCharge", "0", (acc, 0)),
            ("ADG", "0.1", (acc, 1)), ("ADG", "0.09", rng), ("ADG", "0", rng),
            ("ADG", "10", (acc, 100)), ("ADG", "10.01", rng),
            ("ADG", "0.35", (acc, 3)), ("ADG", "0.25", (acc, 2)), ("ADG", "0.75", (acc, 8)),
            ("ADG", "1.15", (acc, 11)), ("ADG", "7.65", (acc, 77)),
            ("ProcCharge", "0.125", (acc, 12)), ("ProcCharge", "0.135", (acc, 14)),
            ("ProcCharge", "2.675", (acc, 267)), ("ProcCharge", "1.005", (acc, 100)),
            ("ProcCharge", "  5.25  ", (acc, 525)), ("ProcCharge", ".", (acc, 0)),
            ("ProcCharge", "5.", (acc, 500)), ("ProcCharge", ".5", (acc, 50)),
            ("ProcCharge", "1e1", (acc, 1000)), ("ProcCharge", "1E", (acc, 100)),
            ("ProcCharge", "1e+", (acc, 100)), ("ProcCharge", "-0", (acc, 0)),
            ("ProcCharge", "1e-400", (acc, 0)), ("ProcCharge", "-1e-400", (acc, 0)),
            ("BeginWt", "0", (acc, 0)), ("BeginWt", "1001", rng), ("BeginWt", "-1", rng),
            ("BeginWt", "   700", (acc, 700)), ("BeginWt", "$2BC", (acc, 700)),
            ("BeginWt", "0x10", (acc, 16)), ("BeginWt", "$FFFFFFFF", rng),
            ("BeginWt", "2147483648", ("nan", "'2147483648' is not a valid integer value")),
            ("BeginWt", "-2147483648", rng),
        ]
        for ident, text, want in rows:
            self.assertEqual(ref.check_typed(INPUTS[ident], text, US), want, (ident, text))
        nan = ["-", "+", "", " ", "1,5", "1..5", "1.5.", "e5", "1e5x", "5 0", "\t5", "1_0"]
        for text in nan:
            self.assertEqual(ref.check_typed(INPUTS["Vet"], text, US),
                             ("nan", "'%s' is not a valid floating point value" % text), text)
        for text in ["700 ", "700.0", "-$10", "$", "0x", "$123456789", "+ 7", "1e2"]:
            self.assertEqual(ref.check_typed(INPUTS["EndWt"], text, US)[0], "nan", text)
        self.assertEqual(ref.check_typed(INPUTS["Vet"], "1e400", US),
                         ("overflow", "Floating point overflow"))
        self.assertEqual(ref.check_typed(INPUTS["Vet"], "5,25", DE), (acc, 525))
        self.assertEqual(ref.check_typed(INPUTS["Vet"], "5.25", DE)[0], "nan")


class CommandLine(unittest.TestCase):
    def test_default_report(self):
        out, err, status = ref.expected_report([], (2024, 3, 5), US)
        lines = out.split("\n")
        self.assertEqual((status, err, len(lines)), (0, "", 52))
        self.assertEqual(lines[:4], ["VARELTO - DATA AND RESULTS", "Default Screen",
                                     "5 Mar 2024", " "])
        self.assertEqual(lines[10], "Expected conversion, lb. feed per  lb. gain, = 7.6")
        self.assertEqual(lines[50], "Purchasing price = $84.32")

    def test_failures(self):
        self.assertEqual(ref.expected_report([("set", "ADG", "11")], (2024, 1, 1), US),
                         ("", "Retry\n\n%s\nuse a number between 0 and 10\n" % ref.ADG_INVALID,
                          2))
        self.assertEqual(ref.expected_report([("set", "EndWt", "0")], (2024, 1, 1), US),
                         ("", "Floating point division by zero.\n", 3))
        self.assertEqual(ref.expected_report([("set", "Vet", "x")], (2024, 1, 1), US),
                         ("", "'x' is not a valid floating point value.\n", 2))
        out = ref.expected_report([("pos", "ADG", 0), ("set", "Vet", "")], (2024, 1, 1), DE)[0]
        self.assertIn("Expected daily weight gain, lbs., = 0,1\n", out)
        self.assertIn("Vet, drugs and supplies, $ per head, = 0\n", out)


if __name__ == "__main__":
    unittest.main()
