"""The what-if pane on three screens: beside the form at 1920x1080, a window of its own at
1024x768 and 800x600 that leaves the net return, the break-even prices and the Files, Print
and Help buttons in view; F9 shows and hides it, and it stays hidden under the title panel.
Screenshots of each state are kept in the artifacts folder."""

import os
import shutil
import subprocess
import tempfile

import harness as h

PANE_TITLE = "^Varelto what-if$"


def use_screen(width, height):
    """The harness's scale estimates follow the screen size."""
    h.set_screen(width, height)


def coloured_pixels(img, x0, y0, x1, y1, stride=3):
    """Pixels of the palette's blue or orange side: one channel well apart from the others."""
    count = 0
    for y in range(y0, y1, stride):
        for x in range(x0, x1, stride):
            r, g, b = img.rgb(x, y)
            if max(r, g, b) - min(r, g, b) > 40:
                count += 1
    return count


def click_pane_tab(w, x0, y0, index):
    """Clicks tab `index` of the pane whose top left corner is near x0, y0: the captions are
    found as runs of dark text on the tab row."""
    def caption():
        img = w.grab()
        band = range(y0 + 4, y0 + 34)
        columns = [x for x in range(x0, x0 + 400) if any(img.is_dark(x, y) for y in band)]
        captions = [c for c in h.clusters(columns, gap=7) if c[-1] - c[0] > 10]
        h.check(len(captions) >= 4, f"found {len(captions)} tab captions on the pane")
        first, last = captions[index][0], captions[index][-1]
        rows = [y for y in band if any(img.is_dark(x, y) for x in range(first, last + 1))]
        return (first + last) // 2, (rows[0] + rows[-1]) // 2
    w.click_screen(*h.until("the pane's tabs", caption))
    w.settle(0.6)


def press_f9(w):
    w.xdo("key", "F9")
    w.settle(0.6)


def start(args, xvfb, cleanups, label):
    env = xvfb.env()
    config = tempfile.mkdtemp(prefix="varelto-config-")
    cleanups.append(lambda: shutil.rmtree(config, ignore_errors=True))
    env["XDG_CONFIG_HOME"] = config  # the settings the pane remembers stay in the test
    artifacts = os.path.join(args.artifacts, label)
    os.makedirs(artifacts, exist_ok=True)
    w = h.Window(args.app, xvfb, artifacts, env=env)
    cleanups.append(w.stop)
    w.settle(1.5)
    return w


def docked(args, cleanups):
    use_screen(1920, 1080)
    xvfb = h.Xvfb()
    cleanups.append(xvfb.stop)
    w = start(args, xvfb, cleanups, "1920x1080")
    right = (1400, 60, 1900, 1000)  # room right of the scaled form

    w.screenshot("title-panel")
    h.check(coloured_pixels(w.grab(), *right) == 0, "the pane shows over the title panel")
    press_f9(w)  # ignored while the title panel shows
    h.check(coloured_pixels(w.grab(), *right) == 0, "F9 showed the pane under the title panel")

    w.leave_title_panel()
    w.settle(0.5)
    w.screenshot("after-title-panel")
    h.until("the docked pane with its coloured cells",
            lambda: coloured_pixels(w.grab(), *right) > 500)
    h.check(not w.xdo("search", "--onlyvisible", "--name", PANE_TITLE, check_rc=False).split(),
            "the pane opened a window of its own although the screen has room beside the form")
    w.screenshot("docked-sensitivity")

    before = w.grab()
    w.arrow("SellPrice", True, 2)
    h.until("the table to follow the new selling price",
            lambda: w.grab().pixels != before.pixels)
    w.screenshot("docked-after-sellprice")

    # Two saved cases for the Cases tab, then every tab in turn.
    w.save_case("Steers")
    w.arrow("SellPrice", True, 2)
    w.save_case("Heifers")
    pane_left = right[0] - 60
    for index, name in enumerate(["sensitivity", "break-even", "targets", "cases"]):
        click_pane_tab(w, pane_left, 0, index)
        w.screenshot("docked-" + name)
    click_pane_tab(w, pane_left, 0, 0)

    press_f9(w)
    h.until("F9 to hide the pane", lambda: coloured_pixels(w.grab(), *right) == 0)
    w.screenshot("docked-hidden")
    press_f9(w)
    h.until("F9 to show the pane again", lambda: coloured_pixels(w.grab(), *right) > 500)
    w.exit_via_yes()


def own_window(args, cleanups, screen_w, screen_h):
    use_screen(screen_w, screen_h)
    xvfb = h.Xvfb()
    cleanups.append(xvfb.stop)
    w = start(args, xvfb, cleanups, f"{screen_w}x{screen_h}")

    def pane_windows():
        return w.xdo("search", "--onlyvisible", "--name", PANE_TITLE, check_rc=False).split()

    w.leave_title_panel()
    w.settle(0.5)
    h.check(not pane_windows(), "the pane window shows before F9")
    press_f9(w)
    wid = h.wait_for("the pane's own window", pane_windows)[0]
    x, y, width, height = w.geometry(int(wid))
    h.check(width >= 320 and height >= 300, f"the pane window is only {width}x{height}")
    h.check(x >= 0 and y >= 0 and x + width <= screen_w and y + height <= screen_h,
            f"the pane window at {x},{y} {width}x{height} leaves the {screen_w}x{screen_h} screen")
    # It leaves in view the net return, the break-even prices and the Files, Print and Help
    # buttons: beside, above or below them, narrowed to the room there.
    covered = []
    for name in ("GretMVLabel", "BESellLabel", "BEpurchLabel", "Button1", "Button2",
                 "HelpButton3"):
        left, top, cw, ch = h.CONTROLS[name]
        cx0, cy0 = w.at(left, top)
        cx1, cy1 = w.at(left + cw, top + ch)
        if min(x + width, cx1) > max(x, cx0) and min(y + height, cy1) > max(y, cy0):
            covered.append(name)
    h.log(f"pane window at {x},{y} {width}x{height}; covers {covered or 'none'} of the results "
          "and buttons kept in view")
    h.check(not covered, f"the pane window covers {covered}")
    h.check(coloured_pixels(w.grab(), x, y, x + width, y + height) > 300,
            "the pane window shows no coloured cells")
    w.screenshot("own-window")
    press_f9(w)
    h.wait_for("F9 to hide the pane window", lambda: not pane_windows())
    w.screenshot("own-window-hidden")
    w.exit_via_yes()


def scenario(args, xvfb, cleanups):
    xvfb.stop()  # each screen size starts its own X server
    docked(args, cleanups)
    own_window(args, cleanups, 1024, 768)
    own_window(args, cleanups, 800, 600)


if __name__ == "__main__":
    h.main(scenario)
