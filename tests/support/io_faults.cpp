#include "tests/support/io_faults.h"

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <sys/types.h>
#include <unistd.h>

extern "C" ssize_t __real_pread(int fd, void* buffer, std::size_t size, off_t at);
extern "C" ssize_t __real_pwrite(int fd, const void* buffer, std::size_t size, off_t at);

namespace varelto::testing_support {

IoFault& readFault() {
    static IoFault fault;
    return fault;
}

IoFault& writeFault() {
    static IoFault fault;
    return fault;
}

namespace {

bool isFile(int fd, const std::string& path) {
    char link[4096];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(proc.c_str(), link, sizeof link);
    return length > 0 && std::string(link, static_cast<std::size_t>(length)) == path;
}

// One call through `fault`: passed on whole, cut to the allowance, or failed.
template <class Call> ssize_t faulted(IoFault& fault, int fd, std::size_t size, Call call) {
    if (fault.allowance < 0 || (!fault.path.empty() && !isFile(fd, fault.path))) return call(size);
    if (fault.allowance == 0) {
        if (fault.kill) ::raise(SIGKILL);
        if (fault.passes) fault.allowance = -1;
        errno = fault.error;
        return -1;
    }
    const ssize_t done =
        call(std::min<std::size_t>(size, static_cast<std::size_t>(fault.allowance)));
    if (done > 0) fault.allowance -= done;
    return done;
}

} // namespace

} // namespace varelto::testing_support

using varelto::testing_support::faulted;

extern "C" ssize_t __wrap_pread(int fd, void* buffer, std::size_t size, off_t at) {
    return faulted(varelto::testing_support::readFault(), fd, size,
                   [&](std::size_t n) { return __real_pread(fd, buffer, n, at); });
}

extern "C" ssize_t __wrap_pwrite(int fd, const void* buffer, std::size_t size, off_t at) {
    return faulted(varelto::testing_support::writeFault(), fd, size,
                   [&](std::size_t n) { return __real_pwrite(fd, buffer, n, at); });
}
