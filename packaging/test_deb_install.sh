#!/bin/sh
# Builds the Debian package in a build tree, installs it, checks the installed files and the
# installed varelto-cli's report, and removes the package again.
# Usage: test_deb_install.sh <build dir> <output dir> <installed file>...
# Exit 77 (skipped) when the machine cannot take a test install.
set -eu
build=$1
out=$2
shift 2

if [ "$(id -u)" != 0 ] || ! command -v dpkg >/dev/null || ! command -v cpack >/dev/null; then
    echo "SKIP: installing a package needs root, dpkg and cpack"
    exit 77
fi

# Other build trees on this machine may run the same test: one install at a time.
exec 9>/tmp/varelto-deb-install.lock
flock 9

if dpkg-query -W -f='${Status}' varelto 2>/dev/null | grep -q "ok installed"; then
    echo "SKIP: a varelto package is installed already; not touching it"
    exit 77
fi

rm -rf "$out"
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log"
    exit 1
}
deb=$(ls "$out"/varelto_*.deb)
echo "built $deb"
dpkg-deb -f "$deb" Package Version Depends Maintainer

fail() {
    echo "FAIL: $*"
    exit 1
}
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *fonts-liberation*) ;; *) fail "Depends lacks fonts-liberation: $depends" ;; esac
case "$depends" in *libc6*) ;; *) fail "Depends lacks the shared libraries: $depends" ;; esac
case " $* " in
*" /usr/bin/varelto "*)
    case "$depends" in *libqt6widgets6*) ;; *) fail "Depends lacks Qt 6 Widgets: $depends" ;; esac
    ;;
esac
[ "$(dpkg-deb -f "$deb" Maintainer)" = "Varelto authors <varelto@example.org>" ] ||
    fail "wrong maintainer"

trap 'dpkg -r varelto >/dev/null 2>&1 || true' EXIT
dpkg -i "$deb"

for f in "$@" /usr/share/applications/io.github.varelto.Varelto.desktop \
    /usr/share/icons/hicolor/scalable/apps/varelto.svg \
    /usr/share/metainfo/io.github.varelto.Varelto.metainfo.xml; do
    [ -e "$f" ] || fail "not installed: $f"
done

work=$(mktemp -d)
trap 'dpkg -r varelto >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
cd "$work"
/usr/bin/varelto-cli report --date 2024-03-05 >report.txt || fail "varelto-cli report failed"
first=$(head -n 1 report.txt)
count=$(awk 'END { print NR }' report.txt)
[ "$first" = "VARELTO - DATA AND RESULTS" ] || fail "line 0 is '$first'"
[ "$count" -eq 51 ] || fail "$count report lines, not 51"

dpkg -r varelto
[ ! -e /usr/bin/varelto-cli ] || fail "varelto-cli left behind after removal"
echo "PASS"
