"""Print through a real CUPS queue: first with no queue (the error box), then to a cups-pdf
queue; the job that CUPS keeps in its spool must hold the report of the case on screen."""

import datetime
import fcntl
import os
import shutil
import subprocess
import tempfile
import time

import harness as h


def report_lines_of_job(path):
    with open(path, "rb") as f:
        h.check(f.read(5) == b"%PDF-", f"the spooled job {path} is not a PDF")
    text = subprocess.run(["pdftotext", "-layout", path, "-"], check=True,
                          capture_output=True, text=True).stdout
    lines = [" ".join(line.split()) for line in text.split("\n")]
    lines = [line for line in lines if line != "\f"]
    while lines and not lines[-1]:
        lines.pop()
    while lines and not lines[0]:
        lines.pop(0)
    return lines


def printing_missing():
    if os.geteuid() != 0:
        return "a private cupsd with the cups-pdf backend needs root"
    for tool in ("/usr/sbin/cupsd", "lpadmin", "lpoptions", "lpstat", "pdftotext"):
        if shutil.which(tool) is None:
            return f"{tool} is not installed"
    if not os.path.exists("/usr/lib/cups/backend/cups-pdf"):
        return "the cups-pdf backend is not installed"
    return None


def scenario(args, xvfb, cleanups):
    # Other build trees may print at the same time, and cups-pdf writes into one folder.
    lock = open("/tmp/varelto-e2e-print.lock", "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    cleanups.append(lock.close)

    cups = h.Cups(tempfile.mkdtemp(prefix="varelto-cups-"))
    cleanups.append(cups.stop)
    w = h.Window(args.app, xvfb, args.artifacts, env=cups.env(xvfb.env()))
    cleanups.append(w.stop)
    w.settle(1.5)
    w.leave_title_panel()

    # No queue at all: "There is no default printer currently selected." in an error box.
    w.click_button("Button2")  # Print
    box = w.other_window()
    w.screenshot("no-printer")
    w.dismiss(box)
    h.check(w.no_other_window(), "the error box stayed open")
    h.check(cups.job_files() == [], "a job was sent with no printer")

    cups.add_pdf_queue("VareltoPDF")
    out_dir = h.cups_pdf_out_dir()
    existed = os.path.isdir(out_dir)
    # cups-pdf names its file after the job's title, so an earlier run's file may be replaced.
    started = time.time() - 1

    w.arrow("SellPrice", False, 2)  # 73 $/CWT on screen
    today = datetime.date.today().isoformat()
    w.click_button("Button2")  # Print
    dialog = w.other_window("^Print")
    w.screenshot("print-dialog")
    w.dismiss(dialog)
    cups.wait_jobs_done()

    jobs = cups.job_files()
    h.check(len(jobs) == 1, f"{len(jobs)} jobs in the spool, expected 1")
    printed = report_lines_of_job(jobs[0])
    h.log(f"job {os.path.basename(jobs[0])}: {len(printed)} lines, first {printed[:1]}")
    expected = subprocess.run(
        [args.cli, "report", "--date", today, "--pos", "SellPrice=7300"], env=w.env,
        check=True, capture_output=True, text=True).stdout.split("\n")
    expected = [" ".join(line.split()) for line in expected]
    while expected and not expected[-1]:
        expected.pop()
    h.check(len(expected) == 51, f"the command line report has {len(expected)} lines")
    h.check(printed == expected,
            "printed text differs from the report:\n" + "\n".join(
                f"{i:2} {'==' if p == e else '!='} {p!r} / {e!r}"
                for i, (p, e) in enumerate(zip(printed + [""] * 51, expected))))

    made = [f for f in (os.listdir(out_dir) if os.path.isdir(out_dir) else [])
            if os.path.getmtime(os.path.join(out_dir, f)) >= started]
    pdfs = [f for f in made if f.endswith(".pdf")]
    h.check(pdfs, f"cups-pdf wrote nothing into {out_dir}")
    for f in made:
        os.remove(os.path.join(out_dir, f))
    if not existed and not os.listdir(out_dir):
        os.rmdir(out_dir)

    w.exit_via_yes()


if __name__ == "__main__":
    h.main(scenario, skip_reason=printing_missing())
