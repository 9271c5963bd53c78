"""The keyboard as a user meets it: the window holds the input focus from the start; Enter at
start presses the title panel's OK; Space right after it goes into the first input box, not to
About; a spinner reached with Tab steps up with Right and down with Left; the mouse wheel over a
spinner changes nothing. Read back through a saved case."""

import harness as h
from window_inputs import memo_white_fraction


def scenario(args, xvfb, cleanups):
    w = h.Window(args.app, xvfb, args.artifacts)
    cleanups.append(w.stop)
    w.settle(1.5)
    # The window takes the keyboard itself: here no window manager gives it the input focus.
    focus = w.xdo("getwindowfocus", check_rc=False).strip()
    h.check(focus == str(w.wid), f"the input focus is on window {focus!r}, not on {w.wid}")
    # The pointer rests on the window, as a user's would; no click anywhere.
    w.xdo("mousemove", "--sync", *w.at(100, 700))
    w.xdo("key", "Return")
    h.until("the title panel to go after Enter", w.calibrate)
    w.screenshot("after-enter")

    before = memo_white_fraction(w.grab(), w)
    w.xdo("key", "space")
    w.settle(0.8)
    # The blank went into rationChargeEdit: its error box may show; the About text may not.
    if not w.no_other_window():
        w.dismiss(w.other_window())
    w.screenshot("after-space")
    h.check(memo_white_fraction(w.grab(), w) < before + 0.05, "Space showed the message area")

    pos = dict(h.DEFAULT_CASE)
    w.type_into("rationCharge", "120")
    w.xdo("key", "Tab")  # rationChargeEdit -> rationChargeScrollBar
    w.settle(0.3)
    for key in ("Right", "Right", "Left"):
        w.xdo("key", key)
        w.settle(0.3)
    pos["rationCharge"] += h.SPINNER["rationCharge"][2]
    w.screenshot("keys-on-spinner")

    left, top, width, height = h.spinner_rect("ADG")
    w.xdo("mousemove", "--sync", *w.at(left + width // 2, top + height // 2))
    for button in (4, 4, 5, 4, 5, 5, 5):
        w.xdo("click", button)
    w.settle()

    w.save_case("Keys")
    w.expect_case_file([("Keys", pos)])
    w.exit_via_yes()


if __name__ == "__main__":
    h.main(scenario)
