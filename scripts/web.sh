#!/bin/sh
# The web edition. Usage: web.sh [build|serve|test|bench]   (no argument: build, then serve)
#   build  the engine with emscripten (build-web/) and the site in build-web/site/
#   serve  build-web/site/ at http://127.0.0.1:${PORT:-8080}/ by nginx with the configuration that
#          build writes (build-web/server/varelto.conf; SITE_ROOT and SITE_LISTEN set its
#          folder and address, /var/www/varelto and 80 by default)
#   test   the engine's bindings under node against the reference sweep, then the page and its
#          what-if tabs in headless chromium against build/varelto-cli (puppeteer-core,
#          axe-core: npm packages pinned in tests/web), the page served by nginx as above
#   bench  the budgets: bytes sent (gzip), time to results, a keystroke's time, the same on a slow
#          phone (tests/web/slow_phone.mjs); then the page
#          beside a peer calculator (tests/web/peer.mjs; PEER_SITE=folder for a real one)
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
site=build-web/site
# Debian's emscripten runs its JS tools with node and finds acorn among Debian's node packages.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

build() {
    # Built for size: every byte of the module is sent on a first visit. (A build directory
    # configured otherwise before is configured again.)
    if ! grep -qs '^CMAKE_BUILD_TYPE:STRING=MinSizeRel$' build-web/CMakeCache.txt; then
        launcher=""
        command -v ccache >/dev/null && launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
        emcmake cmake -S . -B build-web -DVARELTO_WITH_UI=OFF -DCMAKE_BUILD_TYPE=MinSizeRel \
            -DCMAKE_COMPILE_WARNING_AS_ERROR=ON $launcher >/dev/null
    fi
    cmake --build build-web --target varelto_engine -j"${JOBS:-2}"
    rm -rf "$site"
    mkdir -p "$site"
    cp -R web/site/. "$site/"
    cp build-web/web/varelto_engine.js build-web/web/varelto_engine.wasm "$site/"
    node web/prerender.mjs "$site"
    # The service worker caches every file of the site; its version changes with any of them.
    files=$(cd "$site" && find . -type f ! -name sw.js | sed 's|^\./||' | LC_ALL=C sort)
    version=$(cd "$site" && cat $files | sha256sum | cut -c1-16)
    # The page once, as index.html: the worker answers the folder's address with it.
    list=$(printf '%s\n' $files | sed 's/.*/"&"/' | paste -sd, -)
    sed -e "s|@VERSION@|$version|" -e "s|@FILES@|$list|" web/site/sw.js >"$site/sw.js"
    # What a server sends compressed, compressed once here (gzip_static); the service worker
    # lists the files themselves.
    find "$site" -type f \( -name '*.html' -o -name '*.js' -o -name '*.css' -o -name '*.wasm' \
        -o -name '*.svg' -o -name '*.webmanifest' \) -exec gzip -9 -k -n -f {} +
    # The server block for nginx, with the page's own content security policy (its <meta>).
    csp=$(sed -n 's/.*http-equiv="Content-Security-Policy" content="\([^"]*\)".*/\1/p' "$site/index.html")
    [ -n "$csp" ] || { echo "$site/index.html: no content security policy" >&2; exit 1; }
    mkdir -p build-web/server
    sed -e "s|@CSP@|$csp|" -e "s|@ROOT@|${SITE_ROOT:-/var/www/varelto}|g" -e "s|@LISTEN@|${SITE_LISTEN:-80}|" \
        web/server/varelto.conf.in >build-web/server/varelto.conf
    # Its HTTPS variant: a redirecting block, then the same block with the TLS lines in place of
    # its listen line (SITE_CERT, SITE_CERT_KEY, SITE_TLS_LISTEN).
    tls_listen=${SITE_TLS_LISTEN:-443}
    tls_port=":${tls_listen##*:}"
    [ "$tls_port" = ":443" ] && tls_port=""
    {
        sed -e "s|@LISTEN@|${SITE_LISTEN:-80}|" -e "s|@TLS_PORT@|$tls_port|" web/server/varelto-tls.conf.in
        echo
        sed -e "s|@TLS_LISTEN@|$tls_listen|" -e "s|@CERT@|${SITE_CERT:-/etc/ssl/varelto/fullchain.pem}|" \
            -e "s|@CERT_KEY@|${SITE_CERT_KEY:-/etc/ssl/varelto/privkey.pem}|" web/server/tls-listen.conf.in \
            >build-web/server/tls-listen.conf
        sed -e '/^\s*listen @LISTEN@;/{r build-web/server/tls-listen.conf' -e 'd;}' \
            -e "s|@CSP@|$csp|" -e "s|@ROOT@|${SITE_ROOT:-/var/www/varelto}|g" web/server/varelto.conf.in \
            | sed -n '/^server {/,$p'
    } >build-web/server/varelto-tls.conf
    rm build-web/server/tls-listen.conf
    echo "site in $site (version $version); nginx server blocks in build-web/server/varelto.conf" \
        "and, over HTTPS, varelto-tls.conf"
}

serve() {
    # Debian's nginx with the page's configuration, as the tests serve it.
    exec node tests/web/nginx.mjs "${PORT:-8080}"
}

npm_packages() {
    # Pinned by tests/web/package-lock.json; puppeteer-core downloads no browser.
    (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
}

case "${1:-}" in
    "") build; serve ;;
    build) build ;;
    serve) serve ;;
    test)
        build
        npm_packages
        python3 tests/web/sweep_cases.py >build-web/sweep.json
        node --test tests/web/engine.test.mjs tests/web/page.test.mjs tests/web/whatif.test.mjs \
            tests/web/closeout.test.mjs tests/web/tls.test.mjs
        ;;
    bench)
        build
        npm_packages
        node tests/web/budgets.mjs
        node tests/web/slow_phone.mjs
        node tests/web/peer.mjs
        ;;
    *) echo "usage: $0 [build|serve|test|bench]" >&2; exit 2 ;;
esac
