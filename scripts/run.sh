#!/bin/sh
# Builds Varelto and starts the window (the command line tool lands beside it).
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j"$(nproc)"
exec ./build/varelto "$@"
