#include "cases/case_store.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace varelto {

namespace {

constexpr int kNotOpen = 103;
constexpr int kReadBeyondEnd = 100;
constexpr int kDiskFull = 101;
constexpr int kBusy = 33;
constexpr int kForeignJournal = 150;
constexpr int kSeveralNames = 151;
constexpr std::int64_t kBlockRecords = 1024;

// The records' lock covers [0, kGateAt); writers that wait hold the gate byte after it.
// Older versions of this program lock the whole file, which covers both.
constexpr off_t kGateAt = off_t{1} << 62;

IoError readBeyondEnd() {
    return IoError(kReadBeyondEnd, "Read beyond end of file");
}
IoError diskFull() {
    return IoError(kDiskFull, "Disk full");
}

int openRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Repeats a pread or pwrite until `size` bytes are done; returns early when a call makes no
// progress (the end of the file, a full disk) or fails (its errno in `error`, else 0). EINTR
// is retried.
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

// The whole of `size` bytes from `fd` at `at`, or an error thrown (short reads included).
void readExactly(int fd, std::uint8_t* into, std::size_t size, off_t at) {
    int error = 0;
    const std::size_t done = repeatIo(size, error, [&](std::size_t d) {
        return ::pread(fd, into + d, size - d, at + static_cast<off_t>(d));
    });
    if (error != 0) throw ioErrorFromErrno(error);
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

template <typename Call> void retryingEintr(Call call) {
    int rc;
    do {
        rc = call();
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) throw ioErrorFromErrno(errno);
}

// fsync, except on files that cannot be synced (a device, a pipe, some folders): EINVAL there
// means the data needed no syncing, not that it was lost.
void syncFd(int fd, bool dataOnly) {
    int rc;
    do {
        rc = dataOnly ? ::fdatasync(fd) : ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno != EINVAL) throw ioErrorFromErrno(errno);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the creation or removal of a file in the folder of `path` durable.
void syncFolderOf(const std::string& path) {
    const std::string folder = folderOf(path);
    const int fd = openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw ioErrorFromErrno(errno);
    try {
        syncFd(fd, false);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

// Tries once to set (or, with F_UNLCK, drop) a lock on [start, start + length); false when
// another holds a conflicting one.
bool trySetLock(int fd, short type, off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) return false;
        throw ioErrorFromErrno(errno);
    }
}

// The rollback journal: a header, then the bytes of the case file from `offset` to its end
// as they were before the change. Complete only when its length and checksum agree.
//   0  magic "VARELTO-JOURNAL2"    16  file length before    24  offset    32  byte count
//   40 device and 48 inode of the case file
//   56 checksum of bytes 0..55 and of the saved bytes        64  the saved bytes
constexpr char kJournalMagic[16] = {'V', 'A', 'R', 'E', 'L', 'T', 'O', '-',
                                    'J', 'O', 'U', 'R', 'N', 'A', 'L', '2'};
constexpr std::size_t kJournalHeader = 64;
constexpr std::size_t kChecksumAt = 56;
constexpr std::size_t kCopyBlock = static_cast<std::size_t>(kBlockRecords) * kRecordSize;

void putInt64(std::uint8_t* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint64_t getInt64(const std::uint8_t* at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

// A 64-bit checksum fed in pieces of any size; it only has to tell a torn journal from a
// whole one.
class Checksum {
  public:
    void add(const std::uint8_t* bytes, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            word_ |= std::uint64_t{bytes[i]} << (8 * (count_++ & 7));
            if ((count_ & 7) == 0) mix();
        }
    }
    std::uint64_t value() {
        mix();
        return hash_ ^ count_;
    }

  private:
    void mix() {
        hash_ = (hash_ ^ word_) * 0x100000001B3ull;
        hash_ ^= hash_ >> 32;
        word_ = 0;
    }

    std::uint64_t hash_ = 0xCBF29CE484222325ull;
    std::uint64_t word_ = 0;
    std::uint64_t count_ = 0;
};

off_t offsetOf(std::int64_t record) {
    return static_cast<off_t>(record) * kRecordSize;
}

// An open descriptor closed when it goes out of scope.
struct Descriptor {
    int fd;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

struct stat statOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw ioErrorFromErrno(errno);
    return st;
}

IoError foreignJournal(const std::string& file, const std::string& journal,
                       const std::string& why) {
    return IoError(kForeignJournal,
                   "The case file " + file + " was not changed: " + journal + " beside it " + why +
                       ", so it is not played back",
                   std::string());
}

} // namespace

IoError ioErrorFromErrno(int err) {
    switch (err) {
    case ENOENT:
        return IoError(2, "File not found");
    case ENAMETOOLONG:
    case ENOTDIR:
    case EINVAL:
        return IoError(3, "Invalid filename");
    case EMFILE:
    case ENFILE:
        return IoError(4, "Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
        return IoError(5, "File access denied");
    case ENOSPC:
        return diskFull();
    default:
        return IoError(err, "I/O error " + std::to_string(err));
    }
}

CaseStore::CaseStore(std::string path, CaseFileWait wait)
    : path_(std::move(path)), wait_(std::move(wait)) {}

CaseStore::CaseStore(Private, int fd, std::string path)
    : path_(std::move(path)), writable_(false), private_(true), fd_(fd) {
    ++openings_;
}

template <typename Call> auto CaseStore::named(Call call) -> decltype(call()) {
    try {
        return call();
    } catch (IoError& error) {
        error.placeIfUnset(path_);
        throw;
    }
}

CaseStore::Lock::Lock(CaseStore& store, LockMode mode)
    : store_(store), taken_(store.named([&] { return store.acquire(mode); })),
      opening_(store.openings_) {}

CaseStore::Lock::~Lock() {
    if (taken_ && store_.isOpen() && store_.openings_ == opening_) store_.release();
}

CaseStore::~CaseStore() {
    if (fd_ >= 0) ::close(fd_);
}

void CaseStore::openCaseFile(CaseFileAccess access) {
    named([&] {
        if (isOpen()) closeCaseFile();
        const int mode = access == CaseFileAccess::readOnly ? O_RDONLY : O_RDWR;
        // Never O_TRUNC: a file that exists but cannot be opened read-write must fail the
        // creation too, not be replaced by an empty one.
        int fd = openRetrying(path_.c_str(), mode | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && access == CaseFileAccess::createIfMissing) {
            fd = openRetrying(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
                // It is the folder that refuses.
                const int error = errno;
                IoError refused = ioErrorFromErrno(error);
                refused.placeIfUnset("the folder " + folderOf(path_) + " (creating " + path_ + ")");
                throw refused;
            }
        }
        if (fd < 0) throw ioErrorFromErrno(errno);
        Descriptor opened(fd);
        // The journal lies beside the real file, whichever link led to it.
        char real[PATH_MAX];
        if (::realpath(path_.c_str(), real) == nullptr) throw ioErrorFromErrno(errno);
        struct stat byPath {};
        if (::stat(real, &byPath) != 0) throw ioErrorFromErrno(errno);
        const struct stat byFd = statOf(fd);
        if (byPath.st_dev != byFd.st_dev || byPath.st_ino != byFd.st_ino)
            throw ioErrorFromErrno(ENOENT); // replaced while it was being opened
        realPath_ = real;
        journalPath_ = realPath_ + "-journal";
        fd_ = fd;
        opened.fd = -1;
        writable_ = mode == O_RDWR;
        position_ = 0;
        held_ = Held::none;
        ++openings_;
    });
}

std::vector<std::string> CaseStore::listCaseNames() {
    std::vector<std::string> names;
    scan(LockMode::shared, [&](const CaseRecord& record) {
        names.push_back(record.name());
        return true;
    });
    return names;
}

void CaseStore::forEachCaseNamed(std::string_view utf8Name,
                                 const std::function<void(const CaseRecord&)>& action) {
    const std::string wanted = storedName(utf8Name);
    scan(LockMode::shared, [&](const CaseRecord& record) {
        if (record.nameBytes() == wanted) action(record);
        return true;
    });
}

void CaseStore::forEachCase(const std::function<void(const CaseRecord&)>& action) {
    scan(LockMode::shared, [&](const CaseRecord& record) {
        action(record);
        return true;
    });
}

// A failed write or sync puts back the bytes after the last whole record, which the record
// overwrites, and cuts the file back to its old length: a torn record is no record.
void CaseStore::appendCase(const CaseRecord& record) {
    named([&] {
        const Lock lock(*this);
        const std::int64_t oldSize = fileSize();
        position_ = oldSize / kRecordSize;
        const off_t end = offsetOf(position_);
        std::uint8_t tail[kRecordSize];
        const auto tailSize = static_cast<std::size_t>(oldSize - end);
        readExactly(fd_, tail, tailSize, end);
        try {
            writeRecords(record.bytes.data(), 1);
            syncData();
        } catch (const IoError&) {
            try {
                writeExactly(fd_, tail, tailSize, end);
                truncateAt(oldSize);
                syncData();
            } catch (const IoError&) {
            }
            throw;
        }
    });
}

// The journal holds only the old end (any bytes after the last whole record): playing it back
// cuts the file to its old length. The new records reach the disk before the journal goes.
void CaseStore::appendCases(const std::vector<CaseRecord>& records) {
    named([&] {
        const Lock lock(*this);
        if (records.size() <= 1) {
            for (const CaseRecord& record : records)
                appendCase(record);
            return;
        }
        std::vector<std::uint8_t> all(records.size() * kRecordSize);
        for (std::size_t i = 0; i < records.size(); ++i)
            std::memcpy(all.data() + i * kRecordSize, records[i].bytes.data(), kRecordSize);
        const std::int64_t n = recordCount();
        journalled(offsetOf(n), [&] {
            position_ = n;
            writeRecords(all.data(), static_cast<std::int64_t>(records.size()));
            syncData();
        });
    });
}

bool CaseStore::deleteFirstCaseNamed(std::string_view utf8Name) {
    const std::string wanted = storedName(utf8Name);
    bool deleted = false;
    scan(LockMode::exclusive, [&](const CaseRecord& record) {
        if (record.nameBytes() != wanted) return true;
        deleteCurrentRecord();
        deleted = true;
        return false;
    });
    return deleted;
}

void CaseStore::deleteCurrentRecord() {
    named([&] {
        const Lock lock(*this);
        const std::int64_t p = position_;
        const std::int64_t n = recordCount();
        // The record read last must still be in the file: with no record read, or with the
        // file shortened behind our back, cutting the file would remove a record nobody chose.
        if (p < 1 || p > n) throw readBeyondEnd();
        if (p == n) {
            // The last record (and any bytes after it) goes with one cut: nothing to journal.
            position_ = n - 1;
            truncateAt(offsetOf(position_));
            syncData();
            return;
        }
        moveDownJournalled(p, n);
    });
}

void CaseStore::moveDownJournalled(std::int64_t p, std::int64_t n) {
    journalled(offsetOf(p - 1), [&] {
        // Records p..n-1 move one place down, in order, a block at a time.
        std::vector<std::uint8_t> block(kCopyBlock);
        for (std::int64_t j = p; j < n;) {
            const std::int64_t wanted = std::min(n - j, kBlockRecords);
            position_ = j;
            int error = 0;
            const std::int64_t got = readRecords(block.data(), wanted, error);
            if (error != 0) throw ioErrorFromErrno(error);
            if (got < wanted) throw readBeyondEnd();
            position_ = j - 1;
            writeRecords(block.data(), got);
            j += got;
        }
        position_ = n - 1;
        truncateAt(offsetOf(position_));
        syncData();
    });
}

// A journal beside one name of a file is not seen through its other names.
void CaseStore::requireOneName() {
    if (statOf(fd_).st_nlink > 1)
        throw IoError(kSeveralNames,
                      "The case file " + path_ +
                          " has more than one name (hard links), so a change that needs a "
                          "journal is refused: another name would not find the journal",
                      std::string());
}

void CaseStore::journalled(std::int64_t from, const std::function<void()>& change) {
    requireOneName();
    const Descriptor journal(writeJournal(from, fileSize()));
    try {
        change();
    } catch (const IoError&) {
        // Put the file back as it was; should that fail too, the next operation will.
        try {
            rollBackJournal();
        } catch (const IoError&) {
        }
        throw;
    }
    removeJournal(journal.fd);
}

int CaseStore::writeJournal(std::int64_t from, std::int64_t size) {
    const struct stat st = statOf(fd_);
    // Made anew, never through a link: whatever lies at the path is not ours.
    const int journal = openRetrying(journalPath_.c_str(),
                                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (journal < 0) {
        if (errno == EEXIST) throw foreignJournal(path_, journalPath_, "appeared from elsewhere");
        throw ioErrorFromErrno(errno);
    }
    try {
        // The case file's owner and mode (no writing for group and others), so that its owner
        // can play it back; a user other than the owner cannot give it away and keeps it.
        if (::fchown(journal, st.st_uid, st.st_gid) != 0) {
        }
        if (::fchmod(journal, st.st_mode & 0644) != 0) throw ioErrorFromErrno(errno);
        std::uint8_t header[kJournalHeader] = {};
        std::memcpy(header, kJournalMagic, sizeof kJournalMagic);
        putInt64(header + 16, static_cast<std::uint64_t>(size));
        putInt64(header + 24, static_cast<std::uint64_t>(from));
        putInt64(header + 32, static_cast<std::uint64_t>(size - from));
        putInt64(header + 40, static_cast<std::uint64_t>(st.st_dev));
        putInt64(header + 48, static_cast<std::uint64_t>(st.st_ino));
        Checksum sum;
        sum.add(header, kChecksumAt);
        std::vector<std::uint8_t> block(kCopyBlock);
        for (std::int64_t at = from; at < size;) {
            const auto chunk = static_cast<std::size_t>(
                std::min<std::int64_t>(size - at, static_cast<std::int64_t>(kCopyBlock)));
            readExactly(fd_, block.data(), chunk, static_cast<off_t>(at));
            sum.add(block.data(), chunk);
            writeExactly(journal, block.data(), chunk,
                         static_cast<off_t>(kJournalHeader + static_cast<std::size_t>(at - from)));
            at += static_cast<std::int64_t>(chunk);
        }
        putInt64(header + kChecksumAt, sum.value());
        writeExactly(journal, header, kJournalHeader, 0);
        syncFd(journal, false);
        syncFolderOf(journalPath_);
    } catch (...) {
        // The file was not touched yet: the journal is moot.
        try {
            removeJournal(journal);
        } catch (const IoError&) {
        }
        ::close(journal);
        throw;
    }
    return journal;
}

// Under the exclusive lock, or the shared one when the file is open for reading only (which
// then only tells). A journal that is not complete was being written when its writer stopped,
// before the file was touched: it is dropped. A complete one is played back whole (again, if
// an earlier playback was interrupted) and then removed. A journal this store cannot trust is
// left where it is, and the file untouched.
void CaseStore::rollBackJournal() {
    const int opened =
        openRetrying(journalPath_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) {
        if (errno == ENOENT) return;
        if (errno == ELOOP) throw foreignJournal(path_, journalPath_, "is a symbolic link");
        throw ioErrorFromErrno(errno);
    }
    const Descriptor journal(opened);
    const struct stat st = statOf(opened);
    const struct stat file = statOf(fd_);
    if (!S_ISREG(st.st_mode)) throw foreignJournal(path_, journalPath_, "is not a plain file");
    if (st.st_nlink != 1)
        throw foreignJournal(path_, journalPath_, "has more than one name (hard links)");
    if (st.st_uid != file.st_uid && !(writable_ && st.st_uid == ::geteuid()))
        throw foreignJournal(path_, journalPath_, "belongs to another user");
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        throw foreignJournal(path_, journalPath_, "may be written by other users");
    const auto journalSize = static_cast<std::uint64_t>(st.st_size);
    std::uint8_t header[kJournalHeader] = {};
    bool complete = journalSize >= kJournalHeader;
    if (complete) {
        readExactly(opened, header, kJournalHeader, 0);
        complete = std::memcmp(header, kJournalMagic, sizeof kJournalMagic) == 0 &&
                   getInt64(header + 32) == journalSize - kJournalHeader &&
                   getInt64(header + 24) + getInt64(header + 32) == getInt64(header + 16);
    }
    std::vector<std::uint8_t> block(kCopyBlock);
    auto eachBlock = [&](const auto& handle) {
        for (std::uint64_t at = kJournalHeader; at < journalSize;) {
            const auto chunk =
                static_cast<std::size_t>(std::min<std::uint64_t>(journalSize - at, kCopyBlock));
            readExactly(opened, block.data(), chunk, static_cast<off_t>(at));
            handle(at - kJournalHeader, chunk);
            at += chunk;
        }
    };
    if (complete) {
        Checksum sum;
        sum.add(header, kChecksumAt);
        eachBlock([&](std::uint64_t, std::size_t chunk) { sum.add(block.data(), chunk); });
        complete = sum.value() == getInt64(header + kChecksumAt);
    }
    if (complete && (getInt64(header + 40) != static_cast<std::uint64_t>(file.st_dev) ||
                     getInt64(header + 48) != static_cast<std::uint64_t>(file.st_ino)))
        throw foreignJournal(path_, journalPath_, "was made for another file");
    if (!writable_)
        throw IoError(kForeignJournal,
                      "The case file " + path_ + " has an unfinished change in " + journalPath_ +
                          ", which only a user who may write both can put back",
                      std::string());
    if (complete) {
        const auto from = static_cast<off_t>(getInt64(header + 24));
        eachBlock([&](std::uint64_t at, std::size_t chunk) {
            writeExactly(fd_, block.data(), chunk, from + static_cast<off_t>(at));
        });
        truncateAt(static_cast<std::int64_t>(getInt64(header + 16)));
        syncData();
    }
    removeJournal(opened);
}

// Removes the journal only when the path still leads to the file open as `journal`.
void CaseStore::removeJournal(int journal) {
    struct stat atPath {};
    if (::lstat(journalPath_.c_str(), &atPath) != 0) {
        if (errno == ENOENT) return;
        throw ioErrorFromErrno(errno);
    }
    const struct stat opened = statOf(journal);
    if (atPath.st_dev != opened.st_dev || atPath.st_ino != opened.st_ino) return;
    if (::unlink(journalPath_.c_str()) != 0 && errno != ENOENT) throw ioErrorFromErrno(errno);
    syncFolderOf(journalPath_);
}

bool CaseStore::journalPresent() const {
    struct stat st {};
    return ::lstat(journalPath_.c_str(), &st) == 0;
}

void CaseStore::lockWritersFirst(short type) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    bool told = false;
    std::chrono::microseconds pause(200);
    const auto take = [&](off_t from, off_t length) {
        while (!trySetLock(fd_, type, from, length)) {
            const Clock::duration waited = Clock::now() - start;
            if (waited >= wait_.giveUpAfter)
                throw IoError(kBusy, "Gave up waiting for another program that is using it");
            if (waited >= wait_.notifyAfter && wait_.waiting) {
                wait_.waiting(!told);
                told = true;
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(20000));
        }
    };
    take(kGateAt, 1);
    try {
        take(0, kGateAt);
    } catch (...) {
        trySetLock(fd_, F_UNLCK, kGateAt, 1);
        throw;
    }
    trySetLock(fd_, F_UNLCK, kGateAt, 1);
}

bool CaseStore::acquire(LockMode mode) {
    requireOpen();
    if (held_ == Held::exclusive || (held_ == Held::shared && mode == LockMode::shared))
        return false;
    if (held_ == Held::shared) throw std::logic_error("the case file is locked for reading only");
    held_ = mode == LockMode::shared ? Held::shared : Held::exclusive;
    if (private_) return true;
    held_ = Held::none;
    lockWritersFirst(mode == LockMode::shared ? F_RDLCK : F_WRLCK);
    held_ = mode == LockMode::shared ? Held::shared : Held::exclusive;
    if (!journalPresent()) return true;
    try {
        // Opened for reading only by a user who may write: the journal is played back all the
        // same, through a second opening of the same file.
        if (!writable_) {
            const int rw = openRetrying(realPath_.c_str(), O_RDWR | O_CLOEXEC);
            if (rw >= 0) {
                const struct stat opened = statOf(rw);
                const struct stat current = statOf(fd_);
                if (opened.st_dev == current.st_dev && opened.st_ino == current.st_ino) {
                    release();
                    ::close(fd_);
                    fd_ = rw;
                    writable_ = true;
                } else {
                    ::close(rw);
                }
            }
        }
        if (held_ != Held::exclusive && writable_) {
            // Waiting for the exclusive lock while holding the shared one could deadlock with
            // another reader doing the same; let go first.
            if (held_ != Held::none) release();
            lockWritersFirst(F_WRLCK);
            held_ = Held::exclusive;
        }
        rollBackJournal();
        if (mode == LockMode::shared && held_ == Held::exclusive) {
            // Narrowing is atomic: no writer gets in between.
            trySetLock(fd_, F_RDLCK, 0, kGateAt);
            held_ = Held::shared;
        }
    } catch (...) {
        if (held_ != Held::none) release();
        throw;
    }
    return true;
}

void CaseStore::release() {
    held_ = Held::none;
    if (private_) return;
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    ::fcntl(fd_, F_OFD_SETLK, &lock); // cannot fail on a lock we hold; closing frees it anyway
}

void CaseStore::closeCaseFile() {
    named([&] {
        requireOpen();
        const int fd = fd_;
        fd_ = -1;
        held_ = Held::none; // closing the file lets go of its lock
        // Linux releases the descriptor even when close reports EINTR; retrying could close
        // another.
        if (::close(fd) != 0 && errno != EINTR) throw ioErrorFromErrno(errno);
    });
}

namespace {

// An unnamed file in `folder`, gone when closed.
int unnamedFile(const std::string& folder) {
    int fd = openRetrying(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        std::string name = folder + "/.varelto-copy.XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(name.c_str());
    }
    if (fd < 0) throw ioErrorFromErrno(errno);
    return fd;
}

// The first `size` bytes of `from` into `to`, in the kernel where it can.
void copyBytes(int from, int to, off_t size) {
    off_t done = 0;
    while (done < size) {
        loff_t in = done;
        const ssize_t n =
            ::copy_file_range(from, &in, to, nullptr, static_cast<std::size_t>(size - done), 0);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n == 0) throw readBeyondEnd();
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            throw ioErrorFromErrno(errno);
        std::vector<std::uint8_t> block(kCopyBlock);
        while (done < size) {
            const auto chunk =
                static_cast<std::size_t>(std::min<off_t>(size - done, off_t{kCopyBlock}));
            readExactly(from, block.data(), chunk, done);
            writeExactly(to, block.data(), chunk, done);
            done += static_cast<off_t>(chunk);
        }
    }
}

} // namespace

std::unique_ptr<CaseStore> CaseStore::snapshot(const std::string& folder) {
    return named([&] {
        const Lock lock(*this, LockMode::shared);
        int unnamed = -1;
        try {
            unnamed = unnamedFile(folder);
        } catch (IoError& error) {
            error.placeIfUnset("the temporary folder " + folder);
            throw;
        }
        Descriptor copy(unnamed);
        copyBytes(fd_, copy.fd, offsetOf(recordCount()));
        auto taken = std::make_unique<CaseStore>(Private{}, copy.fd, path_);
        copy.fd = -1;
        return taken;
    });
}

void CaseStore::scan(LockMode mode, const std::function<bool(const CaseRecord&)>& handle) {
    named([&] {
        const Lock lock(*this, mode);
        position_ = 0;
        // One read per block instead of per record; each record is still handed over with the
        // position just after it, as if it had been read alone.
        std::vector<std::uint8_t> block(kCopyBlock);
        for (;;) {
            const std::int64_t n = recordCount();
            if (position_ >= n) return;
            const std::int64_t start = position_;
            const std::int64_t wanted = std::min(n - start, kBlockRecords);
            int error = 0;
            const std::int64_t got = readRecords(block.data(), wanted, error);
            // The records read before a failure are handed over before the failure is raised.
            for (std::int64_t i = 0; i < got; ++i) {
                CaseRecord record;
                std::memcpy(record.bytes.data(), block.data() + i * kRecordSize, kRecordSize);
                position_ = start + i + 1;
                if (!handle(record)) return;
            }
            if (error != 0) throw ioErrorFromErrno(error);
            if (got < wanted) throw readBeyondEnd();
        }
    });
}

std::int64_t CaseStore::readCases(std::int64_t first, std::int64_t count,
                                  std::vector<CaseRecord>& out) {
    return named([&] {
        out.clear();
        const Lock lock(*this, LockMode::shared);
        const std::int64_t wanted = std::max<std::int64_t>(
            0, std::min(count, std::min(recordCount() - first, kBlockRecords)));
        position_ = first;
        std::vector<std::uint8_t> block(static_cast<std::size_t>(wanted) * kRecordSize);
        int error = 0;
        const std::int64_t got = readRecords(block.data(), wanted, error);
        out.resize(static_cast<std::size_t>(got));
        for (std::int64_t i = 0; i < got; ++i)
            std::memcpy(out[static_cast<std::size_t>(i)].bytes.data(),
                        block.data() + i * kRecordSize, kRecordSize);
        if (error != 0) throw ioErrorFromErrno(error);
        if (got < wanted) throw readBeyondEnd();
        return first + got;
    });
}

std::int64_t CaseStore::fileSize() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw ioErrorFromErrno(errno);
    return static_cast<std::int64_t>(st.st_size);
}

std::int64_t CaseStore::recordCount() {
    return fileSize() / kRecordSize;
}

std::int64_t CaseStore::readRecords(std::uint8_t* into, std::int64_t count, int& error) {
    const std::size_t size = static_cast<std::size_t>(count) * kRecordSize;
    const off_t at = offsetOf(position_);
    const std::size_t done = repeatIo(size, error, [&](std::size_t d) {
        return ::pread(fd_, into + d, size - d, at + static_cast<off_t>(d));
    });
    const auto whole = static_cast<std::int64_t>(done / kRecordSize);
    position_ += whole;
    return whole;
}

void CaseStore::writeRecords(const std::uint8_t* from, std::int64_t count) {
    writeExactly(fd_, from, static_cast<std::size_t>(count) * kRecordSize, offsetOf(position_));
    position_ += count;
}

void CaseStore::truncateAt(std::int64_t size) {
    retryingEintr([&] { return ::ftruncate(fd_, static_cast<off_t>(size)); });
}

void CaseStore::syncData() {
    syncFd(fd_, true);
}

void CaseStore::requireOpen() const {
    if (!isOpen()) throw IoError(kNotOpen, "I/O error 103");
}

} // namespace varelto
