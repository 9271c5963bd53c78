"""Independent reference for the budget: input table, typed-text checks, the fifteen steps,
display formats and the 51 report lines. Written from the written rules alone, in exact
arithmetic where the rules say "exact", so that it can judge the C++ model rather than echo it.

    >>> check_typed(INPUTS["ADG"], "0.35", US)
    ('accepted', 3)
    >>> format_money(-1234.5, US)
    '($1,234.50)'

Python floats are IEEE doubles with round-to-nearest; every double operation below is a single
Python operation, written in the order and grouping of the calculation table.
"""

import re
from dataclasses import dataclass, field, replace
from fractions import Fraction

# --------------------------------------------------------------------------------------------
# Locale settings


@dataclass(frozen=True)
class Locale:
    currency: str = "$"
    positive: int = 0
    negative: int = 0
    thousands: str = ","
    decimal: str = "."
    months: tuple = ("Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
                     "Nov", "Dec")


US = Locale()
DE = Locale(currency="\u20ac", positive=3, negative=8, thousands=".", decimal=",",
            months=("Jan", "Feb", "M\u00e4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt",
                    "Nov", "Dez"))

# --------------------------------------------------------------------------------------------
# Input table


@dataclass(frozen=True)
class Input:
    id: str
    whole: bool
    scale: int
    divisor: int
    min_pos: int
    max_pos: int
    default_pos: int
    lowest: float
    highest: float
    empty_pos: int
    invalid_line: str
    range_line: str


_CENTS = "use a number between $0.00 and 10.00"
# The third lines for ADG and FeedCon are the program's own wording (the one text that cannot
# be derived independently); every other text is as the input table states it.
ADG_INVALID = "Daily gain is invalid"
FEEDCON_INVALID = "Feed conversion is invalid"

TABLE = [
    Input("rationCharge", False, 100, 100, 0, 100000, 12000, 0.0, 1000.0, 0,
          "Ration charge is invalid", "use a number between $1 and $1000.00"),
    Input("dayYard", False, 100, 100, 0, 1000, 0, 0.0, 10.0, 0, "Yardage charge is invalid",
          "use a number between $1 and $10.00"),
    Input("BeginWt", True, 1, 1, 0, 1000, 700, 0.0, 1000.0, 1, "Beginning weight is invalid",
          "use a number between 1 and 1000"),
    Input("EndWt", True, 1, 1, 0, 1500, 1120, 0.0, 1500.0, 1, "Ending weight is invalid",
          "use a number between 1 and 1500"),
    Input("ADG", False, 10, 10, 1, 100, 30, 0.1, 10.0, 1, ADG_INVALID,
          "use a number between 0 and 10"),
    Input("FeedCon", False, 10, 10, 0, 100, 76, 0.0, 10.0, 0, FEEDCON_INVALID,
          "use a number between 0 and 10"),
    Input("Shrink", False, 10, 1000, 0, 100, 10, 0.0, 10.0, 0, "Shrink is invalid",
          "use a number between 0.0 and 10.0"),
    Input("Death", False, 10, 1000, 0, 100, 5, 0.0, 10.0, 0, "Expected death loss % is invalid",
          "use a number between 0.0 and 10.0"),
    Input("ProcCharge", False, 100, 100, 0, 1000, 525, 0.0, 10.0, 0,
          "Processing charge is invalid", _CENTS),
    Input("Interest", False, 100, 10000, 0, 2500, 1200, 0.0, 25.0, 0,
          "Interest rate % is invalid", "use a number between 0.00 and 25.00"),
    Input("PurchPrice", False, 100, 10000, 0, 15000, 8200, 0.0, 150.0, 0,
          "Purchase price  is invalid", "use a number between $0.00 and 150.00"),
    Input("SellPrice", False, 100, 10000, 0, 15000, 7500, 0.0, 150.0, 0, "Sell price is invalid",
          "use a number between $0.00 and 150.00"),
    Input("PregCheck", False, 100, 100, 0, 1000, 0, 0.0, 10.0, 0,
          "Preg check charge is invalid", _CENTS),
    Input("Vet", False, 100, 100, 0, 1000, 500, 0.0, 10.0, 0,
          "Veterinary check charge is invalid", _CENTS),
    Input("Haul", False, 100, 100, 0, 1000, 675, 0.0, 10.0, 0, "Hauling charge is invalid",
          _CENTS),
    Input("HaulS", False, 100, 100, 0, 1000, 0, 0.0, 10.0, 0, "Hauling charge is invalid",
          _CENTS),
    Input("Misc", False, 100, 100, 0, 1000, 200, 0.0, 10.0, 0,
          "Miscellaneous charge is invalid", _CENTS),
]
INPUTS = {row.id: row for row in TABLE}
ORDER = [row.id for row in TABLE]


def default_positions():
    return {row.id: row.default_pos for row in TABLE}


def clamp(row, pos):
    return min(max(pos, row.min_pos), row.max_pos)


def calc_value(row, pos):
    # int / int is the correctly rounded quotient; the weights stay exact integers.
    return pos if row.whole else pos / row.divisor


# --------------------------------------------------------------------------------------------
# Display text of a position


def display_text(row, pos, loc):
    if row.whole:
        return str(pos)
    # FloatToStr: general format, at most 15 significant digits, trailing zeros dropped. Python's
    # "%g" is correctly rounded and ignores the process locale.
    return ("%.15g" % (pos / row.scale)).replace(".", loc.decimal)


# --------------------------------------------------------------------------------------------
# Exact rounding helpers


def _round_half_even(q):
    floor = q.numerator // q.denominator
    rest = q - floor
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and floor % 2 == 1):
        return floor + 1
    return floor


def _round_half_away(q):
    """q >= 0."""
    return (q + Fraction(1, 2)).__floor__()


def _decimal_exponent(q):
    """The e with 10^(e-1) <= q < 10^e, for q > 0."""
    e = len(str(q.numerator)) - len(str(q.denominator))
    while Fraction(10) ** e <= q:
        e += 1
    while Fraction(10) ** (e - 1) > q:
        e -= 1
    return e


def round_significand(q, bits):
    """q rounded to `bits` significant bits, ties to even (no exponent limits)."""
    if q == 0:
        return Fraction(0)
    sign = -1 if q < 0 else 1
    a = abs(q)
    e = a.numerator.bit_length() - a.denominator.bit_length()  # 2^(e-1) < a < 2^(e+1)
    if Fraction(2) ** e > a:
        e -= 1
    # now 2^e <= a < 2^(e+1)
    unit = Fraction(2) ** (e - bits + 1)
    return sign * _round_half_even(a / unit) * unit


def wide(q):
    """One operation of a braced sum: the exact result held with a 64-bit significand."""
    return round_significand(q, 64)


# --------------------------------------------------------------------------------------------
# Typed-text readers

DIGITS = set("0123456789")
HEX = set("0123456789abcdefABCDEF")


class NotANumber(Exception):
    pass


class Overflow(Exception):
    pass


def read_decimal(text, sep):
    """[blanks][sign](digits[sep digits]|sep digits|digits sep|sep)[(E|e)[sign][digits]][blanks]"""
    fraction = "(?:(%s)([0-9]*))?" % re.escape(sep) if sep else "()()"
    match = re.fullmatch(" *([+-]?)([0-9]*)" + fraction + "(?:[eE]([+-]?)([0-9]*))? *", text)
    if not match:
        raise NotANumber
    sign, int_digits, seen_sep, frac_digits, exp_sign, exp_digits = match.groups()
    if not int_digits and not seen_sep:
        raise NotANumber
    exponent = exp_sign + exp_digits if exp_digits else "0"
    # float() of a plain decimal string is correctly rounded; it gives inf past the largest
    # double and a (signed) zero below the smallest.
    value = float(sign + (int_digits or "0") + "." + (frac_digits or "0") + "e" + exponent)
    if value in (float("inf"), float("-inf")):
        raise Overflow
    return value


def read_whole(text):
    """[blanks][sign]digits, or [blanks]($|x|X|0x|0X) one to eight hex digits (the 32-bit
    pattern: $FFFFFFFF is -1)."""
    rest = text.lstrip(" ")
    for prefix in ("0x", "0X", "$", "x", "X"):
        if rest.startswith(prefix):
            digits = rest[len(prefix):]
            if not 1 <= len(digits) <= 8 or not all(c in HEX for c in digits):
                raise NotANumber
            value = int(digits, 16)
            return value - (1 << 32) if value >= 1 << 31 else value
    negative = rest[:1] == "-"
    if rest[:1] in ("+", "-"):
        rest = rest[1:]
    if not rest or not all(c in DIGITS for c in rest):
        raise NotANumber
    value = -int(rest) if negative else int(rest)
    if not -(1 << 31) <= value < (1 << 31):
        raise NotANumber
    return value


def conversion_message(row, text):
    kind = "integer" if row.whole else "floating point"
    return "'%s' is not a valid %s value" % (text, kind)


def check_typed(row, text, loc):
    """('accepted', position) | ('range', None) | ('nan', message) | ('overflow', message)"""
    if row.whole:
        try:
            n = read_whole(text)
        except NotANumber:
            return ("nan", conversion_message(row, text))
        if n < 0 or n > row.highest:
            return ("range", None)
        return ("accepted", n)
    try:
        x = read_decimal(text, loc.decimal)
    except NotANumber:
        return ("nan", conversion_message(row, text))
    except Overflow:
        return ("overflow", "Floating point overflow")
    if x < row.lowest or x > row.highest:
        return ("range", None)
    return ("accepted", _round_half_even(Fraction(x) * row.scale))


def empty_text(row, loc):
    return display_text(row, row.empty_pos, loc)


def rejection_lines(row):
    return ["Retry", "", row.invalid_line, row.range_line]


# Today's ranges, the switch for today's prices and weights: the upper ends they move (the issue's
# figures); the lower ends and every other input stay. Off by default, a value they would take
# is refused with one more line saying how to turn them on.
TODAY_HIGHEST = {"BeginWt": 1500, "EndWt": 2500, "PurchPrice": 1000.0, "SellPrice": 1000.0,
                 "ProcCharge": 200.0, "PregCheck": 200.0, "Vet": 200.0, "Haul": 200.0,
                 "HaulS": 200.0, "Misc": 200.0}
TODAY_ACCEPT_LINE = ("Today's ranges accept this value: add --ranges today, or set "
                     "VARELTO_RANGES=today.")


def today_accepts(row, text, loc):
    if row.id not in TODAY_HIGHEST:
        return False
    return check_typed(replace(row, highest=TODAY_HIGHEST[row.id]), text, loc)[0] == "accepted"


# --------------------------------------------------------------------------------------------
# The fifteen steps

RESULTS = ["noDays", "FRC", "FRCD", "Yardage", "intcalc", "TVC", "feedcostGain", "TCGain",
           "saleval", "purchCost", "deathLoss", "Gret", "GretMV", "BESell", "BEpurch"]

ZERO_DIVIDE = "Floating point division by zero"
INVALID_OP = "Invalid floating point operation"


class BudgetFailure(Exception):
    def __init__(self, step, message):
        super().__init__(message)
        self.step = step
        self.message = message


def _divide(step, a, b):
    if b == 0:
        raise BudgetFailure(step, INVALID_OP if a == 0 else ZERO_DIVIDE)
    return a / b


def _braced(first, *rest, exact=False):
    """first + rest[0] + ... (each term carries its sign), one double rounding at the end."""
    acc = Fraction(first)
    for term in rest:
        acc = acc + Fraction(term) if exact else wide(acc + Fraction(term))
    return float(acc)


@dataclass
class Budget:
    values: dict = field(default_factory=dict)
    failure: BudgetFailure = None


def compute_budget(pos, exact_braces=False):
    """pos: {input id: position}. Returns Budget with the values of the steps reached."""
    v = {k: calc_value(INPUTS[k], p) for k, p in pos.items()}
    out = Budget()
    r = out.values
    rationCharge, dayYard = v["rationCharge"], v["dayYard"]
    BeginWt, EndWt = v["BeginWt"], v["EndWt"]
    ADG, FeedCon, Shrink, Death = v["ADG"], v["FeedCon"], v["Shrink"], v["Death"]
    ProcCharge, Interest, PurchPrice, SellPrice = (v["ProcCharge"], v["Interest"],
                                                   v["PurchPrice"], v["SellPrice"])
    PregCheck, Vet, Haul, HaulS, Misc = v["PregCheck"], v["Vet"], v["Haul"], v["HaulS"], v["Misc"]
    G = EndWt - BeginWt
    bw, ew = float(BeginWt), float(EndWt)
    try:
        r["noDays"] = _divide(1, ew - (bw - bw * Shrink), ADG)
        noDays = r["noDays"]
        r["FRC"] = ((ADG * FeedCon) * noDays) * (rationCharge / 2000)
        r["FRCD"] = (ADG * FeedCon) * (rationCharge / 2000)
        r["Yardage"] = noDays * dayYard
        FRC, Yardage = r["FRC"], r["Yardage"]
        H = (FRC + ProcCharge + Yardage + PregCheck + Vet + Haul + HaulS + Misc) / 2
        r["intcalc"] = ((H + PurchPrice * bw) * (Interest / 365)) * noDays
        r["TVC"] = (FRC + Yardage + ProcCharge + PregCheck + Vet + Haul + HaulS + Misc
                    + r["intcalc"])
        TVC = r["TVC"]
        gained = EndWt > BeginWt
        if gained:
            r["feedcostGain"] = _divide(7, FRC, float(G)) * 100
            r["TCGain"] = _divide(8, TVC + (SellPrice * ew) * Death, float(G)) * 100
        r["saleval"] = SellPrice * ew
        r["purchCost"] = PurchPrice * bw
        r["deathLoss"] = r["saleval"] * Death
        saleval, purchCost, deathLoss = r["saleval"], r["purchCost"], r["deathLoss"]
        r["Gret"] = _braced(saleval, -purchCost, -deathLoss, exact=exact_braces)
        r["GretMV"] = r["Gret"] - TVC
        r["BESell"] = _divide(14, _braced(TVC, purchCost, deathLoss, exact=exact_braces), ew) * 100
        if gained:
            dividend = saleval - (r["TCGain"] / 100) * float(G)
        else:
            dividend = saleval - TVC - deathLoss
        r["BEpurch"] = _divide(15, dividend, bw) * 100
    except BudgetFailure as failure:
        out.failure = failure
    return out


# --------------------------------------------------------------------------------------------
# Display formats


def _convert(value, decimals):
    """(negative, shown integer in units of 10^-decimals): 18 digits half-even, then half away."""
    if value == 0:
        return False, 0
    a = abs(Fraction(value))
    e = _decimal_exponent(a)
    r18 = Fraction(_round_half_even(a * Fraction(10) ** (18 - e))) * Fraction(10) ** (e - 18)
    shown = _round_half_away(r18 * 10 ** decimals)
    return (value < 0 and shown != 0), shown


def _number_text(shown, decimals, loc):
    int_part, frac_part = divmod(shown, 10 ** decimals)
    digits = str(int_part)
    groups = []
    while len(digits) > 3:
        groups.insert(0, digits[-3:])
        digits = digits[:-3]
    groups.insert(0, digits)
    text = loc.thousands.join(groups)
    if decimals:
        text += loc.decimal + str(frac_part).rjust(decimals, "0")
    return text


def format_days(value, loc):
    negative, shown = _convert(value, 0)
    return (("-" if negative else "") + _number_text(shown, 0, loc)).rjust(3)


POSITIVE_LAYOUTS = ["\u00a41", "1\u00a4", "\u00a4 1", "1 \u00a4"]
NEGATIVE_LAYOUTS = ["(\u00a41)", "-\u00a41", "\u00a4-1", "\u00a41-", "(1\u00a4)", "-1\u00a4",
                    "1-\u00a4", "1\u00a4-", "-1 \u00a4", "-\u00a4 1", "1 \u00a4-", "\u00a4 1-",
                    "\u00a4 -1", "1- \u00a4", "(\u00a4 1)", "(1 \u00a4)"]


def format_money(value, loc):
    negative, shown = _convert(value, 2)
    if negative:
        layout = NEGATIVE_LAYOUTS[min(loc.negative, 15)]
    else:
        layout = POSITIVE_LAYOUTS[min(loc.positive, 3)]
    number = _number_text(shown, 2, loc)
    text = "".join(loc.currency if c == "\u00a4" else number if c == "1" else c for c in layout)
    return text.rjust(5)


def format_date(year, month, day, loc):
    return "%d %s %04d" % (day, loc.months[month - 1], year)


# --------------------------------------------------------------------------------------------
# Report

REPORT_INPUT_LINES = [
    (5, "Feedlot ration charge, $ per ton, = ", "rationCharge"),
    (6, "Daily yardage charge, $ per head per day, = ", "dayYard"),
    (7, "Beginning (purchase) weight, lbs., = ", "BeginWt"),
    (8, "Ending (sell) weight, lbs., = ", "EndWt"),
    (9, "Expected daily weight gain, lbs., = ", "ADG"),
    (10, "Expected conversion, lb. feed per  lb. gain, = ", "FeedCon"),
    (11, "Shrink (wt. loss hauling to feedlot), % , = ", "Shrink"),
    (12, "Death loss, % , = ", "Death"),
    (13, "Processing charge, $ per head, = ", "ProcCharge"),
    (16, "Interest rate, %, = ", "Interest"),
    (17, "Purchase price, $ per CWT , = ", "PurchPrice"),
    (18, "Selling price, $ per CWT , = ", "SellPrice"),
    (21, "Preg check and abortion, $ per head, = ", "PregCheck"),
    (22, "Vet, drugs and supplies, $ per head, = ", "Vet"),
    (23, "Hauling cost to lot, $ per head, = ", "Haul"),
    (24, "Hauling to slaughter, $ per head , = ", "HaulS"),
    (25, "Miscellaneous charges, $ per head, = ", "Misc"),
]
REPORT_RESULT_LINES = [
    (28, "Calculated number of days on feed, = ", "noDays"),
    (31, "Feedlot ration charge = ", "FRC"),
    (32, "Feedlot ration charge, ($ per day) , = ", "FRCD"),
    (33, "Yardage charge = ", "Yardage"),
    (34, "Interest charge = ", "intcalc"),
    (35, "Total Variable Costs = ", "TVC"),
    (38, "Feed costs = ", "feedcostGain"),
    (39, "Total costs = ", "TCGain"),
    (42, "Value at sale = ", "saleval"),
    (43, "Purchase cost = ", "purchCost"),
    (44, "Death loss = ", "deathLoss"),
    (45, "Gross returns = ", "Gret"),
    (46, "Gross returns minus variable costs, = ", "GretMV"),
    (49, "Selling price = ", "BESell"),
    (50, "Purchasing price = ", "BEpurch"),
]
REPORT_FIXED_LINES = {
    0: "VARELTO - DATA AND RESULTS", 4: "FEEDLOT PERFORMANCE AND COSTS",
    15: "PURCHASING, SELLING, AND INTEREST", 20: "ASSOCIATED COSTS",
    27: "COST AND RETURN PROJECTIONS", 30: "VARIABLE COSTS ($ per head)",
    37: "COST OF GAIN ($ per CWT) ", 41: "RETURNS ($ per head)",
    48: "BREAK-EVEN PRICES ($ per CWT)",
}
for _i in (3, 14, 19, 26, 29, 36, 40, 47):
    REPORT_FIXED_LINES[_i] = " "


def result_text(name, value, loc):
    if value is None:
        return ""
    return format_days(value, loc) if name == "noDays" else format_money(value, loc)


def report_lines(case_name, date_text, input_texts, result_texts):
    lines = [None] * 51
    lines[1], lines[2] = case_name, date_text
    for index, text in REPORT_FIXED_LINES.items():
        lines[index] = text
    for index, caption, ident in REPORT_INPUT_LINES:
        lines[index] = caption + input_texts[ident]
    for index, caption, name in REPORT_RESULT_LINES:
        lines[index] = caption + result_texts[name]
    return lines


# --------------------------------------------------------------------------------------------
# The command line's expected behaviour


def shown_escaped(message):
    """A message as the terminal is given it: control characters as escapes, C0 and DEL as
    \\xHH, C1 as \\u00HH ("'\\t1'" -> "'\\x091'")."""
    out = []
    for ch in message:
        code = ord(ch)
        if code < 0x20 or code == 0x7F:
            out.append("\\x%02X" % code)
        elif 0x80 <= code <= 0x9F:
            out.append("\\u00%02X" % code)
        else:
            out.append(ch)
    return "".join(out)


def with_full_stop(message):
    return message + "." if message and message[-1] > "." else message


def expected_report(ops, date, loc, escaped=True):
    """ops: [("pos", id, int) | ("set", id, text)] applied left to right on the default case;
    date: (y, m, d). Returns (stdout, stderr, exit status); escaped: control characters in a
    message as the command line shows them on a terminal (the engine's own text has them as
    typed)."""
    pos = default_positions()
    for op, ident, arg in ops:
        row = INPUTS[ident]
        if op == "pos":
            pos[ident] = clamp(row, arg)
            continue
        text = arg if arg != "" else empty_text(row, loc)
        outcome, payload = check_typed(row, text, loc)
        if outcome == "accepted":
            pos[ident] = payload
        elif outcome == "range":
            lines = rejection_lines(row)
            if today_accepts(row, text, loc):
                lines.append(TODAY_ACCEPT_LINE)
            return "", "".join(line + "\n" for line in lines), 2
        else:
            message = with_full_stop(payload)
            return "", (shown_escaped(message) if escaped else message) + "\n", 2
    budget = compute_budget(pos)
    if budget.failure is not None:
        return "", with_full_stop(budget.failure.message) + "\n", 3
    inputs = {k: display_text(INPUTS[k], p, loc) for k, p in pos.items()}
    results = {name: result_text(name, budget.values.get(name), loc) for name in RESULTS}
    lines = report_lines("Default Screen", format_date(*date, loc), inputs, results)
    return "".join(line + "\n" for line in lines), "", 0
