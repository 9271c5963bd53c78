#!/usr/bin/env python3
"""A folder on the case file's path renamed away, replaced by a link to another folder and
renamed back, in a loop, while commands save and delete through that path.

Every command works wholly in one folder: each name saved (reported status 0) and not deleted
(reported status 0) is found exactly once across the two folders' files, each reported
deletion stays done, no journal is left over, and no case file appears anywhere else.

  python3 bench/cli/folder_swap_trial.py [path/to/varelto-cli]
  WORKERS=4 ROUNDS=80 PAUSE=0.003 python3 bench/cli/folder_swap_trial.py build/varelto-cli
Prints one line per figure: "what<TAB>figure".
"""

import os
import shutil
import sys
import tempfile
import threading
import time

from trial_process import names, run

WORKERS = int(os.environ.get("WORKERS", "4"))
ROUNDS = int(os.environ.get("ROUNDS", "80"))
PAUSE = float(os.environ.get("PAUSE", "0.003"))


def main():
    top = tempfile.mkdtemp(prefix="varelto-swap-")
    try:
        real = os.path.join(top, "cases")
        away = os.path.join(top, "away")
        other = os.path.join(top, "other")
        os.mkdir(real)
        os.mkdir(other)
        path = os.path.join(real, "varelto.dat")
        for folder in (real, other):
            for k in range(20):
                run(["save", f"Seed{k}", "--file", os.path.join(folder, "varelto.dat")])
        stop = threading.Event()
        swaps = [0]

        def swapper():
            # Each state held a moment, so that commands start in each of them.
            while not stop.is_set():
                os.rename(real, away)
                os.symlink(other, real)
                time.sleep(PAUSE)
                os.unlink(real)
                os.rename(away, real)
                time.sleep(PAUSE)
                swaps[0] += 1

        saved, deleted, commands, refused = set(), set(), [0], [0]
        lock = threading.Lock()

        def worker(k):
            for i in range(ROUNDS):
                name = f"W{k}_{i}"
                done = run(["save", name, "--file", path])
                with lock:
                    commands[0] += 1
                    if done.returncode == 0:
                        saved.add(name)
                    else:
                        refused[0] += 1
                if i % 2 == 1:
                    gone = f"W{k}_{i - 1}"
                    done = run(["delete", gone, "--file", path])
                    with lock:
                        commands[0] += 1
                        if done.returncode == 0:
                            deleted.add(gone)
                        else:
                            refused[0] += 1

        swapping = threading.Thread(target=swapper)
        swapping.start()
        workers = [threading.Thread(target=worker, args=(k,)) for k in range(WORKERS)]
        for w in workers:
            w.start()
        for w in workers:
            w.join()
        stop.set()
        swapping.join()

        found = names(path) + names(os.path.join(other, "varelto.dat"))
        lost = sum(1 for n in saved - deleted if found.count(n) != 1)
        undone = sum(1 for n in deleted if n in found)
        leftovers = [os.path.join(d, f) for d, _, files in os.walk(top) for f in files
                     if f.endswith("-journal") or (f == "varelto.dat" and d not in (real, other))]
        print(f"commands\t{commands[0]} ({refused[0]} refused: no file or no such case at that "
              f"moment), {swaps[0]} folder swaps")
        print(f"lost\t{lost}")
        print(f"undone\t{undone}")
        print(f"written elsewhere or left over\t{len(leftovers)} {leftovers[:3]}")
        return 0 if lost == 0 and undone == 0 and not leftovers else 1
    finally:
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
