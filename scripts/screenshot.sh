#!/bin/sh
# Writes docs/varelto.png: the window showing the default case, after the title panel's OK.
# Builds the window first when needed; runs it on a private Xvfb display.
# Usage: scripts/screenshot.sh [build dir, default build]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2 --target varelto >/dev/null
mkdir -p docs
PYTHONDONTWRITEBYTECODE=1 python3 - "$build/varelto" docs/varelto.png <<'PY'
import os, shutil, subprocess, sys, tempfile
sys.path.insert(0, os.path.join("tests", "e2e"))
import harness as h

app, target = sys.argv[1], sys.argv[2]
xvfb = h.Xvfb()
shots = tempfile.mkdtemp()
w = None
try:
    w = h.Window(app, xvfb, shots)
    w.settle(1.5)
    w.click_button("Button5")
    w.settle(1.5)
    subprocess.run(["import", "-window", str(w.wid), target], env=w.env, check=True)
    print("wrote", target)
finally:
    if w:
        w.stop()
    xvfb.stop()
    shutil.rmtree(shots, ignore_errors=True)
PY
