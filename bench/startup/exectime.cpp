// Times one run of a command, exec to exit, with its output sent to a file.
//
//   exectime [--out FILE] PROGRAM [ARGS...]   -> "ms maxRSS-kB" on stdout
//
// The command's standard output goes to FILE (default /dev/null) and its standard input comes
// from /dev/null. Exit status: the command's (127 when it could not start), 2 on bad arguments.

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    int first = 1;
    const char* out = "/dev/null";
    if (argc > 2 && std::strcmp(argv[1], "--out") == 0) {
        out = argv[2];
        first = 3;
    }
    if (argc <= first) return 2;
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int sink = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || sink < 0 || dup2(in, 0) < 0 || dup2(sink, 1) < 0) _exit(127);
        execv(argv[first], argv + first);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return 127;
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double ms = static_cast<double>(end.tv_sec - start.tv_sec) * 1e3 +
                      static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e6;
    std::printf("%.3f %ld\n", ms, usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
