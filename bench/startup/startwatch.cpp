// Times a window program from exec to its first painted frame, then reads its memory.
//
//   startwatch [--probe X,Y,SIZE] PROGRAM [ARGS...]   -> "ms VmRSS-kB VmHWM-kB cpu-ms" on stdout
//
// Starts the program, finds its windows by _NET_WM_PID as soon as they exist (before they are
// mapped) and puts an X DAMAGE object on each. The time printed is when the first damage event
// over the probe square of a mapped window arrives, once one small grab of that probe shows
// more than one colour. Then it reads /proc/<pid>/status one second later. It never grabs the
// whole window, so it does not compete with the program for the CPU; without DAMAGE it falls
// back to grabbing the probe every millisecond. cpu-ms is the processor time that all of the
// program's threads had used when the frame was seen (from /proc/<pid>/task/*/schedstat): on a
// busy machine it varies far less than the elapsed time, but it may include work the program
// did between painting the frame and the timer seeing it.
//
// Exit status: 0 timed, 2 bad arguments or no display, 3 the program ended first, 4 no frame
// over the probe within 20 s.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

static double now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

static long pidOf(Display* d, Window w) {
    Atom prop = XInternAtom(d, "_NET_WM_PID", True), type;
    if (prop == None) return -1;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, prop, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                           &data) == Success &&
        data && n == 1)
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
        for (unsigned i = 0; i < n; ++i)
            findWindows(d, kids[i], pid, out);
    if (kids) XFree(kids);
}

static bool viewable(Display* d, Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// The probe: a square in window coordinates that the first frame paints in two colours and
// that holds one colour before it. The default, 64x64 pixels (16 KB), lies over the title
// panel's "Varelto" heading of the 1912x1054 window on a 1920x1080 Xvfb screen: pass --probe
// when the screen size or the layout changes, or every run will time out.
int probeX = 563, probeY = 26, probeSize = 64;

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
        for (int x = 0; x < width && !two; ++x)
            two = XGetPixel(img, x, y) != first;
    XDestroyImage(img);
    return two;
}

static bool overProbe(const XRectangle& r) {
    return r.x < probeX + probeSize && r.x + r.width > probeX && r.y < probeY + probeSize &&
           r.y + r.height > probeY;
}

static double cpuMs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
            double onCpu = 0;
            if (in >> onCpu) ns += onCpu;
        }
        closedir(dir);
    }
    return ns / 1e6;
}

static long statusKb(pid_t pid, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
    return -1;
}

int main(int argc, char** argv) {
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--probe") == 0) {
        if (std::sscanf(argv[2], "%d,%d,%d", &probeX, &probeY, &probeSize) != 3 || probeSize < 1)
            return 2;
        first = 3;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d || argc <= first) return 2;
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }); // windows come and go
    int damageEvent = 0, damageError = 0;
    const bool haveDamage = XDamageQueryExtension(d, &damageEvent, &damageError);
    const double start = now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[first], argv + first);
        _exit(127);
    }
    double shown = -1;
    std::vector<Window> seen; // the program's windows found so far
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
            if (viewable(d, w) && probePainted(d, w)) {
                shown = now() - start;
                break;
            }
        }
        if (shown >= 0) break;
        if (!haveDamage) { // fallback: poll the probe of every mapped window each millisecond
            for (Window w : seen)
                if (viewable(d, w) && probePainted(d, w)) {
                    shown = now() - start;
                    break;
                }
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
            auto it =
                std::find_if(hits.begin(), hits.end(), [&](const auto& h) { return h.first == w; });
            if (it == hits.end())
                hits.emplace_back(w, t);
            else
                it->second = t; // the latest drawing over the probe in this batch
        }
        for (const auto& [w, t] : hits)
            if (viewable(d, w) && probePainted(d, w)) {
                shown = t;
                break;
            }
        if (shown >= 0) break;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 1); // also wakes each millisecond to look for new windows
    }
    const double cpu = shown >= 0 ? cpuMs(pid) : 0;
    for (Damage damage : damages)
        XDamageDestroy(d, damage);
    if (shown < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return 4;
    }
    usleep(1000000); // let it settle before reading memory
    const long rss = statusKb(pid, "VmRSS:"), hwm = statusKb(pid, "VmHWM:");
    kill(pid, SIGTERM);
    for (int i = 0; i < 200 && waitpid(pid, nullptr, WNOHANG) != pid; ++i)
        usleep(10000);
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::printf("%.1f %ld %ld %.1f\n", shown, rss, hwm, cpu);
    return 0;
}
