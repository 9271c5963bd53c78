#pragma once
// The case file "varelto.dat": fixed 100-byte records, no header. One file handle and one
// record position; every operation reads the file afresh (no cache) and writes reach the file
// (and the disk, for appends and deletions) before the call returns.
// Every failing step throws IoError with the code and message of the cause.
//
// Our own processes share the file through an advisory lock on it (an open-file-description
// lock, so each CaseStore locks on its own, also within one process): each operation holds it
// for its whole length, shared for reading and exclusive for writing, and a CaseStore::Lock
// holds it across several operations. Programs that know nothing of the lock still read and
// write the file as before.
//
// Writers go first: a writer that waits holds a gate (a byte range far past any record)
// exclusively, and readers pass that gate only for the moment of entry, so a stream of
// readers cannot keep a save waiting. A wait longer than a second is told to whoever opened
// the store (CaseFileWait), and one that lasts 30 seconds gives up, nothing changed.
//
// The path is resolved once, when the file is opened: its folder is held open from then on and
// every call on the file's name or its journal's is made relative to that folder, so a folder
// renamed, swapped for a link or moved back meanwhile sends nothing elsewhere. A change that
// finds the file no longer at its name in that folder (removed, replaced, its folder gone)
// stops, nothing changed. Only a regular file is a case file: a folder, pipe, device or socket
// is refused at once, without blocking. A symbolic link is not followed when it lies in a
// folder others may write (sticky and world-writable) or one another user owns, and belongs to
// neither this process's user nor the folder's owner.
//
// A deletion that moves records, and an append of several records, first saves what it will
// overwrite in a rollback journal beside the real file ("varelto.dat-journal", see
// cases/journal.h), synced to disk, and removes the journal once the file is cut (or written)
// and synced. Whoever takes the lock next and finds a journal puts those bytes back, so after a
// kill or a power loss at any moment the file holds the records as before the change or as
// after. A case file with several hard links gets no journal: the changes that need one are
// refused.
//
// What no change writes over: bytes after the last whole record that this program cannot have
// written (a file of another kind): changes are refused. What a change writes over: a torn
// record of its own (a prefix of a record as this program writes them) and all-zero records at
// the end, which a power loss leaves when a file kept the length of an append but not its
// data; neither is ever shown as a case.

#include "interchange/case_record.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varelto {

// The case file's name when none is given, in the working folder.
inline constexpr std::string_view kDefaultCaseFile = "varelto.dat";

// what() is the message a window shows ("File access denied"); place() says which file (or
// folder) it is about, for faces that name it: the store fills it in with its path unless the
// message already names every file involved (then it is empty).
class IoError : public std::runtime_error {
  public:
    IoError(int code, const std::string& message, std::optional<std::string> place = {})
        : std::runtime_error(message), code_(code), place_(std::move(place)) {}
    int code() const { return code_; }
    const std::string& place() const {
        static const std::string none;
        return place_ ? *place_ : none;
    }
    void placeIfUnset(const std::string& place) {
        if (!place_) place_ = place;
    }

  private:
    int code_;
    std::optional<std::string> place_;
};

// How a store opens its file.
enum class CaseFileAccess {
    readOnly,        // reading only: a file the user may only read will do; never created
    readWrite,       // never created
    createIfMissing, // read and write, created empty when it does not exist
};

// What happens while the store waits for another program's lock: after `notifyAfter`,
// `waiting` is called (first = true the first time) every few milliseconds until the lock is
// taken; after `giveUpAfter` the operation fails ("Gave up waiting ..."), nothing changed.
struct CaseFileWait {
    std::chrono::milliseconds notifyAfter{1000};
    std::chrono::milliseconds giveUpAfter{30000};
    std::function<void(bool first)> waiting;
    // Told what the store settled on its own, in words (an orphaned journal kept aside).
    std::function<void(const std::string&)> notice = nullptr;
};

// The store's error for an errno value (ENOENT -> 2 "File not found", EISDIR -> 21 "It is a
// folder", ...), in words.
IoError ioErrorFromErrno(int err);

// A path as messages show it: control characters escaped ("a\nb" -> "a\\nb"), so a name cannot
// break a line or send terminal sequences.
std::string shownPath(std::string_view path);

class CaseStore {
  public:
    enum class LockMode { shared, exclusive };

    // Holds the lock from construction to destruction, so that what one operation read is
    // still so when the next one acts on it:
    //   CaseStore::Lock lock(store);  store.forEachCaseNamed(...);  store.appendCase(...);
    // Operations inside it take no lock of their own; an exclusive operation inside a shared
    // Lock is a programming error (std::logic_error). Blocks while another process holds a
    // conflicting lock; never hold one while waiting for a user.
    class Lock {
      public:
        explicit Lock(CaseStore& store, LockMode mode = LockMode::exclusive);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

      private:
        CaseStore& store_;
        bool taken_;
        std::uint64_t opening_;
    };

    explicit CaseStore(std::string path = std::string(kDefaultCaseFile), CaseFileWait wait = {});
    ~CaseStore();
    CaseStore(const CaseStore&) = delete;
    CaseStore& operator=(const CaseStore&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    // Opens the file; by default for reading and writing, created (never truncated) when it
    // cannot be opened.
    void openCaseFile(CaseFileAccess access = CaseFileAccess::createIfMissing);
    const std::string& path() const { return path_; }
    // Names in file order, each decoded to UTF-8.
    std::vector<std::string> listCaseNames();
    // Visits every record whose name equals the UTF-8 text as a record would store it (its
    // first 30 characters in Windows-1252, storedName) or as an older file may hold it (control
    // characters kept, writtenName), in file order.
    void forEachCaseNamed(std::string_view utf8Name,
                          const std::function<void(const CaseRecord&)>& action);
    // Visits every record in file order. When a read fails, every whole record read before the
    // failure is visited first; then the error is thrown.
    void forEachCase(const std::function<void(const CaseRecord&)>& action);
    // Reads up to `count` whole records from record `first` on into `out` (emptied first),
    // under the shared lock for this call only, so a caller that is slow with each batch (a
    // stalled pipe) keeps no writer waiting. Returns the record after the last one read; a read
    // failure leaves the records read before it in `out`, then throws.
    std::int64_t readCases(std::int64_t first, std::int64_t count, std::vector<CaseRecord>& out);
    void appendCase(const CaseRecord& record);
    // Appends the records, in order, as the last ones under one exclusive lock, whole or not at
    // all: several records go in one write between a journal of the file's old end and its
    // removal, so a failure undoes them at once and a kill part-way is undone by the next
    // lock taken. One record is a plain appendCase (a torn record is no record).
    void appendCases(const std::vector<CaseRecord>& records);
    // Removes the first record whose name matches as in forEachCaseNamed; false when none does.
    bool deleteFirstCaseNamed(std::string_view utf8Name);
    // Removes the record read last. Only safe under a Lock taken before that record was read.
    void deleteCurrentRecord();
    void closeCaseFile();
    // The whole records of the file as they are now, copied under the shared lock into an
    // unnamed temporary file in `folder`: a store of its own, open for reading, that no one
    // else sees or locks, so a slow reader of it keeps no writer waiting.
    std::unique_ptr<CaseStore> snapshot(const std::string& folder);

    std::int64_t recordPosition() const { return position_; }

  private:
    struct Private {};

  public:
    CaseStore(Private, int fd, std::string path); // a snapshot's store

  private:
    // Runs an operation, naming this file in what it throws.
    template <typename Call> auto named(Call call) -> decltype(call());
    // Reads records from record 0 while the position is below the record count, handing each
    // to `handle`; stops early when it returns false. Holds the lock in `mode` throughout.
    void scan(LockMode mode, const std::function<bool(const CaseRecord&)>& handle);
    std::int64_t recordCount();
    // The records before the all-zero records at the end.
    std::int64_t endOfCases();
    std::int64_t fileSize();
    // Reads up to `count` records at the position; returns the whole records read before the
    // end of the file or a failed read (its errno in `error`, else 0) and moves past them.
    std::int64_t readRecords(std::uint8_t* into, std::int64_t count, int& error);
    void writeRecords(const std::uint8_t* from, std::int64_t count);
    void truncateAt(std::int64_t size);
    void syncData();
    void requireOpen() const;

    // Takes the lock unless it is already held as wide as `mode`; true when taken here. A
    // journal left by an interrupted deletion is rolled back before this returns.
    bool acquire(LockMode mode);
    bool acquireUnnamed(LockMode mode);
    void release();
    // Takes the lock on the records in `type`, writers first (see above).
    void lockWritersFirst(short type);
    // Stops a change when the file is no longer at its name in its folder.
    void requireStillThere();
    // Refuses a change when the bytes after the last whole record are not this program's.
    void requireOwnTail();
    // Removes the file when this store created it and it is still empty (a failed first save).
    void removeIfCreatedEmpty() noexcept;
    // Refuses changes that need a journal when the file has more than one name.
    void requireOneName();
    // Moves records p..n-1 one place down and cuts the file, journalled.
    void moveDownJournalled(std::int64_t p, std::int64_t n);
    // Saves the bytes from `from` to the end in the journal, runs `change`, and removes the
    // journal; when `change` fails, the journal is played back first.
    // `withoutJournal`, when given, runs instead where the file has several names or its folder
    // refuses the journal.
    void journalled(std::int64_t from, const std::function<void()>& change,
                    const std::function<void()>& withoutJournal = nullptr);
    // Appends `count` records after the last case, journalled (see appendCases).
    void appendRecords(const std::uint8_t* all, std::int64_t count);
    // Appends one record at record `n` with no journal, its name's length written last.
    void appendCommitted(std::int64_t n, const std::uint8_t* record);
    void rollBackJournal();

    enum class Held { none, shared, exclusive };

    std::string path_;
    std::string name_;  // the file's name in its folder, set when it is opened
    int folder_ = -1;   // the file's folder, held open while the file is
    std::string shown_; // path_ as messages show it
    std::string journalName_;
    std::string shownJournal_;
    bool created_ = false; // created by this opening, nothing written yet
    CaseFileWait wait_;
    bool writable_ = false;
    bool private_ = false; // a snapshot: no lock, no journal
    int fd_ = -1;
    std::int64_t position_ = 0;
    Held held_ = Held::none;
    std::uint64_t openings_ = 0; // tells a Lock whether the file it locked is still open
};

} // namespace varelto
