/*
 * Reads a file into memory through POSIX calls, and passes an import's records to the case store
 * in a single append.
 */
#include "analysis/case_import.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace varelto {

std::string readWholeFile(const std::string& path) {
    int fd;
    // A signal can interrupt the call before it opens anything, so EINTR means try again.
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw ioErrorFromErrno(errno);
    std::string bytes;
    char block[65536];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Saved first, because close may overwrite errno.
            const int error = errno;
            ::close(fd);
            throw ioErrorFromErrno(error);
        }
        if (got == 0) break;
        // A read may return less than a full block; only zero marks the end.
        bytes.append(block, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

std::vector<std::string> appendImportedCases(CaseStore& store, const CaseImport& import) {
    ImportedRecords imported = importedRecords(import);
    store.appendCases(imported.records);
    return std::move(imported.notices);
}

} // namespace varelto
