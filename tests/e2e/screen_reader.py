"""The window as a screen reader meets it: the accessibility tree read through AT-SPI, on a
private D-Bus session, at 1366x768 with the what-if pane beside the form.

Every showing control has a name; each input box is named by its caption (the label that
labels it says the same), each spinner by the caption and "adjust", and a spinner's value is
read and set through the tree (the box follows); each result amount is read with its caption;
the pane's tables give their cells column headers and the chart has a text alternative; the
drop-downs are named by their labels and the Risk boxes described by their units; Tab goes
once through the form and the Risk tab and back; Help takes the focus onto its OK and Esc
closes it."""

import os
import subprocess
import sys

import harness as h

if __name__ == "__main__" and os.environ.get("VARELTO_SYSTEM_PYTHON") is None:
    # pyatspi is Debian's, for Debian's own interpreter.
    try:
        import gi  # noqa: F401
        import pyatspi  # noqa: F401
    except ImportError:
        if os.path.exists("/usr/bin/python3") and sys.executable != "/usr/bin/python3":
            os.environ["VARELTO_SYSTEM_PYTHON"] = "1"
            os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])

# Controls a user acts on or reads; each must have a name when it shows.
NAMED_ROLES = {
    "push button", "text", "spin button", "combo box", "table", "page tab", "check box",
    "radio button", "list", "list box", "slider", "scroll bar", "canvas", "image", "table cell",
}


class Bus:
    """A private session bus; the AT-SPI bus is started on it when the program asks."""

    def __init__(self, env):
        self.proc = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        self.address = self.proc.stdout.readline().strip()
        h.check(self.address, "dbus-daemon reported no address")

    def stop(self):
        subprocess.run(["pkill", "-P", str(self.proc.pid)], check=False)
        h.terminate(self.proc)


def walk(node, showing_only=True):
    import pyatspi
    stack = [node]
    while stack:
        n = stack.pop()
        if n is None:
            continue
        try:
            states = n.getState()
        except Exception:
            continue
        if showing_only and not states.contains(pyatspi.STATE_SHOWING):
            continue
        yield n
        try:
            count = n.childCount
        except Exception:
            continue
        # Large tables expose their cells as children: the tables here are small.
        stack.extend(n.getChildAtIndex(i) for i in range(min(count, 500)))


def find_app(pyatspi):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name and "varelto" in app.name.lower():
            return app
    return None


def labelled_by(node, pyatspi):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return relation.getTarget(0)
    return None


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def scenario(args, xvfb, cleanups):
    xvfb.stop()  # this screen size needs its own X server
    h.set_screen(1366, 768)
    xvfb = h.Xvfb()
    cleanups.append(xvfb.stop)
    env = xvfb.env()
    bus = Bus(env)
    cleanups.append(bus.stop)
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    env["QT_ACCESSIBILITY"] = "1"
    # This process reads the tree over the same bus.
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.address
    os.environ["DISPLAY"] = xvfb.display
    import pyatspi

    w = h.open_window(args, xvfb, cleanups, env=env)
    # Two saved cases for the Cases tab, written as another program would.
    steers = dict(h.DEFAULT_CASE)
    heifers = dict(h.DEFAULT_CASE, SellPrice=8000)
    with open(os.path.join(w.workdir, "varelto.dat"), "wb") as f:
        f.write(h.case_record("Steers, a long name for the pen", steers) +
                h.case_record("Heifers", heifers))

    app = h.until("the program in the accessibility tree", lambda: find_app(pyatspi), timeout=30)
    nodes = list(walk(app))
    log_roles = {}
    for n in nodes:
        log_roles[n.getRoleName()] = log_roles.get(n.getRoleName(), 0) + 1
    h.log(f"{len(nodes)} showing nodes: {log_roles}")

    # Every showing control has a name, on each of the pane's tabs.
    def expect_named(label):
        shown = list(walk(app))
        unnamed = [f"{n.getRoleName()} at {n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)}"
                   for n in shown
                   if n.getRoleName() in NAMED_ROLES and not (n.name or "").strip()]
        h.check(not unnamed, f"{label}: {len(unnamed)} showing controls without a name: "
                             f"{unnamed[:10]}")
        return shown

    tab_list = next(n for n in nodes if n.getRoleName() == "page tab list")
    tabs = [tab_list.getChildAtIndex(i) for i in range(tab_list.childCount)]
    tabs = [t for t in tabs if t.getRoleName() == "page tab"]
    h.log(f"pane tabs: {[t.name for t in tabs]}")

    def press(node):
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        h.check(names, f"{node.name} has no action")
        action.doAction(names.index("Press") if "Press" in names else 0)

    for tab in tabs + tabs[:1]:
        name = tab.name
        press(tab)
        w.settle(0.8)
        shown = expect_named(name)
        if name == "Break-even":
            chart = [n for n in shown if (n.name or "").startswith("Chart of")]
            h.check(chart and "Breaks even" in chart[0].description and "per CWT" in chart[0].description,
                    "the chart has no text alternative")
            h.log("chart: " + chart[0].description)
        w.screenshot("tab-" + name)
    nodes = list(walk(app))

    # The 17 boxes by their captions, the 17 spinners as their adjusters.
    boxes = [n for n in nodes if n.getRoleName() == "text" and labelled_by(n, pyatspi)]
    captions = {n.name: n for n in boxes
                if " ".join(labelled_by(n, pyatspi).name.split()) == n.name}
    h.check(len(captions) >= 17, f"only {len(captions)} boxes named by the label beside them")
    h.check("Selling price, $ per CWT" in captions, f"no box named by its caption: {sorted(captions)}")
    spinners = {n.name: n for n in nodes if n.getRoleName() == "spin button"}
    for name in captions:
        if name.startswith(("Target", "Head in", "Equity")):
            continue  # the pane's own fields
        h.check(name + ", adjust" in spinners, f"no spinner named '{name}, adjust'")
    h.check(len(spinners) == 17, f"{len(spinners)} spinners in the tree, not 17")

    # A spinner's value, read and set through the tree; the box follows.
    sell = spinners["Selling price, $ per CWT, adjust"]
    value = sell.queryValue()
    h.check(abs(value.currentValue - 75.0) < 1e-9, f"selling price reads {value.currentValue}")
    value.currentValue = 80.0
    box = captions["Selling price, $ per CWT"]
    h.until("the box to follow the spinner", lambda: text_of(box) == "80.00" or text_of(box) == "80")

    # Each result amount with its caption.
    amounts = [n.name for n in nodes if n.getRoleName() == "label"]
    net = [a for a in amounts if a.startswith("Gross Returns Minus Costs, ")]
    h.check(net and "$" in net[0], f"the net return is not read with its caption: {amounts[:40]}")
    h.log("read: " + net[0])

    # The pane's tables give their cells column headers; the chart has a text alternative.
    tables = [n for n in nodes if n.getRoleName() == "table"]
    h.check(tables, "no table showing in the pane")
    grid = tables[0].queryTable()
    for c in range(grid.nColumns):
        header = grid.getColumnHeader(c)
        h.check(header is not None and header.name, f"column {c} of the table has no header")
    cell = grid.getAccessibleAt(0, 0)
    h.check(cell is not None and cell.name, "the first cell has no name")
    h.log(f"cell 0,0: {cell.name} / {cell.description}")
    w.screenshot("read")

    # The drop-downs by their labels, not their choices; the Risk boxes described by their unit.
    press(tabs[0])
    w.settle(0.8)
    combos = [n for n in walk(app) if n.getRoleName() == "combo box"]
    names = sorted(n.name for n in combos)
    h.log(f"drop-downs: {names}")
    h.check("Rows: step" in names and "Columns: input" in names,
            f"the drop-downs are not named by their labels: {names}")
    risk = next(t for t in tabs if t.name == "Risk")
    press(risk)
    w.settle(0.8)
    boxes = {n.name: n for n in walk(app) if n.getRoleName() == "text" and n.name}
    strike = boxes.get("Put strike, $ per CWT")
    h.check(strike is not None and strike.description == "$ per CWT",
            f"the put strike is not described by its unit: {strike and strike.description}")
    # Each Risk cell is read with its strategy and its row; no row caption breaks its line;
    # the put's fair premium is read with its box.
    risk_table = [t for t in walk(app) if t.getRoleName() == "table" and
                  t.name == "Net return per head by strategy"]
    h.check(risk_table, "no Risk table showing")
    table = risk_table[0].queryTable()
    first = table.getAccessibleAt(0, 0)
    h.check(first.name.startswith("Cash, Chance of a loss: "),
            f"a Risk cell is not read with its captions: {first.name!r}")
    for r in range(table.nRows):
        header = table.getRowHeader(r)
        h.check(header is not None and "\n" not in header.name,
                f"row {r}'s caption breaks its line: {header and header.name!r}")
    h.log(f"Risk cell 0,0: {first.name}")

    # Tab from the first box goes once through the form and the Risk tab and comes back:
    # the focused control is read from the tree after each key.
    def focused():
        found = []
        for n in walk(app):
            try:
                if (n.getState().contains(pyatspi.STATE_FOCUSED) and
                        n.getRoleName() in NAMED_ROLES | {"list item"}):
                    found.append((n.getRoleName(), n.name))
            except Exception:
                continue
        # Qt's tab bars say of their current tab that it is focused, wherever the focus is;
        # apart from those, one control at a time (a table and its current cell count as one).
        claims = [f for f in found if f[0] != "page tab"]
        owners = [f for f in claims if f[0] != "table cell"]
        h.check(len(owners) <= 1 and (len(claims) == len(owners) or
                                      any(f[0] == "table" for f in owners)),
                f"more than one control says it has the focus: {claims}")
        found.sort(key=lambda f: f[0] in ("page tab", "table cell"))
        return found[0] if found else None

    left, top, width, height = h.edit_rect("rationCharge")
    w.click_design(left + width / 2, top + height / 2)
    w.settle(0.4)
    first = h.until("the first box focused", focused)
    seen = []
    for _ in range(120):
        w.xdo("key", "Tab")
        w.settle(0.15)
        now = focused()
        if now == first:
            break
        seen.append(now)
    h.log(f"Tab walk: {len(seen)} stops before the first box again")
    h.check(focused() == first, f"Tab did not come back to the first box: {seen[-6:]}")
    h.check(("table", "Net return per head by strategy") in seen,
            "Tab did not reach the Risk table")
    h.check(len(seen) == len(set(seen)), "a control was reached twice by Tab")

    # Help takes the focus onto OK, which carries the text; Esc closes it.
    w.click_button("HelpButton3")
    w.settle(0.6)
    ok = h.until("the focus on the message's OK", focused)
    h.check(ok[1] == "OK", f"the Help message did not take the focus: {ok}")
    w.screenshot("help-message")
    w.xdo("key", "Escape")
    w.settle(0.5)
    h.check(focused() != ok, "Esc did not close the Help message")
    w.exit_via_yes()


def missing():
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        return "python3-pyatspi is not installed"
    import shutil
    if shutil.which("dbus-daemon") is None:
        return "dbus-daemon is not installed"
    return None


if __name__ == "__main__":
    h.main(scenario, missing())
