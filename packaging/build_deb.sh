#!/bin/sh
# Makes the Debian package of a build tree. Usage: build_deb.sh <build dir> <output dir>
set -eu
build=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log"
    exit 1
}
rm -rf "$out/_CPack_Packages"
ls "$out"/varelto_*.deb
