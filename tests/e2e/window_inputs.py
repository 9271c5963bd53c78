"""The title panel, the spinners' arrows and typing into the input boxes, read back through
a saved case; then Exit, Yes."""

import harness as h


def memo_white_fraction(img, w):
    left, top, width, height = h.CONTROLS["wrongMemo"]
    x0, y0 = w.at(left + 10, top + 10)
    x1, y1 = w.at(left + width - 10, top + height - 10)
    points = [(x, y) for y in range(y0, y1, 7) for x in range(x0, x1, 7)]
    return sum(img.is_white(x, y) for x, y in points) / len(points)


def scenario(args, xvfb, cleanups):
    w = h.Window(args.app, xvfb, args.artifacts)
    cleanups.append(w.stop)
    w.settle(1.5)
    w.screenshot("title")
    left, top, width, height = h.edit_rect("rationCharge")
    h.check(not w.grab().is_white(*w.at(left + 52, top + height // 2)),
            "the input boxes show through the title panel")

    w.leave_title_panel()
    w.screenshot("default-case")

    pos = dict(h.DEFAULT_CASE)
    # Arrow clicks: one step each, nothing at a limit.
    for ident, right, times in (("ADG", True, 2), ("rationCharge", False, 1),
                                ("BeginWt", True, 1), ("SellPrice", False, 1),
                                ("dayYard", False, 1)):
        w.arrow(ident, right, times)
        lo, hi, step = h.SPINNER[ident]
        pos[ident] = min(hi, max(lo, pos[ident] + (step if right else -step) * times))
    w.screenshot("after-arrows")

    # A refused value: ADG 0 lies below its lowest, 0.1; the message area opens over the
    # results and the position stays.
    before = memo_white_fraction(w.grab(), w)
    w.type_into("ADG", "0")
    w.screenshot("refused-adg")
    h.until("the message area after a refused value",
            lambda: memo_white_fraction(w.grab(), w) > max(0.9, before + 0.1))

    # A valid value hides it and moves the position: 0.8 % death loss is position 8.
    w.type_into("Death", "0.8")
    pos["Death"] = 8
    w.screenshot("valid-death")
    h.until("the message area to close after a valid value",
            lambda: memo_white_fraction(w.grab(), w) < before + 0.05)

    # Not a number: the error box, dismissed with its OK; nothing changes.
    w.type_into("Misc", "x")
    box = w.other_window()
    w.screenshot("error-box")
    w.dismiss(box)
    h.check(w.no_other_window(), "the error box stayed open")

    # An emptied box takes its empty text: Haul becomes 0, BeginWt 1.
    w.type_into("Haul", "")
    pos["Haul"] = 0
    w.type_into("BeginWt", "")
    pos["BeginWt"] = 1
    w.screenshot("emptied")

    w.save_case("Inputs")
    w.screenshot("saved")
    w.expect_case_file([("Inputs", pos)])

    w.exit_via_yes()


if __name__ == "__main__":
    h.main(scenario)
