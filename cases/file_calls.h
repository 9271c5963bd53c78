#pragma once
// The POSIX calls under the case file and its journal, each retried on EINTR and failing with
// the IoError of its cause. Only for cases/.

#include "cases/case_store.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace varelto::file_calls {

inline constexpr std::size_t kCopyBlock = 1024 * kRecordSize;

// Repeats a pread or pwrite until `size` bytes are done; returns early when a call makes no
// progress (the end of the file, a full disk) or fails (its errno in `error`, else 0).
template <typename Call> std::size_t repeatIo(std::size_t size, int& error, Call call) {
    std::size_t done = 0;
    error = 0;
    while (done < size) {
        const ssize_t n = call(done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// openat with EINTR retried; -1 and errno as openat.
int openAtRetrying(int folder, const char* name, int flags, mode_t mode = 0);

// The whole of `size` bytes at `at`, or an error thrown (short reads included).
void readExactly(int fd, std::uint8_t* into, std::size_t size, off_t at);
// The whole of `size` bytes at `at`, or an error thrown (a short write is "Disk full").
void writeExactly(int fd, const std::uint8_t* from, std::size_t size, off_t at);
void truncateTo(int fd, off_t size);
// fsync (fdatasync with `dataOnly`); EINVAL (nothing there needs syncing) is no failure.
void syncFd(int fd, bool dataOnly);
// Makes a creation or removal in the folder durable. A folder held without read permission
// (O_PATH: search only) cannot be synced, and is not.
void syncFolder(int folder);
struct stat statOf(int fd);
bool sameFile(const struct stat& a, const struct stat& b);

IoError readBeyondEnd();
IoError diskFull();

// An open descriptor closed when it goes out of scope.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f = -1) : fd(f) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void reset(int f);
    int release() {
        const int f = fd;
        fd = -1;
        return f;
    }
};

} // namespace varelto::file_calls
