#!/usr/bin/env python3
"""The case file under use as a tester would try it, through the real program:

  concurrent  12 processes on one file for DURATION seconds (8 save and delete their own
              cases, 4 list and export): what was reported saved and not deleted is there,
              nothing else is; every command exits 0.
  kills       KILLS deletions and imports killed with SIGKILL part-way: after each, the next
              list finds the file as before the command or as after it.
  hostile     HOSTILE damaged or odd CSV files (and a pipe, /dev/zero, a folder) imported: no
              hang, no crash, the file unchanged unless the import succeeded, no raw control
              byte or non-UTF-8 byte echoed on stderr.
  writers     a save among four looping readers on a 10^6-record file: its wall time.
  export      export of 10^6 records: wall time and peak resident memory.

  python3 bench/cli/case_file_trials.py [path/to/varelto-cli]
  DURATION=60 KILLS=200 HOSTILE=300 python3 bench/cli/case_file_trials.py build/varelto-cli
Prints one line per figure: "what<TAB>figure".
"""

import os
import random
import signal
import subprocess
import tempfile
import threading
import time

from trial_process import CLI, ENV, names, run

DURATION = float(os.environ.get("DURATION", "60"))
KILLS = int(os.environ.get("KILLS", "200"))
HOSTILE = int(os.environ.get("HOSTILE", "300"))


def say(what, figure):
    print(f"{what}\t{figure}", flush=True)


def concurrent(folder):
    run(["save", "Seed"], folder)
    stop = time.monotonic() + DURATION
    kept = set()
    counts = {"saves": 0, "deletes": 0, "reads": 0, "failed": 0}
    lock = threading.Lock()

    def writer(k):
        n = 0
        mine = []
        while time.monotonic() < stop:
            name = f"W{k}-{n}"
            n += 1
            ok = run(["save", name], folder).returncode == 0
            with lock:
                counts["saves" if ok else "failed"] += 1
                if ok:
                    kept.add(name)
            if ok:
                mine.append(name)
            if len(mine) > 3 and random.random() < 0.5:
                victim = mine.pop(random.randrange(len(mine)))
                ok = run(["delete", victim], folder).returncode == 0
                with lock:
                    counts["deletes" if ok else "failed"] += 1
                    if ok:
                        kept.discard(victim)

    def reader(k):
        while time.monotonic() < stop:
            ok = run(["list"] if k % 2 else ["export"], folder).returncode == 0
            with lock:
                counts["reads" if ok else "failed"] += 1

    threads = [threading.Thread(target=writer, args=(k,)) for k in range(8)]
    threads += [threading.Thread(target=reader, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    found = names(folder=folder)
    expected = kept | {"Seed"}
    lost = len(expected - set(found))
    extra = len(found) - len(expected & set(found))
    say("concurrent: saves, deletes, reads, failed commands",
        f"{counts['saves']}, {counts['deletes']}, {counts['reads']}, {counts['failed']}")
    say("concurrent: cases lost, cases extra", f"{lost}, {extra}")


def kills(folder):
    # A file of 100,000 cases, built by importing an export of saved ones.
    for k in range(4):
        run(["save", f"K{k}"], folder)
    csv = run(["export"], folder).stdout
    header, *rows = csv.decode().split("\r\n")
    rows = [r for r in rows if r]
    big = header + "\r\n" + "\r\n".join(rows * 25000) + "\r\n"
    open(os.path.join(folder, "big.csv"), "w").write(big)
    open(os.path.join(folder, "few.csv"), "w").write(header + "\r\n" + "\r\n".join(rows * 25)
                                                     + "\r\n")
    run(["import", "big.csv"], folder)
    killed_midway = 0
    bad = 0
    for k in range(KILLS):
        before = names(folder=folder)
        deleting = k % 2 == 0
        args = ["delete", f"K{k % 4}"] if deleting else ["import", "few.csv"]
        p = subprocess.Popen([CLI] + args, cwd=folder, env=ENV, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        time.sleep(random.uniform(0.0, 0.08))
        p.send_signal(signal.SIGKILL)
        p.wait()
        if os.path.exists(os.path.join(folder, "varelto.dat-journal")):
            killed_midway += 1
        after = names(folder=folder)
        if deleting:
            gone = list(before)
            if f"K{k % 4}" in gone:
                gone.remove(f"K{k % 4}")
            ok = after in (before, gone)
        else:
            ok = after in (before, before + [r.split(",")[0] for r in rows] * 25)
        bad += 0 if ok else 1
    say("kills: killed, with a journal on disk, file neither before nor after",
        f"{KILLS}, {killed_midway}, {bad}")


def hostile_files(good, count):
    rnd = random.Random(20)
    odd = [b"\x00", b"\xef\xbb\xbf", b"\r", b"\x1b[31m", b"\xff", b"\xc0\xaf", b"\"", b",",
           b"\x07", b"\xc2\x85", b"\n", b"9" * 400, b"\xe2\x80\xae"]
    for k in range(count):
        data = bytearray(good)
        for _ in range(rnd.randint(1, 6)):
            at = rnd.randrange(len(data) + 1)
            how = rnd.randrange(3)
            piece = rnd.choice(odd)
            if how == 0:
                data[at:at] = piece
            elif how == 1:
                data[at:at + len(piece)] = piece
            else:
                del data[at:at + rnd.randint(1, 40)]
        yield bytes(data)


def raw_bytes_in(text):
    try:
        decoded = text.decode("utf-8")
    except UnicodeDecodeError:
        return True
    return any(ord(c) < 0x20 and c != "\n" or 0x7F <= ord(c) <= 0x9F for c in decoded)


def hostile(folder):
    run(["save", "H"], folder)
    good = run(["export"], folder).stdout
    for k in range(3):
        run(["save", f"H{k}"], folder)
    statuses = {}
    hangs = crashes = changed = raw = 0
    path = os.path.join(folder, "hostile.csv")
    fifo = os.path.join(folder, "fifo")
    os.mkfifo(fifo)
    sources = [path] * HOSTILE + [fifo, "/dev/zero", "/dev/urandom", folder]
    files = hostile_files(good, HOSTILE)
    for source in sources:
        if source == path:
            open(path, "wb").write(next(files))
        before = open(os.path.join(folder, "varelto.dat"), "rb").read()
        try:
            done = run(["import", source], folder, timeout=10)
        except subprocess.TimeoutExpired:
            hangs += 1
            continue
        if done.returncode < 0:
            crashes += 1
        statuses[done.returncode] = statuses.get(done.returncode, 0) + 1
        after = open(os.path.join(folder, "varelto.dat"), "rb").read()
        if done.returncode != 0 and after != before:
            changed += 1
        if raw_bytes_in(done.stderr):
            raw += 1
    say("hostile: files, statuses", f"{len(sources)}, " +
        " ".join(f"{s}:{n}" for s, n in sorted(statuses.items())))
    say("hostile: hangs, crashes, refused but changed, raw bytes echoed",
        f"{hangs}, {crashes}, {changed}, {raw}")


def million(folder):
    run(["save", "M"], folder)
    record = open(os.path.join(folder, "varelto.dat"), "rb").read()
    with open(os.path.join(folder, "varelto.dat"), "wb") as f:
        for _ in range(1000):
            f.write(record * 1000)


def writers(folder):
    million(folder)
    stop = threading.Event()

    def reader():
        while not stop.is_set():
            subprocess.run([CLI, "list"], cwd=folder, env=ENV, stdout=subprocess.DEVNULL)

    readers = [threading.Thread(target=reader) for _ in range(4)]
    for t in readers:
        t.start()
    time.sleep(2)
    start = time.monotonic()
    done = run(["save", "Late"], folder)
    took = time.monotonic() - start
    stop.set()
    for t in readers:
        t.join()
    say("writers: save among 4 looping readers on 10^6 records (s, status)",
        f"{took:.2f}, {done.returncode}")


def export(folder):
    million(folder)
    # /usr/bin/time measures the program alone (a child's rusage here would include the
    # Python process it was forked from).
    done = subprocess.run(["/usr/bin/time", "-f", "%e %M", CLI, "export"], cwd=folder, env=ENV,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    took, peak = done.stderr.decode().split()[-2:]
    say("export: 10^6 records to /dev/null (s, peak MB, status)",
        f"{took}, {int(peak) / 1024:.1f}, {done.returncode}")


def main():
    for trial in (concurrent, kills, hostile, writers, export):
        with tempfile.TemporaryDirectory(prefix="varelto-trial-") as folder:
            trial(folder)


if __name__ == "__main__":
    main()
