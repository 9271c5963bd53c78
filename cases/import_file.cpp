/*
 * Loads a file into memory within a byte limit. Type and size are checked on the open descriptor,
 * not on the path, so a name that changes meanwhile cannot swap the file that was checked. The
 * size is tested again after each block, since the file may grow while it is read.
 */
#include "cases/import_file.h"

#include "cases/case_store.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varelto {

namespace {

constexpr int kNotAFile = 152;

std::string sizeText(std::uint64_t bytes) {
    // Rounds down to whole MiB: 64 << 20 bytes gives "64 MiB", and a limit under 1 MiB shows as "0
    // MiB".
    return std::to_string(bytes >> 20) + " MiB";
}

} // namespace

std::string readImportFile(const std::string& path, std::uint64_t limit) {
    int fd;
    do {
        // Non-blocking, so that opening a pipe with no writer returns at once.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw ioErrorFromErrno(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } const closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw ioErrorFromErrno(errno);
    if (!S_ISREG(st.st_mode))
        throw IoError(kNotAFile, S_ISDIR(st.st_mode)
                                     ? "it is a folder"
                                     : "it is not a regular file (a pipe or a device), so "
                                       "its end is not known before reading it");
    const std::string tooLarge = "it is larger than " + sizeText(limit);
    if (static_cast<std::uint64_t>(st.st_size) > limit) throw IoError(kNotAFile, tooLarge);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char block[65536];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw ioErrorFromErrno(errno);
        if (got == 0) break;
        bytes.append(block, static_cast<std::size_t>(got));
        // Tested after the append, so `bytes` can pass the limit by at most one block before this
        // throws.
        if (bytes.size() > limit) throw IoError(kNotAFile, tooLarge); // it grew meanwhile
    }
    return bytes;
}

} // namespace varelto
