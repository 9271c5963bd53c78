/*
 * Wraps descriptor calls so that a failure arrives as an IoError and callers can run their steps
 * in sequence without testing results. Reads and writes take an explicit offset, so the
 * descriptor's own position is neither used nor moved. openAtRetrying differs: it hands back -1
 * with errno, for callers that treat some failures as answers.
 */
#include "cases/file_calls.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace varelto::file_calls {

namespace {

constexpr int kReadBeyondEnd = 100;
constexpr int kDiskFull = 101;

} // namespace

IoError readBeyondEnd() {
    return IoError(kReadBeyondEnd, "Read beyond end of file");
}

IoError diskFull() {
    return IoError(kDiskFull, "Disk full");
}

Descriptor::~Descriptor() {
    if (fd >= 0) ::close(fd);
}

void Descriptor::reset(int f) {
    // Closes the old descriptor first, so passing the one already held would leave a closed number
    // here.
    if (fd >= 0) ::close(fd);
    fd = f;
}

int openAtRetrying(int folder, const char* name, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::openat(folder, name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void readExactly(int fd, std::uint8_t* into, std::size_t size, off_t at) {
    int error = 0;
    const std::size_t done = repeatIo(size, error, [&](std::size_t d) {
        return ::pread(fd, into + d, size - d, at + static_cast<off_t>(d));
    });
    if (error != 0) throw ioErrorFromErrno(error);
    // No errno but too few bytes means pread returned 0: the file ended before `at + size`.
    if (done < size) throw readBeyondEnd();
}

void writeExactly(int fd, const std::uint8_t* from, std::size_t size, off_t at) {
    int error = 0;
    const std::size_t done = repeatIo(size, error, [&](std::size_t d) {
        return ::pwrite(fd, from + d, size - d, at + static_cast<off_t>(d));
    });
    if (error != 0) throw ioErrorFromErrno(error);
    if (done < size) throw diskFull();
}

void truncateTo(int fd, off_t size) {
    int rc;
    do {
        rc = ::ftruncate(fd, size);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) throw ioErrorFromErrno(errno);
}

void syncFd(int fd, bool dataOnly) {
    int rc;
    do {
        rc = dataOnly ? ::fdatasync(fd) : ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno != EINVAL) throw ioErrorFromErrno(errno);
}

void syncFolder(int folder) {
    int rc;
    do {
        rc = ::fsync(folder);
    } while (rc != 0 && errno == EINTR);
    // fsync on an O_PATH descriptor fails with EBADF, which is let through here but not in syncFd.
    if (rc != 0 && errno != EINVAL && errno != EBADF) throw ioErrorFromErrno(errno);
}

struct stat statOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw ioErrorFromErrno(errno);
    return st;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    // An inode number is unique only within its device, so both must match.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace varelto::file_calls
