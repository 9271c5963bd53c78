#include "cases/case_store.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace varelto {

namespace {

constexpr int kNotOpen = 103;
constexpr int kReadBeyondEnd = 100;
constexpr int kDiskFull = 101;
constexpr std::int64_t kBlockRecords = 1024;

EInOutError readBeyondEnd() {
    return EInOutError(kReadBeyondEnd, "Read beyond end of file");
}
EInOutError diskFull() {
    return EInOutError(kDiskFull, "Disk full");
}

int openRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Repeats a pread or pwrite until `size` bytes are done; returns early when a call makes no
// progress (the end of the file, a full disk). EINTR is retried; other errors are thrown.
template <typename Call> std::size_t repeatIo(std::size_t size, Call call) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = call(done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw ioErrorFromErrno(errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

off_t offsetOf(std::int64_t record) {
    return static_cast<off_t>(record) * kRecordSize;
}

} // namespace

EInOutError ioErrorFromErrno(int err) {
    switch (err) {
    case ENOENT:
        return EInOutError(2, "File not found");
    case ENAMETOOLONG:
    case ENOTDIR:
    case EINVAL:
        return EInOutError(3, "Invalid filename");
    case EMFILE:
    case ENFILE:
        return EInOutError(4, "Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
        return EInOutError(5, "File access denied");
    case ENOSPC:
        return diskFull();
    default:
        return EInOutError(err, "I/O error " + std::to_string(err));
    }
}

CaseStore::CaseStore(std::string path) : path_(std::move(path)) {}

CaseStore::~CaseStore() {
    if (fd_ >= 0) ::close(fd_);
}

void CaseStore::openCaseFile() {
    if (isOpen()) closeCaseFile();
    // Never O_TRUNC: a file that exists but cannot be opened read-write must fail the creation
    // too, not be replaced by an empty one.
    int fd = openRetrying(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) fd = openRetrying(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw ioErrorFromErrno(errno);
    fd_ = fd;
    position_ = 0;
}

std::vector<std::string> CaseStore::listCaseNames() {
    std::vector<std::string> names;
    scan([&](const CaseRecord& record) {
        names.push_back(record.name());
        return true;
    });
    return names;
}

void CaseStore::forEachCaseNamed(std::string_view utf8Name,
                                 const std::function<void(const CaseRecord&)>& action) {
    const std::string wanted = utf8ToCp1252(utf8Name, std::string_view::npos);
    scan([&](const CaseRecord& record) {
        if (record.nameBytes() == wanted) action(record);
        return true;
    });
}

void CaseStore::forEachCase(const std::function<void(const CaseRecord&)>& action) {
    scan([&](const CaseRecord& record) {
        action(record);
        return true;
    });
}

void CaseStore::appendCase(const CaseRecord& record) {
    requireOpen();
    position_ = recordCount();
    writeRecords(record.bytes.data(), 1);
    syncData();
}

void CaseStore::deleteFirstCaseNamed(std::string_view utf8Name) {
    const std::string wanted = utf8ToCp1252(utf8Name, std::string_view::npos);
    scan([&](const CaseRecord& record) {
        if (record.nameBytes() != wanted) return true;
        deleteCurrentRecord();
        return false;
    });
}

void CaseStore::deleteCurrentRecord() {
    requireOpen();
    const std::int64_t p = position_;
    std::int64_t n = recordCount();
    // The record read last must still be in the file: with no record read, or with the file
    // shortened behind our back, cutting the file would remove a record nobody chose.
    if (p < 1 || p > n) throw readBeyondEnd();
    if (p != n) {
        // Records p..n-1 move one place down, in order, a block at a time.
        std::vector<std::uint8_t> block(kBlockRecords * kRecordSize);
        for (std::int64_t j = p; j < n;) {
            const std::int64_t wanted = std::min(n - j, kBlockRecords);
            position_ = j;
            const std::int64_t got = readRecords(block.data(), wanted);
            position_ = j - 1;
            writeRecords(block.data(), got);
            if (got < wanted) throw readBeyondEnd();
            j += got;
        }
        n = recordCount();
    }
    position_ = n - 1;
    truncateAtPosition();
    syncData();
}

void CaseStore::closeCaseFile() {
    requireOpen();
    const int fd = fd_;
    fd_ = -1;
    // Linux releases the descriptor even when close reports EINTR; retrying could close another.
    if (::close(fd) != 0 && errno != EINTR) throw ioErrorFromErrno(errno);
}

void CaseStore::scan(const std::function<bool(const CaseRecord&)>& handle) {
    requireOpen();
    position_ = 0;
    // One read per block instead of per record; each record is still handed over with the
    // position just after it, as if it had been read alone.
    std::vector<std::uint8_t> block(kBlockRecords * kRecordSize);
    for (;;) {
        const std::int64_t n = recordCount();
        if (position_ >= n) return;
        const std::int64_t start = position_;
        const std::int64_t wanted = std::min(n - start, kBlockRecords);
        const std::int64_t got = readRecords(block.data(), wanted);
        for (std::int64_t i = 0; i < got; ++i) {
            CaseRecord record;
            std::memcpy(record.bytes.data(), block.data() + i * kRecordSize, kRecordSize);
            position_ = start + i + 1;
            if (!handle(record)) return;
        }
        if (got < wanted) throw readBeyondEnd();
    }
}

std::int64_t CaseStore::recordCount() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw ioErrorFromErrno(errno);
    return static_cast<std::int64_t>(st.st_size) / kRecordSize;
}

std::int64_t CaseStore::readRecords(std::uint8_t* into, std::int64_t count) {
    const std::size_t size = static_cast<std::size_t>(count) * kRecordSize;
    const off_t at = offsetOf(position_);
    const std::size_t done = repeatIo(size, [&](std::size_t d) {
        return ::pread(fd_, into + d, size - d, at + static_cast<off_t>(d));
    });
    const auto whole = static_cast<std::int64_t>(done / kRecordSize);
    position_ += whole;
    return whole;
}

void CaseStore::writeRecords(const std::uint8_t* from, std::int64_t count) {
    const std::size_t size = static_cast<std::size_t>(count) * kRecordSize;
    const off_t at = offsetOf(position_);
    const std::size_t done = repeatIo(size, [&](std::size_t d) {
        return ::pwrite(fd_, from + d, size - d, at + static_cast<off_t>(d));
    });
    if (done < size) throw diskFull();
    position_ += count;
}

void CaseStore::truncateAtPosition() {
    int rc;
    do {
        rc = ::ftruncate(fd_, offsetOf(position_));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) throw ioErrorFromErrno(errno);
}

void CaseStore::syncData() {
    int rc;
    do {
        rc = ::fdatasync(fd_);
    } while (rc != 0 && errno == EINTR);
    // EINVAL: a file of a kind that cannot be synced (a device, a pipe); the write itself stood.
    if (rc != 0 && errno != EINVAL) throw ioErrorFromErrno(errno);
}

void CaseStore::requireOpen() const {
    if (!isOpen()) throw EInOutError(kNotOpen, "I/O error 103");
}

} // namespace varelto
