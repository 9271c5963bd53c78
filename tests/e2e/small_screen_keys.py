"""The window by keyboard alone on an 800x600 screen with no window manager: Esc closes the
refused value's message and leaves the focus in the box, the value kept; after the error box
(Print with no printer) the window holds the input focus again; the exit box answers Return on
its focused No and Esc, and takes the keys while it shows; F9 opens the what-if pane as a
window of its own clear of the focused box, and Esc closes it. Read back through the case file
and the X input focus; screenshots of each step in the artifacts folder."""

import harness as h
from window_inputs import memo_white_fraction

PANE_TITLE = "^Varelto what-if$"


def rect_of(w, wid):
    x, y, width, height = w.geometry(wid)
    return x, y, x + width, y + height


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def scenario(args, xvfb, cleanups):
    xvfb.stop()  # this screen size needs its own X server
    h.set_screen(800, 600)
    xvfb = h.Xvfb()
    cleanups.append(xvfb.stop)
    w = h.open_window(args, xvfb, cleanups)
    pos = dict(h.DEFAULT_CASE)

    def holds_focus(what):
        focus = w.xdo("getwindowfocus", check_rc=False).strip()
        h.check(focus == str(w.wid), f"{what}: the input focus is on {focus!r}, not on {w.wid}")

    # 190 in the selling price is refused with a message; Esc closes it, the box keeps 190 and
    # the keys: ctrl+a and 80 make it 80.
    quiet = memo_white_fraction(w.grab(), w)
    w.type_into("SellPrice", "190")
    w.settle(0.6)
    h.check(memo_white_fraction(w.grab(), w) > quiet + 0.2, "190 showed no message")
    w.screenshot("retry-message")
    w.xdo("key", "Escape")
    w.settle(0.5)
    w.screenshot("retry-message-esc")
    h.check(memo_white_fraction(w.grab(), w) < quiet + 0.05, "Esc left the message open")
    w.xdo("key", "ctrl+a")
    w.xdo("type", "--delay", 60, "80")
    w.settle(0.5)
    pos["SellPrice"] = 8000

    # Print with no printer: the error box, dismissed with Esc; the window holds the focus.
    w.click_button("Button2")
    box = w.other_window()
    w.screenshot("print-error")
    w.dismiss(box, key="Escape")
    w.settle(0.6)
    holds_focus("after the error box")
    w.screenshot("after-print-error")

    # The exit box: Return on its focused No, then Esc; keys typed meanwhile reach nothing.
    for answer in ("Return", "Escape"):
        w.click_button("Button4")
        w.settle(0.5)
        w.screenshot(f"exit-box-{answer}")
        w.xdo("key", "Tab", "Tab", "5")  # Yes, No: back on No
        w.settle(0.3)
        w.xdo("key", answer)
        w.settle(0.5)
        w.assert_running()
        h.check(w.windows(), f"{answer} on No closed the window")
        holds_focus(f"after {answer} in the exit box")
    w.screenshot("exit-box-closed")

    # F9: the pane as a window of its own, not over the focused box; Esc closes it.
    left, top, width, height = h.edit_rect("rationCharge")
    w.click_design(left + width / 2, top + height / 2)
    w.xdo("key", "F9")
    pane = w.other_window(PANE_TITLE)
    w.settle(0.8)
    w.screenshot("pane-open")
    x0, y0 = w.at(left, top)
    x1, y1 = w.at(left + width, top + height)
    h.check(not overlaps(rect_of(w, pane), (x0, y0, x1, y1)),
            f"the pane at {rect_of(w, pane)} covers the focused box at {(x0, y0, x1, y1)}")
    w.xdo("key", "Escape")
    w.settle(0.8)
    found = w.xdo("search", "--onlyvisible", "--name", PANE_TITLE, check_rc=False).split()
    h.check(not found, "Esc left the pane open")
    holds_focus("after Esc in the pane")
    w.screenshot("pane-closed")

    w.save_case("Keys")
    w.expect_case_file([("Keys", pos)])
    w.exit_via_yes()


if __name__ == "__main__":
    h.main(scenario)
