// Stands in for the C library's pread inside the test program and passes every call on,
// except the reads of varelto.dat that failReadsFrom() marks to fail.

#include "failing_read.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace varelto::testing {
namespace {
off_t failFrom = -1;

bool isCaseFile(int fd) {
    char link[64];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n < 0) return false;
    target[n] = '\0';
    const char* base = std::strrchr(target, '/');
    return base && std::strcmp(base + 1, "varelto.dat") == 0;
}
} // namespace

void failReadsFrom(off_t offset) {
    failFrom = offset;
}

} // namespace varelto::testing

extern "C" ssize_t pread(int fd, void* buf, size_t count, off_t offset) {
    using Pread = ssize_t (*)(int, void*, size_t, off_t);
    static const auto real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread"));
    using varelto::testing::failFrom;
    if (failFrom >= 0 && offset + static_cast<off_t>(count) > failFrom &&
        varelto::testing::isCaseFile(fd)) {
        // A read that starts before the mark delivers the bytes up to it first.
        if (offset < failFrom) return real(fd, buf, static_cast<size_t>(failFrom - offset), offset);
        errno = EIO;
        return -1;
    }
    return real(fd, buf, count, offset);
}
