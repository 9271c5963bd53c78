/*
 * Stands between a test program and seven file-system calls: each wrapper forwards to the real
 * call and, while a record is kept, notes a change that succeeded. Reads and writes first pass
 * through their own fault, which may shorten or fail them; the other five calls are never failed
 * here. The faults and the recorder are process-wide and have no lock, so set them while no other
 * thread is using files. The recorder holds only a pointer, so the caller's vector must outlive
 * the recording.
 */
#include "tests/support/io_faults.h"

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstddef>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// The linker's --wrap binds each __real_ name to the original function. Calling the plain name
// here would lead back into the wrapper.
extern "C" ssize_t __real_pread(int fd, void* buffer, std::size_t size, off_t at);
extern "C" ssize_t __real_pwrite(int fd, const void* buffer, std::size_t size, off_t at);
extern "C" int __real_ftruncate(int fd, off_t size);
extern "C" int __real_fsync(int fd);
extern "C" int __real_fdatasync(int fd);
extern "C" int __real_openat(int folder, const char* path, int flags, ...);
extern "C" int __real_unlinkat(int folder, const char* path, int flags);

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

std::vector<FileCall>* recorded = nullptr;
std::string recordedFolder;

// Asks Linux for the path behind a descriptor; an empty string means that it could not be read.
std::string pathOf(int fd) {
    char link[4096];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(proc.c_str(), link, sizeof link);
    return length > 0 ? std::string(link, static_cast<std::size_t>(length)) : std::string();
}

bool isFile(int fd, const std::string& path) {
    return pathOf(fd) == path;
}

FileCall call(FileCall::Kind kind, std::string path, long long offset = 0, std::string data = {},
              bool folder = false) {
    return FileCall{kind, std::move(path), offset, std::move(data), folder};
}

// Writes the call down when a record is kept and the path lies under its folder.
void note(FileCall made) {
    if (recorded == nullptr || !made.path.starts_with(recordedFolder)) return;
    recorded->push_back(std::move(made));
}

// One call through `fault`: passed on whole, cut to the allowance, or failed.
template <class Call> ssize_t faulted(IoFault& fault, int fd, std::size_t size, Call call) {
    // Calls on other files pass untouched and use up none of the allowance.
    if (fault.allowance < 0 || (!fault.path.empty() && !isFile(fd, fault.path))) return call(size);
    if (fault.allowance == 0) {
        if (fault.kill) ::raise(SIGKILL);
        // Disarmed before returning, so a retry goes through.
        if (fault.passes) fault.allowance = -1;
        errno = fault.error;
        return -1;
    }
    // With 120 bytes left, a 4,096-byte write moves 120 and returns that short count; the next
    // call finds 0 and fails.
    const ssize_t done =
        call(std::min<std::size_t>(size, static_cast<std::size_t>(fault.allowance)));
    if (done > 0) fault.allowance -= done;
    return done;
}

int synced(int fd, int rc) {
    if (rc == 0 && recorded != nullptr) {
        struct stat st {};
        const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        note(call(FileCall::Kind::sync, pathOf(fd), 0, {}, folder));
    }
    return rc;
}

} // namespace

void recordFileCalls(std::vector<FileCall>* into, const std::string& folder) {
    recorded = into;
    recordedFolder = folder;
}

} // namespace varelto::testing_support

using namespace varelto::testing_support;

extern "C" ssize_t __wrap_pread(int fd, void* buffer, std::size_t size, off_t at) {
    return faulted(readFault(), fd, size,
                   [&](std::size_t n) { return __real_pread(fd, buffer, n, at); });
}

extern "C" ssize_t __wrap_pwrite(int fd, const void* buffer, std::size_t size, off_t at) {
    const ssize_t done = faulted(writeFault(), fd, size,
                                 [&](std::size_t n) { return __real_pwrite(fd, buffer, n, at); });
    // Only the bytes that were really written are copied, so a shortened write is recorded at its
    // shortened length.
    if (done > 0 && recorded != nullptr)
        note(call(FileCall::Kind::write, pathOf(fd), at,
                  std::string(static_cast<const char*>(buffer), static_cast<std::size_t>(done))));
    return done;
}

extern "C" int __wrap_ftruncate(int fd, off_t size) {
    const int rc = __real_ftruncate(fd, size);
    if (rc == 0 && recorded != nullptr) note(call(FileCall::Kind::truncate, pathOf(fd), size));
    return rc;
}

extern "C" int __wrap_fsync(int fd) {
    return synced(fd, __real_fsync(fd));
}

extern "C" int __wrap_fdatasync(int fd) {
    return synced(fd, __real_fdatasync(fd));
}

extern "C" int __wrap_openat(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    // The mode argument is passed only with these flags. O_TMPFILE spans several bits, so the
    // whole mask is compared.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    struct stat st {};
    // Looked up before opening, because afterwards a file just created can't be told from one that
    // was already there.
    const bool existed = ::fstatat(folder, path, &st, AT_SYMLINK_NOFOLLOW) == 0;
    const int fd = __real_openat(folder, path, flags, mode);
    if (fd >= 0 && (flags & O_CREAT) != 0 && !existed && recorded != nullptr)
        note(call(FileCall::Kind::create, pathOf(fd)));
    return fd;
}

extern "C" int __wrap_unlinkat(int folder, const char* path, int flags) {
    // Built before the call from the folder's descriptor, so `path` must be relative to it.
    const std::string full = recorded != nullptr ? pathOf(folder) + "/" + path : std::string();
    const int rc = __real_unlinkat(folder, path, flags);
    if (rc == 0 && recorded != nullptr) note(call(FileCall::Kind::unlink, full));
    return rc;
}
