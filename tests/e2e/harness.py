"""Drives the real window under Xvfb with real X input events (xdotool).

The program is started as a user starts it: build/varelto, in a fresh temporary working
directory, on its own X display. Positions of controls come from the window's design layout
(design units, read from the program's own table) times the start-up scale; the scale is first estimated from the screen height
and then measured on a screenshot of the input boxes. Nothing inside the program knows it is
being tested: its state is read back from the case file, the printed job and screenshots.
"""

import argparse
import json
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
SCREEN_W, SCREEN_H = 1280, 1024
FRAME_MAX = 60

# Read from the program's own layout table (varelto-layout writes it at build time) by
# load_layout(): rectangles (left, top, width, height) in design units relative to the
# window's client area, by objectName; the input rows by identifier, in input order.
CONTROLS = {}
INPUTS = {}
INPUT_ORDER = []
DEFAULT_CASE = {}
SPINNER = {}  # identifier: (minPos, maxPos, smallStep)
DESIGN_CLIENT_H = SCALE_DENOMINATOR = K_LOW = K_HIGH = None


def load_layout(path):
    global DESIGN_CLIENT_H, SCALE_DENOMINATOR
    with open(path, encoding="utf-8") as f:
        layout = json.load(f)
    DESIGN_CLIENT_H = layout["client"]["height"]
    SCALE_DENOMINATOR = layout["scaleDenominator"]
    for name, c in layout["controls"].items():
        CONTROLS[name] = (c["left"], c["top"], c["width"], c["height"])
    for row in layout["inputs"]:
        INPUTS[row["id"]] = row
        INPUT_ORDER.append(row["id"])
        DEFAULT_CASE[row["id"]] = row["defaultPos"]
        SPINNER[row["id"]] = (row["minPos"], row["maxPos"], row["smallStep"])
    set_screen(SCREEN_W, SCREEN_H)


def set_screen(width, height):
    """The bounds of the start-up scale on this screen: the content grows by M/denominator
    with M = trunc(S / H * 100), H the client height plus a frame of up to FRAME_MAX."""
    global SCREEN_W, SCREEN_H, K_LOW, K_HIGH
    SCREEN_W, SCREEN_H = width, height
    K_LOW = height * 100 / ((DESIGN_CLIENT_H + FRAME_MAX) * SCALE_DENOMINATOR)
    K_HIGH = height * 100 / (DESIGN_CLIENT_H * SCALE_DENOMINATOR)


def edit_rect(ident):
    return CONTROLS[INPUTS[ident]["edit"]]


def spinner_rect(ident):
    return CONTROLS[INPUTS[ident]["spinner"]]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def log(message):
    print(message, flush=True)


def wait_for(what, probe, timeout=20.0, interval=0.1):
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


def until(what, probe, timeout=15.0):
    """Retries probe until it returns a true value; a Failure it raises means not yet."""
    end = time.monotonic() + timeout
    while True:
        try:
            value = probe()
            if value:
                return value
            last = Failure("timed out waiting for " + what)
        except Failure as e:
            last = e
        if time.monotonic() > end:
            raise last
        time.sleep(0.25)


def case_record(name, positions):
    """The 100-byte record of a saved case: length-prefixed name, filler, 17 positions."""
    raw = name.encode("cp1252")[:30]
    out = bytes([len(raw)]) + raw + bytes(31 - len(raw))
    for ident in INPUT_ORDER:
        out += int(positions[ident]).to_bytes(4, "little", signed=True)
    assert len(out) == 100
    return out


def terminate(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class Xvfb:
    def __init__(self):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
             f"{SCREEN_W}x{SCREEN_H}x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        check(number.isdigit(), "Xvfb did not report a display")
        self.display = ":" + number
        self.runtime_dir = tempfile.mkdtemp(prefix="varelto-xdg-")
        log(f"Xvfb {self.display} pid {self.proc.pid}")

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        env["QT_QPA_PLATFORM"] = "xcb"
        env["LC_ALL"] = env["LANG"] = "en_US.UTF-8"
        env["XDG_RUNTIME_DIR"] = self.runtime_dir
        return env

    def stop(self):
        terminate(self.proc)
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


class Cups:
    """A private cupsd on a Unix socket in a temporary directory, the job files kept."""

    PPD_PACKAGE = "printer-driver-cups-pdf"

    def __init__(self, root):
        self.root = root
        self.socket = os.path.join(root, "cups.sock")
        for sub in ("spool/tmp", "cache", "state", "log", "ppd"):
            os.makedirs(os.path.join(root, sub), exist_ok=True)
        os.chmod(root, 0o755)
        with open(os.path.join(root, "cups-files.conf"), "w") as f:
            f.write(f"ServerRoot {root}\nRequestRoot {root}/spool\nTempDir {root}/spool/tmp\n"
                    f"CacheDir {root}/cache\nStateDir {root}/state\n"
                    f"AccessLog {root}/log/access_log\nErrorLog {root}/log/error_log\n"
                    f"PageLog {root}/log/page_log\nPrintcap {root}/printcap\n"
                    "SystemGroup root\nUser lp\nGroup lp\n")
        with open(os.path.join(root, "cupsd.conf"), "w") as f:
            f.write(f"Listen {self.socket}\nLogLevel info\nPreserveJobFiles Yes\n"
                    "PreserveJobHistory Yes\nBrowsing No\nDefaultAuthType None\n"
                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n")
        self.proc = subprocess.Popen(
            ["/usr/sbin/cupsd", "-f", "-c", os.path.join(root, "cupsd.conf"),
             "-s", os.path.join(root, "cups-files.conf")],
            stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
        wait_for("cupsd socket", lambda: os.path.exists(self.socket))
        log(f"cupsd pid {self.proc.pid} on {self.socket}")

    def env(self, base):
        env = dict(base)
        env["CUPS_SERVER"] = self.socket
        return env

    def run(self, *cmd):
        return subprocess.run(list(cmd), env=self.env(os.environ), check=True,
                              capture_output=True, text=True).stdout

    def add_pdf_queue(self, name):
        listing = subprocess.run(["dpkg", "-L", self.PPD_PACKAGE], capture_output=True,
                                 text=True).stdout.split()
        ppds = sorted(p for p in listing if p.endswith(".ppd"))
        check(ppds, "no PPD in " + self.PPD_PACKAGE)
        self.run("lpadmin", "-p", name, "-E", "-v", "cups-pdf:/", "-P", ppds[0])
        self.run("lpoptions", "-d", name)

    def job_files(self):
        spool = os.path.join(self.root, "spool")
        return sorted(os.path.join(spool, f) for f in os.listdir(spool)
                      if re.fullmatch(r"d\d{5}-001", f))

    def wait_jobs_done(self, timeout=60):
        wait_for("the print job to complete",
                 lambda: "VareltoPDF" not in self.run("lpstat", "-o"), timeout)

    def stop(self):
        terminate(self.proc)
        shutil.rmtree(self.root, ignore_errors=True)


def cups_pdf_out_dir():
    """Where cups-pdf puts the files of jobs that root submits (its Out setting)."""
    out = "${HOME}/PDF"
    try:
        with open("/etc/cups/cups-pdf.conf") as f:
            for line in f:
                m = re.match(r"\s*Out\s+(\S+)", line)
                if m:
                    out = m.group(1)
    except OSError:
        pass
    return out.replace("${HOME}", pwd.getpwuid(os.getuid()).pw_dir)


def open_window(args, xvfb, cleanups, env=None):
    """The program started, past its title panel, its first screenshot taken."""
    w = Window(args.app, xvfb, args.artifacts, env=env)
    cleanups.append(w.stop)
    w.settle(1.5)
    w.leave_title_panel()
    w.settle(1.0)
    w.screenshot("started")
    return w


class Window:
    """The running program, its main window, and clicks at design coordinates."""

    def __init__(self, app, xvfb, artifacts, env=None):
        self.xvfb = xvfb
        self.env = env or xvfb.env()
        self.artifacts = artifacts
        self.shots = 0
        self.workdir = tempfile.mkdtemp(prefix="varelto-e2e-")
        self.proc = subprocess.Popen([os.path.abspath(app)], cwd=self.workdir, env=self.env,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.wid = wait_for("the Varelto window", lambda: self._first_window())
        geo = self.geometry(self.wid)
        log(f"window {self.wid} at {geo}")
        self.origin = (geo[0], geo[1])
        # Estimate: M = trunc(S / H * 100) with H the window's outer height; the content grows
        # by M/SCALE_DENOMINATOR. H is the client height and a frame of up to FRAME_MAX
        # pixels, as the window takes it before it is shown; calibrate() measures the scale.
        self.kx = self.ky = (K_LOW + K_HIGH) / 2

    # -- X helpers -------------------------------------------------------------------
    def xdo(self, *args, check_rc=True):
        result = subprocess.run(["xdotool", *map(str, args)], env=self.env,
                                capture_output=True, text=True)
        if check_rc and result.returncode != 0:
            raise Failure(f"xdotool {args}: {result.stderr.strip()}")
        return result.stdout

    def windows(self):
        out = self.xdo("search", "--onlyvisible", "--name", "^Varelto$", check_rc=False)
        return [int(w) for w in out.split()]

    def _first_window(self):
        self.assert_running()
        found = self.windows()
        return found[0] if found else None

    def geometry(self, wid):
        out = self.xdo("getwindowgeometry", "--shell", wid)
        v = dict(line.split("=", 1) for line in out.split())
        return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])

    def assert_running(self):
        if self.proc.poll() is not None:
            output = self.proc.stdout.read().decode(errors="replace")
            raise Failure(f"the program ended with status {self.proc.returncode}: {output}")

    def settle(self, seconds=0.4):
        time.sleep(seconds)
        self.assert_running()

    # -- coordinates -----------------------------------------------------------------
    def at(self, x, y):
        return (self.origin[0] + round(x * self.kx), self.origin[1] + round(y * self.ky))

    def click_design(self, x, y, settle=0.4):
        sx, sy = self.at(x, y)
        self.xdo("mousemove", "--sync", sx, sy)
        self.xdo("click", 1)
        self.settle(settle)

    def click_button(self, name):
        """Clicks the middle of the control with that objectName."""
        left, top, width, height = CONTROLS[name]
        self.click_design(left + width / 2, top + height / 2)

    def arrow(self, ident, right, times=1):
        left, top, width, height = spinner_rect(ident)
        x = left + (width * 3 / 4 if right else width / 4)
        for _ in range(times):
            self.click_design(x, top + height / 2, settle=0.25)
        self.settle()

    def type_into(self, ident, text):
        """Selects the box's whole text and types over it; an empty text just erases it."""
        left, top, width, height = edit_rect(ident)
        self.click_design(left + width // 2, top + height // 2, settle=0.2)
        self.xdo("key", "ctrl+a")
        if text:
            self.xdo("type", "--delay", 60, text)
        else:
            self.xdo("key", "BackSpace")
        self.settle()

    # -- screenshots -----------------------------------------------------------------
    def screenshot(self, label):
        self.shots += 1
        path = os.path.join(self.artifacts, f"{self.shots:02d}-{label}.png")
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True)
        return path

    def grab(self):
        shot = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                              env=self.env, check=True, capture_output=True)
        return Image(shot.stdout)

    def leave_title_panel(self):
        """OK on the title panel; then the scale is measured on the input boxes."""
        self.click_button("Button5")
        # A loaded machine may take a while to lay the window out at its final size.
        until("the input boxes", self.calibrate, timeout=45.0)

    def find_input_box(self, img, ident):
        """Top right corner of the white inside of an input box. The search starts right of
        the box and goes left to its white inside; the corner is taken at the box's right end,
        clear of its left-aligned text and of the text cursor that follows the text (a focused
        box's cursor runs almost from its top to its bottom edge)."""
        left, top, width, height = edit_rect(ident)
        ox, oy = self.origin
        y = oy + round((top + height // 2) * (K_LOW + K_HIGH) / 2)
        x, start = ox + round((left + width) * K_HIGH), ox + round(left * K_LOW) - 4
        while x > start and not all(img.is_white(x - i, y) for i in range(12)):
            x -= 1
        check(x > start, f"no white input box of {ident} on row {y}")
        while img.is_white(x - 6, y - 1):
            y -= 1
        return x, y

    def calibrate(self):
        img = self.grab()
        first, last = "rationCharge", "Misc"  # top left and bottom right boxes
        (x0, y0), (x1, y1) = (self.find_input_box(img, i) for i in (first, last))
        design = [edit_rect(i) for i in (first, last)]
        kx = (x1 - x0) / (design[1][0] - design[0][0])
        ky = (y1 - y0) / (design[1][1] - design[0][1])
        log(f"scale measured {kx:.4f} x {ky:.4f} (M about {kx * SCALE_DENOMINATOR:.1f})")
        # Both axes grow alike, by M/denominator with M = trunc(S / H * 100).
        check(abs(kx / ky - 1) < 0.01, f"content scaled unevenly: {kx:.4f} x {ky:.4f}")
        check(K_LOW - 0.01 <= kx <= K_HIGH + 0.01,
              f"content scaled by {kx:.4f}, outside {K_LOW:.4f}..{K_HIGH:.4f}")
        self.kx, self.ky = kx, ky
        return True

    # -- the second window: error boxes, the print dialog ------------------------------
    def other_window(self, name_regex="^Varelto$", timeout=10):
        def probe():
            self.assert_running()
            out = self.xdo("search", "--onlyvisible", "--name", name_regex, check_rc=False)
            found = [int(w) for w in out.split() if int(w) != self.wid]
            return found[0] if found else None
        return wait_for(f"a window named {name_regex}", probe, timeout)

    def no_other_window(self):
        return [w for w in self.windows() if w != self.wid] == []

    def dismiss(self, wid, key="Return"):
        self.xdo("windowfocus", "--sync", wid, check_rc=False)
        self.xdo("key", key)
        wait_for("the window to close", lambda: wid not in self._visible_ids(), 10)
        self.settle()

    def _visible_ids(self):
        out = self.xdo("search", "--onlyvisible", "--name", "", check_rc=False)
        return [int(w) for w in out.split()]

    # -- the Files panel -------------------------------------------------------------
    # Tab captions and list items are found on a screenshot: dark text on a light ground.
    def click_screen(self, x, y, settle=0.4):
        self.xdo("mousemove", "--sync", x, y)
        self.xdo("click", 1)
        self.settle(settle)

    def panel_rect(self):
        left, top, width, height = CONTROLS["FilesPageControl"]
        return (*self.at(left, top), *self.at(left + width, top + height))

    def files_tab(self, index):
        """Clicks tab `index` of the Files panel: 0 OPEN, 1 SAVE, 2 DELETE, 3 CLOSE."""
        def caption():
            img = self.grab()
            x0, y0, x1, y1 = self.panel_rect()
            band = range(y0 + 1, y0 + round(26 * self.ky))  # the tab row, above the pages
            columns = [x for x in range(x0, x1) if any(img.is_dark(x, y) for y in band)]
            captions = [c for c in clusters(columns, gap=8) if c[-1] - c[0] > 4]
            check(len(captions) >= 4, f"found {len(captions)} tab captions on the Files panel")
            first, last = captions[index][0], captions[index][-1]
            rows = [y for y in band if any(img.is_dark(x, y) for x in range(first, last + 1))]
            return (first + last) // 2, (rows[0] + rows[-1]) // 2
        self.click_screen(*until("the Files panel", caption))

    def white_run_below(self, img, x, y_from, y_to, min_height=8):
        """The first white area at least min_height high in column x: its top and bottom.
        Thinner white lines (tab edges, bevels) are passed over."""
        y = y_from
        while y < y_to:
            while y < y_to and not img.is_white(x, y):
                y += 1
            top = y
            while y < y_to and img.is_white(x, y):
                y += 1
            if y - top >= min_height:
                return top, y
        raise Failure(f"no white area below {x},{y_from}")

    def list_items(self, expect):
        """Screen centres of the `expect` items of the list on the shown tab."""
        def items():
            img = self.grab()
            x0, y0, x1, y1 = self.panel_rect()
            top, bottom = self.white_run_below(img, self.at(125 + 420, 0)[0], y0 + 5, y1)
            xs = range(self.at(125 + 20, 0)[0], self.at(125 + 400, 0)[0])
            rows = [y for y in range(top, bottom) if any(img.is_dark(x, y) for x in xs)]
            found = [(xs[0] + 40, (r[0] + r[-1]) // 2) for r in clusters(rows, gap=3)]
            check(len(found) == expect, f"the list shows {len(found)} items, not {expect}")
            return found
        return until("the list", items)

    def save_case(self, name):
        self.click_button("Button1")  # Files
        self.files_tab(1)

        def name_box():
            x0, y0, x1, y1 = self.panel_rect()
            x = self.at(125 + 420, 0)[0]
            top, bottom = self.white_run_below(self.grab(), x, y0 + 5, y1)
            check(bottom - top < 60 * self.ky, "the SAVE tab shows no name box")
            return x, top, bottom
        x, top, bottom = until("the SAVE tab", name_box)
        self.click_screen(x, (top + bottom) // 2, settle=0.2)
        self.xdo("key", "ctrl+a")
        self.xdo("type", "--delay", 40, name)
        sheet_top = top - 16 * self.ky
        self.click_screen(self.at(125 + 14 + 50, 0)[0], round(sheet_top + 145 * self.ky))

    def open_item(self, index, expect_items):
        self.click_button("Button1")  # Files
        self.files_tab(0)
        self.click_screen(*self.list_items(expect_items)[index])

    def delete_item(self, index, expect_items):
        self.click_button("Button1")  # Files
        self.files_tab(2)
        self.click_screen(*self.list_items(expect_items)[index])

    # -- the end ---------------------------------------------------------------------
    def exit_via_yes(self):
        self.click_button("Button4")  # Exit
        self.screenshot("exit-box")
        left, top, width, height = CONTROLS["Button6"]  # Yes
        self.xdo("mousemove", "--sync", *self.at(left + width / 2, top + height / 2))
        self.xdo("click", 1)
        try:
            status = self.proc.wait(20)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after Exit, Yes")
        check(status == 0, f"the program ended with status {status}")

    def expect_case_file(self, records):
        """Waits for the case file to hold exactly these (name, positions) records."""
        want = b"".join(case_record(name, positions) for name, positions in records)
        path = os.path.join(self.workdir, "varelto.dat")

        def matches():
            with open(path, "rb") as f:
                got = f.read()
            check(got == want, f"case file\n {got.hex()}\nexpected\n {want.hex()}")
            return True
        until("the case file", matches, timeout=10)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.workdir, ignore_errors=True)


def clusters(values, gap):
    """Splits ascending integers where two neighbours lie more than `gap` apart."""
    groups = []
    for v in values:
        if groups and v - groups[-1][-1] <= gap:
            groups[-1].append(v)
        else:
            groups.append([v])
    return groups


class Image:
    """A P6 PPM screenshot."""

    def __init__(self, data):
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        check(fields[0] == b"P6" and fields[3] == b"255", "unexpected screenshot format")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:]

    def rgb(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            return (0, 0, 0)
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def is_white(self, x, y):
        return min(self.rgb(x, y)) >= 250

    def is_dark(self, x, y):
        return max(self.rgb(x, y)) < 110


def main(scenario, skip_reason=None):
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--layout", required=True, help="the layout JSON of varelto-layout")
    args = parser.parse_args()
    load_layout(args.layout)
    if skip_reason:
        log("SKIP: " + skip_reason)
        sys.exit(SKIP)
    for tool in ("Xvfb", "xdotool", "import"):
        if shutil.which(tool) is None:
            log(f"SKIP: {tool} is not installed")
            sys.exit(SKIP)
    shutil.rmtree(args.artifacts, ignore_errors=True)
    os.makedirs(args.artifacts)
    xvfb = Xvfb()
    cleanups = [xvfb.stop]
    try:
        scenario(args, xvfb, cleanups)
    except Failure as e:
        log(f"FAIL: {e}\nscreenshots in {args.artifacts}")
        sys.exit(1)
    finally:
        for cleanup in reversed(cleanups):
            cleanup()
    log("PASS")
