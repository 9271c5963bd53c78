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
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARELTO_WITH_TESTS=OFF \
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
    # A small X client: starts the program, finds its mapped window by _NET_WM_PID, grabs it
    # every millisecond until it holds more than one colour, then reads /proc/<pid>/status.
    # The time printed is when that grab ended: at most one grab (a few ms) late.
    cat >"$out/startwatch.cpp" <<'EOF'
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cstdint>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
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

static Window findWindow(Display* d, Window w, long pid) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && pidOf(d, w) == pid)
        return w;
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &kids, &n))
        for (unsigned i = 0; i < n && !found; ++i) found = findWindow(d, kids[i], pid);
    if (kids) XFree(kids);
    return found;
}

// Grabs through shared memory (a few ms for a full-screen window, where XGetImage over the
// socket takes tens) and reports whether the window holds more than one colour.
struct Grabber {
    Display* d;
    Window w;
    XImage* img = nullptr;
    XShmSegmentInfo shm{};
    int width = 0, height = 0;

    bool painted() {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, w, &a) || a.width < 2 || a.height < 2) return false;
        if (!img || a.width != width || a.height != height) {
            release();
            width = a.width, height = a.height;
            img = XShmCreateImage(d, a.visual, a.depth, ZPixmap, nullptr, &shm, width, height);
            if (!img) return false;
            shm.shmid = shmget(IPC_PRIVATE, img->bytes_per_line * img->height, IPC_CREAT | 0600);
            shm.shmaddr = img->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
            shm.readOnly = False;
            XShmAttach(d, &shm);
            XSync(d, False);
            shmctl(shm.shmid, IPC_RMID, nullptr);
        }
        if (!XShmGetImage(d, w, img, 0, 0, AllPlanes)) return false;
        const unsigned long mask = (a.depth >= 32) ? ~0ul : ((1ul << a.depth) - 1);
        if (img->bits_per_pixel == 32) {
            const auto first = *reinterpret_cast<const std::uint32_t*>(img->data) & mask;
            for (int y = 0; y < height; ++y) {
                const auto* row =
                    reinterpret_cast<const std::uint32_t*>(img->data + y * img->bytes_per_line);
                for (int x = 0; x < width; ++x)
                    if ((row[x] & mask) != first) return true;
            }
            return false;
        }
        const unsigned long first = XGetPixel(img, 0, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (XGetPixel(img, x, y) != first) return true;
        return false;
    }
    void release() {
        if (!img) return;
        XShmDetach(d, &shm);
        XDestroyImage(img);
        shmdt(shm.shmaddr);
        img = nullptr;
    }
};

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
    const double start = now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    double shown = -1;
    Grabber grab{d, 0};
    while (now() - start < 20000) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return 3;
        if (!grab.w) grab.w = findWindow(d, DefaultRootWindow(d), pid);
        if (grab.w && grab.painted()) { shown = now() - start; break; }
        usleep(1000);
    }
    grab.release();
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
    g++ -O2 -std=c++17 -o "$out/startwatch" "$out/startwatch.cpp" -lXext -lX11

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
