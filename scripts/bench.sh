#!/bin/sh
# Builds Varelto (Release) and measures it: every Google Benchmark binary under bench/ (five
# repetitions, medians), then the whole program under Xvfb: time from exec to the first painted
# frame of its window, and resident memory once it shows. Prints one Markdown table.
#
#   sh scripts/bench.sh               # build in build-bench, run everything
#   RUNS=9 sh scripts/bench.sh        # more start-up runs (at least 5)
#   BENCH_BUILD=dir sh scripts/bench.sh
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BENCH_BUILD:-build-bench}
case $build in /*) ;; *) build=$root/$build ;; esac
runs=${RUNS:-5}
[ "$runs" -ge 5 ] || runs=5
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))

sh scripts/deps.sh test >&2
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DVARELTO_WITH_BENCH=ON >/dev/null
cmake --build "$build" -j"$jobs" >&2

out=$build/bench-results
rm -rf "$out"
mkdir -p "$out"
machine=$(grep -m1 '^model name' /proc/cpuinfo | sed 's/^model name[[:space:]]*:[[:space:]]*//')
[ -n "$machine" ] || machine=$(uname -m)
rows=$out/rows.tsv
: >"$rows"

# --- per-layer benchmarks ---------------------------------------------------------------------
for bin in $(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort); do
    name=$(basename "$bin")
    echo "running $name" >&2
    "$bin" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_out="$out/$name.json" --benchmark_out_format=json >&2
    python3 - "$out/$name.json" >>"$rows" <<'EOF'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    ns = b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
    t, unit = next((ns / f, u) for f, u in ((1e9, "s"), (1e6, "ms"), (1e3, "us"), (1, "ns"))
                   if ns >= f or u == "ns")
    print(f"{b['run_name']}\t{t:.3g} {unit} (real, median of 5)\t-")
EOF
done

# --- whole program: start-up to first painted frame, resident memory ----------------------------
app=$build/varelto
if [ -x "$app" ]; then
    # A small X client: starts the program, finds its windows by _NET_WM_PID as soon as they
    # exist (before they are mapped) and puts an X DAMAGE object on each. The time printed is
    # when the first damage event over a 64x64 probe around the "Varelto" heading of a mapped
    # window arrives, once one small grab of that probe shows more than one colour. Then it
    # reads /proc/<pid>/status. It never grabs the whole window, so it does not compete with
    # the program for the CPU; without DAMAGE it falls back to grabbing the probe every ms.
    cat >"$out/startwatch.cpp" <<'EOF'
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <poll.h>
#include <string>
#include <utility>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

static double now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static long pidOf(Display* d, Window w) {
    Atom prop = XInternAtom(d, "_NET_WM_PID", True), type;
    if (prop == None) return -1;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, prop, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                           &data) == Success && data && n == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

// Every window of the program, mapped or not: the Damage object must exist before the first
// frame is drawn, and the toolkit creates more than one window.
static void findWindows(Display* d, Window w, long pid, std::vector<Window>& out) {
    if (pidOf(d, w) == pid) out.push_back(w);
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, w, &root, &parent, &kids, &n))
        for (unsigned i = 0; i < n; ++i) findWindows(d, kids[i], pid, out);
    if (kids) XFree(kids);
}

static bool viewable(Display* d, Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// The probe: 64x64 pixels (16 KB) over the title panel's "Varelto" heading near the top of the
// window, which the first frame paints in two colours; before that frame it holds one. Placed
// from a screenshot of the 1912x1054 window on this 1920x1080 Xvfb screen: move it if the
// screen size or the title panel's layout changes, or every run will time out.
constexpr int probeX = 563, probeY = 26, probeSize = 64;

static bool probePainted(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return false;
    const int width = std::min(probeSize, a.width - probeX);
    const int height = std::min(probeSize, a.height - probeY);
    if (width < 1 || height < 1) return false;
    XImage* img = XGetImage(d, w, probeX, probeY, width, height, AllPlanes, ZPixmap);
    if (!img) return false;
    const unsigned long first = XGetPixel(img, 0, 0);
    bool two = false;
    for (int y = 0; y < height && !two; ++y)
        for (int x = 0; x < width && !two; ++x) two = XGetPixel(img, x, y) != first;
    XDestroyImage(img);
    return two;
}

static bool overProbe(const XRectangle& r) {
    return r.x < probeX + probeSize && r.x + r.width > probeX && r.y < probeY + probeSize &&
           r.y + r.height > probeY;
}

static long statusKb(pid_t pid, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
    return -1;
}

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(nullptr);
    if (!d || argc < 2) return 2;
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }); // windows come and go
    int damageEvent = 0, damageError = 0;
    const bool haveDamage = XDamageQueryExtension(d, &damageEvent, &damageError);
    const double start = now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    double shown = -1;
    std::vector<Window> seen;          // the program's windows found so far
    std::vector<Damage> damages;
    while (shown < 0 && now() - start < 20000) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return 3;
        std::vector<Window> found;
        findWindows(d, DefaultRootWindow(d), pid, found);
        for (Window w : found) {
            if (std::find(seen.begin(), seen.end(), w) != seen.end()) continue;
            seen.push_back(w);
            XSelectInput(d, w, StructureNotifyMask); // MapNotify: look once when it shows
            if (haveDamage) {
                damages.push_back(XDamageCreate(d, w, XDamageReportRawRectangles));
                XSync(d, False);
            }
            // A frame drawn before the Damage object existed sends no event: look once.
            if (viewable(d, w) && probePainted(d, w)) { shown = now() - start; break; }
        }
        if (shown >= 0) break;
        if (!haveDamage) { // fallback: poll the probe of every mapped window each millisecond
            for (Window w : seen)
                if (viewable(d, w) && probePainted(d, w)) { shown = now() - start; break; }
            usleep(1000);
            continue;
        }
        // Time a damage event over the probe (or a map) as it arrives; confirm by one probe grab.
        std::vector<std::pair<Window, double>> hits;
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            Window w;
            if (ev.type == MapNotify) {
                w = ev.xmap.window;
            } else if (ev.type == damageEvent + XDamageNotify) {
                const auto& dn = reinterpret_cast<const XDamageNotifyEvent&>(ev);
                if (!overProbe(dn.area)) continue;
                w = dn.drawable;
            } else {
                continue;
            }
            const double t = now() - start;
            auto it = std::find_if(hits.begin(), hits.end(),
                                   [&](const auto& h) { return h.first == w; });
            if (it == hits.end()) hits.emplace_back(w, t);
            else it->second = t; // the latest drawing over the probe in this batch
        }
        for (const auto& [w, t] : hits)
            if (viewable(d, w) && probePainted(d, w)) { shown = t; break; }
        if (shown >= 0) break;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 1); // also wakes each millisecond to look for new windows
    }
    for (Damage damage : damages) XDamageDestroy(d, damage);
    if (shown < 0) { kill(pid, SIGKILL); waitpid(pid, nullptr, 0); return 4; }
    usleep(1000000); // let it settle before reading memory
    const long rss = statusKb(pid, "VmRSS:"), hwm = statusKb(pid, "VmHWM:");
    kill(pid, SIGTERM);
    for (int i = 0; i < 200 && waitpid(pid, nullptr, WNOHANG) != pid; ++i) usleep(10000);
    if (waitpid(pid, nullptr, WNOHANG) == 0) { kill(pid, SIGKILL); waitpid(pid, nullptr, 0); }
    std::printf("%.1f %ld %ld\n", shown, rss, hwm);
    return 0;
}
EOF
    g++ -O2 -std=c++17 -o "$out/startwatch" "$out/startwatch.cpp" -lXdamage -lX11

    display=""
    n=90
    while [ "$n" -lt 190 ]; do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
        n=$((n + 1))
    done
    [ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
    Xvfb "$display" -screen 0 1920x1080x24 -br -nolisten tcp >"$out/xvfb.log" 2>&1 &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null || true' EXIT INT TERM
    i=0
    until DISPLAY=$display xdpyinfo >/dev/null 2>&1; do
        i=$((i + 1))
        [ "$i" -lt 100 ] || { echo "Xvfb did not start" >&2; exit 1; }
        sleep 0.1
    done

    # Each run in a fresh directory, so the program starts as a new user would start it.
    i=0
    while [ "$i" -lt "$runs" ]; do
        dir=$(mktemp -d)
        mkdir -m 700 "$dir/runtime"
        (cd "$dir" && DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$dir/runtime \
            "$out/startwatch" "$app") >>"$out/start.txt" || echo "start-up run $i failed" >&2
        rm -rf "$dir"
        i=$((i + 1))
    done
    python3 - "$out/start.txt" "$runs" >>"$rows" <<'EOF'
import statistics, sys
runs = [list(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
if runs:
    ms = statistics.median(r[0] for r in runs)
    rss = statistics.median(r[1] for r in runs) / 1024
    hwm = statistics.median(r[2] for r in runs) / 1024
    n = len(runs)
    print(f"start-up, exec to first painted frame (Xvfb)\t{ms:.0f} ms (median of {n})\t<= 150 ms")
    print(f"resident memory after start, VmRSS\t{rss:.1f} MB (median of {n})\t<= 60 MB")
    print(f"peak resident memory at start, VmHWM\t{hwm:.1f} MB (median of {n})\t<= 60 MB")
EOF
else
    echo "no $app yet: the whole-program rows are left out" >&2
fi

# --- the table ----------------------------------------------------------------------------------
echo "| What | Median | Target | Machine |"
echo "|---|---|---|---|"
while IFS='	' read -r what median target; do
    echo "| $what | $median | $target | $machine |"
done <"$rows"
