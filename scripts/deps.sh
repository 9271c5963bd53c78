#!/bin/sh
# Installs the Debian packages that building, running and testing need (fonts-liberation: the
# faces that stand in for the design's Arial, MS Sans Serif and Times New Roman).
# Quiet and quick when everything is present already. Usage: deps.sh run|test
set -eu
run_pkgs="g++ cmake make qt6-base-dev libgl-dev libicu-dev fonts-liberation locales-all"
test_pkgs="$run_pkgs googletest libgtest-dev libgmock-dev libbenchmark-dev poppler-utils
 xvfb xauth xdotool x11-utils imagemagick cups printer-driver-cups-pdf
 appstream desktop-file-utils dpkg-dev lintian clang libclang-rt-14-dev util-linux file python3 libx11-dev
 libxdamage-dev emscripten nodejs chromium nginx openssl at-spi2-core python3-pyatspi dbus-x11"
case "${1:-run}" in
    run) want=$run_pkgs ;;
    test) want=$test_pkgs ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac
missing=""
for p in $want; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing="$missing $p"
    fi
done
# The web tests' npm: Debian's package, unless the installed nodejs brings its own (NodeSource's
# does, and conflicts with Debian's npm).
if [ "${1:-run}" = test ] && ! command -v npm >/dev/null 2>&1; then
    missing="$missing npm"
fi
if [ -n "$missing" ] && [ "$(id -u)" != 0 ]; then
    echo "These Debian packages are missing:$missing" >&2
    echo "Install them as root (apt-get install$missing), or run this command as root." >&2
    exit 1
fi
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi
