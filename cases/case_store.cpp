#include "cases/case_store.h"

#include "cases/file_calls.h"
#include "cases/journal.h"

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
constexpr int kLinkRefused = 153;
constexpr int kNotACaseFile = 154;
constexpr int kMovedAway = 155;
constexpr std::int64_t kBlockRecords = 1024;
constexpr int kMaxLinks = 40;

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

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

bool allZero(const std::uint8_t* bytes, std::size_t size) {
    return std::all_of(bytes, bytes + size, [](std::uint8_t b) { return b == 0; });
}

// Whether `tail` (shorter than a record) can be the start of a record as this program writes
// them: a name length of at most 30, that many name bytes (none zero), zero filler after the
// name. All zeros is what a power loss leaves of an append that kept only its length.
bool couldBeTornRecord(const std::uint8_t* tail, std::size_t size) {
    if (allZero(tail, size)) return true;
    const std::size_t length = tail[0];
    if (length > kMaxNameLength) return false;
    for (std::size_t i = 1; i < size && i < 32; ++i) {
        const bool inName = i <= length;
        if (inName != (tail[i] != 0)) return false;
    }
    return true;
}

// Whether the kernel's rule for links in shared folders forbids following the link `link` in a
// folder whose status is `folder`: a folder others may write (sticky, world-writable) or one
// another user owns, and a link owned by neither this user nor the folder's owner.
bool linkRefused(const struct stat& folder, const struct stat& link) {
    const uid_t me = ::geteuid();
    const bool shared =
        ((folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0) || folder.st_uid != me;
    return shared && link.st_uid != me && link.st_uid != folder.st_uid;
}

// The path as a folder's real path and a name in it, for messages; the folder as given when
// it has none.
std::string realFolderOf(const std::string& folder) {
    char real[PATH_MAX];
    return ::realpath(folder.c_str(), real) != nullptr ? std::string(real) : folder;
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
    if (fd_ >= 0) ::close(fd_);
    if (folder_ >= 0) ::close(folder_);
}

// The path is followed one link at a time, so that each link is judged where it lies, and the
// file is opened by its name in a folder held open, never by the path again.
void CaseStore::openCaseFile(CaseFileAccess access) {
    named([&] {
        if (isOpen()) closeCaseFile();
        if (path_.empty()) throw IoError(3, "The case file's name is empty", std::string());
        const int mode = access == CaseFileAccess::readOnly ? O_RDONLY : O_RDWR;
        // Non-blocking, so that a pipe with no writer answers at once; no terminal taken over.
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        std::string current = path_;
        Descriptor folder;
        Descriptor file;
        bool created = false;
        for (int links = 0;; ++links) {
            if (links > kMaxLinks) throw ioErrorFromErrno(ELOOP);
            const std::string folderPath = folderOf(current);
            const std::string name = nameOf(current);
            folder.reset(openRetrying(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            // A folder one may search but not read still holds the file.
            if (folder.fd < 0 && errno == EACCES)
                folder.reset(openRetrying(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (folder.fd < 0) throw ioErrorFromErrno(errno);
            if (name.empty() || name == "." || name == "..") throw notACaseFile(S_IFDIR);
            struct stat there {};
            const bool exists =
                ::fstatat(folder.fd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
            if (exists && S_ISLNK(there.st_mode)) {
                if (linkRefused(statOf(folder.fd), there))
                    throw IoError(kLinkRefused,
                                  "The case file " + shown_ +
                                      (current == path_
                                           ? std::string(" is")
                                           : " leads to " + shownPath(current) + ", which is") +
                                      " a symbolic link of another user in a folder others may "
                                      "write or another user owns, so it is not followed",
                                  std::string());
                char target[PATH_MAX];
                const ssize_t length = ::readlinkat(folder.fd, name.c_str(), target, sizeof target);
                if (length < 0) throw ioErrorFromErrno(errno);
                if (length >= static_cast<ssize_t>(sizeof target))
                    throw ioErrorFromErrno(ENAMETOOLONG);
                const std::string to(target, static_cast<std::size_t>(length));
                current = to.starts_with('/') ? to : folderPath + "/" + to;
                continue;
            }
            if (exists && !S_ISREG(there.st_mode)) throw notACaseFile(there.st_mode);
            file.reset(openAtRetrying(folder.fd, name.c_str(), mode | flags));
            if (file.fd < 0 && errno == ENOENT && access == CaseFileAccess::createIfMissing) {
                file.reset(openAtRetrying(folder.fd, name.c_str(),
                                          O_RDWR | O_CREAT | O_EXCL | flags, 0666));
                if (file.fd < 0 && errno == EEXIST) continue; // made meanwhile: look again
                if (file.fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
                    // It is the folder that refuses.
                    IoError refused = ioErrorFromErrno(errno);
                    refused.placeIfUnset("the folder " + shownPath(folderPath) + " (creating " +
                                         shown_ + ")");
                    throw refused;
                }
                created = file.fd >= 0;
            }
            if (file.fd < 0 && (errno == ELOOP || errno == ENXIO || errno == EISDIR)) {
                const int error = errno;
                // Changed between the look and the opening: look again.
                if (::fstatat(folder.fd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                    (S_ISLNK(there.st_mode) || !S_ISREG(there.st_mode)))
                    continue;
                throw ioErrorFromErrno(error);
            }
            if (file.fd < 0) throw ioErrorFromErrno(errno);
            const struct stat opened = statOf(file.fd);
            if (!S_ISREG(opened.st_mode)) throw notACaseFile(opened.st_mode);
            const int status = ::fcntl(file.fd, F_GETFL);
            if (status >= 0) ::fcntl(file.fd, F_SETFL, status & ~O_NONBLOCK);
            name_ = name;
            const std::string real = realFolderOf(folderPath);
            shownJournal_ = shownPath((real == "/" ? "" : real) + "/" + name + "-journal");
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
    if (!created_ || private_) return;
    created_ = false;
    struct stat atName {};
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0 || opened.st_size != 0) return;
    if (::fstatat(folder_, name_.c_str(), &atName, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(atName, opened))
        return;
    if (::unlinkat(folder_, name_.c_str(), 0) == 0) ::fsync(folder_);
}

// The record goes after the last case, over a torn record or zero records a power loss left
// there. A failed write or sync puts those bytes back and cuts the file to its old length; a
// file this store created for it is removed again. A torn record is no record.
void CaseStore::appendCase(const CaseRecord& record) {
    named([&] {
        const Lock lock(*this);
        requireOwnTail();
        const std::int64_t oldSize = fileSize();
        position_ = endOfCases();
        const off_t end = offsetOf(position_);
        std::vector<std::uint8_t> debris(static_cast<std::size_t>(oldSize - end));
        readExactly(fd_, debris.data(), debris.size(), end);
        try {
            writeRecords(record.bytes.data(), 1);
            if (oldSize > end + kRecordSize) truncateAt(end + kRecordSize);
            syncData();
            if (created_) syncFolder(folder_);
            created_ = false;
        } catch (const IoError&) {
            try {
                writeExactly(fd_, debris.data(), debris.size(), end);
                truncateAt(oldSize);
                syncData();
            } catch (const IoError&) {
            }
            position_ = end / kRecordSize;
            removeIfCreatedEmpty();
            throw;
        }
    });
}

// The journal holds only the old end (any bytes after the last case): playing it back cuts
// the file to its old length. The new records reach the disk before the journal goes.
void CaseStore::appendCases(const std::vector<CaseRecord>& records) {
    named([&] {
        const Lock lock(*this);
        if (records.size() <= 1) {
            for (const CaseRecord& record : records)
                appendCase(record);
            return;
        }
        requireOwnTail();
        std::vector<std::uint8_t> all(records.size() * kRecordSize);
        for (std::size_t i = 0; i < records.size(); ++i)
            std::memcpy(all.data() + i * kRecordSize, records[i].bytes.data(), kRecordSize);
        const std::int64_t n = endOfCases();
        try {
            journalled(offsetOf(n), [&] {
                position_ = n;
                writeRecords(all.data(), static_cast<std::int64_t>(records.size()));
                const std::int64_t end = offsetOf(position_);
                if (fileSize() > end) truncateAt(end);
                syncData();
                if (created_) syncFolder(folder_);
                created_ = false;
            });
        } catch (const IoError&) {
            removeIfCreatedEmpty();
            throw;
        }
    });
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

void CaseStore::journalled(std::int64_t from, const std::function<void()>& change) {
    requireOneName();
    const JournalPlace place = JournalPlace{folder_, journalName_, shown_, shownJournal_};
    const Descriptor journal(writeJournal(place, fd_, from, fileSize()));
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
    varelto::rollBackJournal(JournalPlace{folder_, journalName_, shown_, shownJournal_}, fd_,
                             writable_);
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
        // position just after it, as if it had been read alone. All-zero records are held back
        // until a case follows them: at the end they are no cases (see endOfCases).
        std::vector<std::uint8_t> block(kCopyBlock);
        std::int64_t next = 0;
        std::int64_t zeros = 0;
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
                if (allZero(bytes, kRecordSize)) {
                    ++zeros;
                    continue;
                }
                for (; zeros > 0; --zeros) {
                    position_ = start + i - zeros + 1;
                    if (!handle(CaseRecord{})) return;
                }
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
        // All-zero records at the end are no cases (see endOfCases).
        if (error == 0 && first + got == recordCount()) {
            while (!out.empty() && allZero(out.back().bytes.data(), kRecordSize))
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

// Zero records at the end are what a power loss leaves of an append whose length reached the
// disk and whose data did not; this program never writes one (a case has a name).
std::int64_t CaseStore::endOfCases() {
    std::int64_t n = recordCount();
    std::vector<std::uint8_t> block;
    while (n > 0) {
        const std::int64_t count = std::min<std::int64_t>(n, block.empty() ? 1 : kBlockRecords);
        block.resize(static_cast<std::size_t>(count) * kRecordSize);
        readExactly(fd_, block.data(), block.size(), offsetOf(n - count));
        for (std::int64_t i = count; i > 0; --i) {
            if (!allZero(block.data() + (i - 1) * kRecordSize, kRecordSize)) return n - count + i;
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
