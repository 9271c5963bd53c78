#!/bin/sh
# Checks the Debian package without touching this machine: its control fields, then its files
# unpacked into a throwaway root, with the programs run from there. With VARELTO_TEST_INSTALL=1
# (CI) it also installs the package for real, runs the installed tools and removes it again.
# Usage: test_deb_install.sh <folder with the .deb> <installed file>...
set -eu
deb=$(ls "$1"/varelto_*.deb)
shift

fail() {
    echo "FAIL: $*"
    exit 1
}
# The report through a varelto-cli: 51 lines starting with the title, and a PDF page.
check_cli() {
    (
        cd "$work/run"
        "$1" report --date 2024-03-05 >report.txt || fail "$1 report failed"
        first=$(head -n 1 report.txt)
        count=$(awk 'END { print NR }' report.txt)
        [ "$first" = "VARELTO - DATA AND RESULTS" ] || fail "line 0 is '$first'"
        [ "$count" -eq 51 ] || fail "$count report lines, not 51"
        if [ "$with_window" = 1 ]; then
            "$1" report --pdf report.pdf || fail "$1 report --pdf failed"
            [ "$(head -c 5 report.pdf)" = "%PDF-" ] || fail "report.pdf is no PDF"
        fi
    )
}

echo "checking $deb"
dpkg-deb -f "$deb" Package Version Depends Maintainer
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *fonts-liberation*) ;; *) fail "Depends lacks fonts-liberation: $depends" ;; esac
case "$depends" in *libc6*) ;; *) fail "Depends lacks the shared libraries: $depends" ;; esac
with_window=0
case " $* " in *" /usr/bin/varelto "*) with_window=1 ;; esac
if [ "$with_window" = 1 ]; then
    case "$depends" in *libqt6widgets6*) ;; *) fail "Depends lacks Qt 6 Widgets: $depends" ;; esac
fi
[ "$(dpkg-deb -f "$deb" Maintainer)" = "Varelto authors <varelto@example.org>" ] ||
    fail "wrong maintainer"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/root" "$work/run"
dpkg-deb -x "$deb" "$work/root"
for f in "$@" /usr/share/applications/io.github.varelto.Varelto.desktop \
    /usr/share/icons/hicolor/scalable/apps/io.github.varelto.Varelto.svg \
    /usr/share/metainfo/io.github.varelto.Varelto.metainfo.xml \
    /usr/share/doc/varelto/copyright /usr/share/doc/varelto/changelog.gz; do
    [ -e "$work/root$f" ] || fail "not in the package: $f"
done
# The command links no Qt; the window and the PDF plugin do.
if ldd "$work/root/usr/bin/varelto-cli" | grep -i qt; then fail "varelto-cli links Qt"; fi
check_cli "$work/root/usr/bin/varelto-cli"
echo "unpacked package: PASS"

[ "${VARELTO_TEST_INSTALL:-0}" = 1 ] || exit 0
if [ "$(id -u)" != 0 ]; then
    echo "SKIP: VARELTO_TEST_INSTALL=1, but installing a package needs root"
    exit 77
fi
# Other build trees on this machine may run the same test: one install at a time.
exec 9>/tmp/varelto-deb-install.lock
flock 9
if dpkg-query -W -f='${Status}' varelto 2>/dev/null | grep -q "ok installed"; then
    echo "SKIP: a varelto package is installed already; not touching it"
    exit 77
fi
trap 'dpkg -r varelto >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
dpkg -i "$deb"
for f in "$@"; do
    [ -e "$f" ] || fail "not installed: $f"
done
check_cli /usr/bin/varelto-cli
dpkg -r varelto
[ ! -e /usr/bin/varelto-cli ] || fail "varelto-cli left behind after removal"
echo "installed package: PASS"
