#include "cases/case_store.h"

#include "cases/file_calls.h"
#include "cases/journal.h"
#include "cases/path_walk.h"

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

using namespace file_calls;

namespace {

constexpr int kNotOpen = 103;
constexpr int kBusy = 33;
constexpr int kSeveralNames = 151;
constexpr int kNotACaseFile = 154;
constexpr int kMovedAway = 155;
constexpr std::int64_t kBlockRecords = 1024;
constexpr int kMaxTries = 40;

// The records' lock covers [0, kGateAt); writers that wait hold the gate byte after it.
// Older versions of this program lock the whole file, which covers both.
constexpr off_t kGateAt = off_t{1} << 62;

int openRetrying(const char* path, int flags, mode_t mode = 0) {
    return openAtRetrying(AT_FDCWD, path, flags, mode);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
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

off_t offsetOf(std::int64_t record) {
    return static_cast<off_t>(record) * kRecordSize;
}

// What is not a case file, in words; nothing for a regular file.
const char* kindRefused(mode_t mode) {
    if (S_ISREG(mode)) return nullptr;
    if (S_ISDIR(mode)) return "It is a folder, not a case file";
    if (S_ISFIFO(mode)) return "It is a pipe (FIFO), not a case file";
    if (S_ISSOCK(mode)) return "It is a socket, not a case file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "It is a device, not a case file";
    return "It is not a regular file, so it is no case file";
}

IoError notACaseFile(mode_t mode) {
    return IoError(S_ISDIR(mode) ? EISDIR : kNotACaseFile, kindRefused(mode));
}

// Whether `tail` (shorter than a record) can be the start of a record as this program writes
// them: one not yet given its name's length (that byte 0), or, as older versions wrote them, a
// name length of at most 30, that many name bytes (none zero), zero filler after the name.
bool couldBeTornRecord(const std::uint8_t* tail, std::size_t size) {
    if (tail[0] == 0) return true;
    const std::size_t length = tail[0];
    if (length > kMaxNameLength) return false;
    for (std::size_t i = 1; i < size && i < 32; ++i) {
        const bool inName = i <= length;
        if (inName != (tail[i] != 0)) return false;
    }
    return true;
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
    case EDQUOT:
        return IoError(err, "Disk quota exceeded");
    case EISDIR:
        return IoError(err, "It is a folder, not a file");
    case ESPIPE:
        return IoError(err, "It is a pipe, which cannot be read or written at a position");
    case ENXIO:
        return IoError(err, "It is a socket, or a device that is not there");
    case ENODEV:
        return IoError(err, "It is a device that cannot be used as a file");
    case ELOOP:
        return IoError(err, "Too many symbolic links, or a link where none is followed");
    case EIO:
        return IoError(err, "Input/output error: the disk or device failed");
    case EFBIG:
        return IoError(err, "The file would grow past the largest size allowed");
    case EBUSY:
    case ETXTBSY:
        return IoError(err, "The file is busy");
    case EAGAIN:
        return IoError(err, "The file is not ready (it would block)");
    case ENOMEM:
        return IoError(err, "Out of memory");
    case EBADF:
        return IoError(err, "The file is not open as needed");
    default:
        return IoError(err, "I/O error " + std::to_string(err));
    }
}

std::string shownPath(std::string_view path) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\r') {
            shown += "\\r";
        } else {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        }
    }
    return shown;
}

CaseStore::CaseStore(std::string path, CaseFileWait wait)
    : path_(std::move(path)), shown_(shownPath(path_)), wait_(std::move(wait)) {}

CaseStore::CaseStore(Private, int fd, std::string path)
    : path_(std::move(path)), shown_(shownPath(path_)), writable_(false), private_(true), fd_(fd) {
    ++openings_;
}

template <typename Call> auto CaseStore::named(Call call) -> decltype(call()) {
    try {
        return call();
    } catch (IoError& error) {
        error.placeIfUnset(shown_);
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
    removeIfCreatedEmpty();
    if (fd_ >= 0) ::close(fd_);
    if (folder_ >= 0) ::close(folder_);
}

// The path is followed one name at a time, so that each link is judged where it lies, folders'
// links included, and the file is opened by its name in a folder held open, never by the path
// again.
void CaseStore::openCaseFile(CaseFileAccess access) {
    named([&] {
        if (isOpen()) closeCaseFile();
        if (path_.empty()) throw IoError(3, "The case file's name is empty", std::string());
        const int mode = access == CaseFileAccess::readOnly ? O_RDONLY : O_RDWR;
        // Non-blocking, so that a pipe with no writer answers at once; no terminal taken over.
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        const std::string subject = "The case file " + shown_;
        PathWalk walk = walkToLastName(path_, subject);
        Descriptor folder(walk.folder);
        Descriptor file;
        bool created = false;
        for (int tries = 0;; ++tries) {
            if (tries > kMaxTries) throw ioErrorFromErrno(ELOOP);
            walk.folder = folder.release();
            try {
                const LastName last = followLastName(walk, subject);
                folder.reset(walk.folder);
                if (last.exists && !S_ISREG(last.status.st_mode))
                    throw notACaseFile(last.status.st_mode);
            } catch (...) {
                folder.reset(walk.folder);
                throw;
            }
            const char* name = walk.name.c_str();
            file.reset(openAtRetrying(folder.fd, name, mode | flags));
            if (file.fd < 0 && errno == ENOENT && access == CaseFileAccess::createIfMissing) {
                file.reset(
                    openAtRetrying(folder.fd, name, O_RDWR | O_CREAT | O_EXCL | flags, 0666));
                if (file.fd < 0 && errno == EEXIST) continue; // made meanwhile: look again
                if (file.fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
                    // It is the folder that refuses.
                    IoError refused = ioErrorFromErrno(errno);
                    // The folder as the path names it, unless a link led elsewhere.
                    const std::string given = folderOf(path_);
                    refused.placeIfUnset(
                        "the folder " +
                        shownPath(walk.linked ? folderPathOf(folder.fd, given) : given) +
                        " (creating " + shown_ + ")");
                    throw refused;
                }
                created = file.fd >= 0;
            }
            if (file.fd < 0 && (errno == ELOOP || errno == ENXIO || errno == EISDIR)) {
                const int error = errno;
                // Changed between the look and the opening: look again.
                struct stat there {};
                if (::fstatat(folder.fd, name, &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                    (S_ISLNK(there.st_mode) || !S_ISREG(there.st_mode)))
                    continue;
                throw ioErrorFromErrno(error);
            }
            if (file.fd < 0) throw ioErrorFromErrno(errno);
            const struct stat opened = statOf(file.fd);
            if (!S_ISREG(opened.st_mode)) throw notACaseFile(opened.st_mode);
            const int status = ::fcntl(file.fd, F_GETFL);
            if (status >= 0) ::fcntl(file.fd, F_SETFL, status & ~O_NONBLOCK);
            name_ = walk.name;
            const std::string real = folderPathOf(folder.fd, folderOf(path_));
            shownJournal_ = shownPath((real == "/" ? "" : real) + "/" + name_ + "-journal");
            break;
        }
        if (folder_ >= 0) ::close(folder_);
        folder_ = folder.release();
        fd_ = file.release();
        journalName_ = name_ + "-journal";
        created_ = created;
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
    const CaseNameLookup lookup(utf8Name);
    scan(LockMode::shared, [&](const CaseRecord& record) {
        if (lookup.matches(record)) action(record);
        return true;
    });
}

void CaseStore::forEachCase(const std::function<void(const CaseRecord&)>& action) {
    scan(LockMode::shared, [&](const CaseRecord& record) {
        action(record);
        return true;
    });
}

void CaseStore::requireStillThere() {
    if (private_) return;
    struct stat atName {};
    if (::fstatat(folder_, name_.c_str(), &atName, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(atName, statOf(fd_)) || statOf(folder_).st_nlink == 0)
        throw IoError(kMovedAway,
                      "The case file " + shown_ +
                          " was moved, removed or replaced (or its folder was) while it was "
                          "open, so nothing was changed",
                      std::string());
}

void CaseStore::requireOwnTail() {
    const std::int64_t size = fileSize();
    const auto tailSize = static_cast<std::size_t>(size % kRecordSize);
    if (tailSize == 0) return;
    std::uint8_t tail[kRecordSize];
    readExactly(fd_, tail, tailSize, static_cast<off_t>(size) - static_cast<off_t>(tailSize));
    if (couldBeTornRecord(tail, tailSize)) return;
    throw IoError(kNotACaseFile,
                  "The case file " + shown_ + " was not changed: its length, " +
                      std::to_string(size) +
                      " bytes, is no whole number of 100-byte records, and the bytes after the "
                      "last whole one are not the start of a record, so it may be a file of "
                      "another kind",
                  std::string());
}

void CaseStore::removeIfCreatedEmpty() noexcept {
    if (!created_ || private_ || fd_ < 0) return;
    created_ = false;
    // Another program that opened the new file meanwhile may be about to save to it: only
    // with the lock to ourselves, taken without waiting.
    if (held_ == Held::none) {
        try {
            if (!trySetLock(fd_, F_WRLCK, 0, kGateAt)) return;
        } catch (const IoError&) {
            return;
        }
    }
    struct stat atName {};
    struct stat opened {};
    const bool remove = ::fstat(fd_, &opened) == 0 && opened.st_size == 0 &&
                        ::fstatat(folder_, name_.c_str(), &atName, AT_SYMLINK_NOFOLLOW) == 0 &&
                        sameFile(atName, opened);
    if (remove && ::unlinkat(folder_, name_.c_str(), 0) == 0) ::fsync(folder_);
    if (held_ == Held::none) trySetLock(fd_, F_UNLCK, 0, kGateAt);
}

void CaseStore::appendCase(const CaseRecord& record) {
    named([&] {
        const Lock lock(*this);
        appendRecords(record.bytes.data(), 1);
    });
}

void CaseStore::appendCases(const std::vector<CaseRecord>& records) {
    named([&] {
        const Lock lock(*this);
        if (records.empty()) return;
        std::vector<std::uint8_t> all(records.size() * kRecordSize);
        for (std::size_t i = 0; i < records.size(); ++i)
            std::memcpy(all.data() + i * kRecordSize, records[i].bytes.data(), kRecordSize);
        appendRecords(all.data(), static_cast<std::int64_t>(records.size()));
    });
}

// The records go after the last case, over a torn record or records without a name a power
// loss left there, between a journal of the file's old end and its removal: playing the
// journal back puts those bytes back and cuts the file to its old length. The new records reach
// the disk before the journal goes. Where no journal can be made (a file with several names, a
// folder that refuses a new file), one record is written in an order with a commit point
// instead (see appendCommitted); several are refused.
void CaseStore::appendRecords(const std::uint8_t* all, std::int64_t count) {
    requireOwnTail();
    const std::int64_t n = endOfCases();
    try {
        journalled(
            offsetOf(n),
            [&] {
                position_ = n;
                writeRecords(all, count);
                const std::int64_t end = offsetOf(position_);
                if (fileSize() > end) truncateAt(end);
                syncData();
            },
            count == 1 ? std::function<void()>([&] { appendCommitted(n, all); }) : nullptr);
        created_ = false;
    } catch (const IoError&) {
        removeIfCreatedEmpty();
        throw;
    }
}

// The record is written with its name's length 0, and synced, before that one byte is set and
// synced: until then it is no case (isNoCaseRecord), however much of it reached the disk. Bytes
// left after the last case go first: their first byte is cleared, so that what remains of them can
// never join the new record's bytes into a case. A failed write or sync puts those bytes back
// and cuts the file to its old length.
void CaseStore::appendCommitted(std::int64_t n, const std::uint8_t* record) {
    const std::int64_t oldSize = fileSize();
    const off_t end = offsetOf(n);
    std::vector<std::uint8_t> debris(static_cast<std::size_t>(oldSize - end));
    readExactly(fd_, debris.data(), debris.size(), end);
    try {
        const std::uint8_t none = 0;
        if (!debris.empty() && debris[0] != 0) {
            writeExactly(fd_, &none, 1, end);
            syncData();
        }
        std::vector<std::uint8_t> pending(record, record + kRecordSize);
        pending[0] = 0;
        position_ = n;
        writeRecords(pending.data(), 1);
        if (oldSize > end + kRecordSize) truncateAt(end + kRecordSize);
        syncData();
        writeExactly(fd_, record, 1, end);
        syncData();
    } catch (const IoError&) {
        try {
            writeExactly(fd_, debris.data(), debris.size(), end);
            truncateAt(oldSize);
            syncData();
        } catch (const IoError&) {
        }
        position_ = n;
        throw;
    }
}

bool CaseStore::deleteFirstCaseNamed(std::string_view utf8Name) {
    const CaseNameLookup lookup(utf8Name);
    bool deleted = false;
    scan(LockMode::exclusive, [&](const CaseRecord& record) {
        if (!lookup.matches(record)) return true;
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
        requireOwnTail();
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
                      "The case file " + shown_ +
                          " has more than one name (hard links), so a change that needs a "
                          "journal is refused: another name would not find the journal",
                      std::string());
}

void CaseStore::journalled(std::int64_t from, const std::function<void()>& change,
                           const std::function<void()>& withoutJournal) {
    const bool oneName = statOf(fd_).st_nlink <= 1;
    if (!oneName && !withoutJournal) requireOneName();
    // A new file's name reaches the disk before its journal's: no journal outlives its file.
    if (created_) syncFolder(folder_);
    const JournalPlace place = JournalPlace{folder_, journalName_, shown_, shownJournal_};
    Descriptor journal;
    if (oneName) {
        try {
            journal.reset(writeJournal(place, fd_, from, fileSize()));
        } catch (const IoError& error) {
            if (!withoutJournal || error.code() != 5) throw;
        }
    }
    if (journal.fd < 0) {
        withoutJournal();
        return;
    }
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
    removeJournal(place, journal.fd);
}

void CaseStore::rollBackJournal() {
    const std::string notice =
        varelto::rollBackJournal(JournalPlace{folder_, journalName_, shown_, shownJournal_}, fd_,
                                 writable_, created_ && fileSize() == 0);
    if (!notice.empty() && wait_.notice) wait_.notice(notice);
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
    try {
        if (mode == LockMode::exclusive) requireStillThere();
    } catch (...) {
        release();
        throw;
    }
    if (!journalPresent(JournalPlace{folder_, journalName_, shown_, shownJournal_})) return true;
    try {
        // Opened for reading only by a user who may write: the journal is played back all the
        // same, through a second opening of the same file.
        if (!writable_) {
            const int rw = openAtRetrying(folder_, name_.c_str(),
                                          O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (rw >= 0) {
                if (sameFile(statOf(rw), statOf(fd_))) {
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
        // A file this opening created and nothing was saved to (a refused save) goes again.
        removeIfCreatedEmpty();
        const int fd = fd_;
        fd_ = -1;
        held_ = Held::none; // closing the file lets go of its lock
        if (folder_ >= 0) ::close(folder_);
        folder_ = -1;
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
        // One read per block instead of per record; each record is still handed over with the
        // position just after it, as if it had been read alone. Records that hold no case are
        // held back until a case follows them: at the end they are none (see endOfCases).
        std::vector<std::uint8_t> block(kCopyBlock);
        std::int64_t next = 0;
        std::int64_t heldFrom = -1;
        for (;;) {
            const std::int64_t n = recordCount();
            if (next >= n) {
                position_ = n;
                return;
            }
            const std::int64_t start = next;
            const std::int64_t wanted = std::min(n - start, kBlockRecords);
            position_ = start;
            int error = 0;
            const std::int64_t got = readRecords(block.data(), wanted, error);
            next = start + got;
            // The records read before a failure are handed over before the failure is raised.
            for (std::int64_t i = 0; i < got; ++i) {
                const std::uint8_t* bytes = block.data() + i * kRecordSize;
                if (isNoCaseRecord(bytes)) {
                    if (heldFrom < 0) heldFrom = start + i;
                    continue;
                }
                for (; heldFrom >= 0 && heldFrom < start + i; ++heldFrom) {
                    CaseRecord held;
                    readExactly(fd_, held.bytes.data(), kRecordSize, offsetOf(heldFrom));
                    position_ = heldFrom + 1;
                    if (!handle(held)) return;
                }
                heldFrom = -1;
                CaseRecord record;
                std::memcpy(record.bytes.data(), bytes, kRecordSize);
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
        // Records at the end that hold no case are left out (see endOfCases).
        if (error == 0 && first + got == recordCount()) {
            while (!out.empty() && isNoCaseRecord(out.back().bytes.data()))
                out.pop_back();
        }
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

// Records without a name at the end are what a power loss leaves of a save: all zeros when the
// file kept its new length but not its data, a record whose name's length was not yet written
// (see appendCommitted). No save writes one (a case has a name).
std::int64_t CaseStore::endOfCases() {
    std::int64_t n = recordCount();
    std::vector<std::uint8_t> block;
    while (n > 0) {
        const std::int64_t count = std::min<std::int64_t>(n, block.empty() ? 1 : kBlockRecords);
        block.resize(static_cast<std::size_t>(count) * kRecordSize);
        readExactly(fd_, block.data(), block.size(), offsetOf(n - count));
        for (std::int64_t i = count; i > 0; --i) {
            if (!isNoCaseRecord(block.data() + (i - 1) * kRecordSize)) return n - count + i;
        }
        n -= count;
    }
    return 0;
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
    truncateTo(fd_, static_cast<off_t>(size));
}

void CaseStore::syncData() {
    syncFd(fd_, true);
}

void CaseStore::requireOpen() const {
    if (!isOpen()) throw IoError(kNotOpen, "I/O error 103");
}

} // namespace varelto
