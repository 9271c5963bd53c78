#pragma once
// The case file "varelto.dat": fixed 100-byte records, no header. One file handle and one
// record position; every operation reads the file afresh (no cache) and writes reach the file
// (and the disk, for appends and deletions) before the call returns.
// Every failing step throws EInOutError with the code and message of the cause.
//
// Our own processes share the file through an advisory lock on it (an open-file-description
// lock, so each CaseStore locks on its own, also within one process): each operation holds it
// for its whole length, shared for reading and exclusive for writing, and a CaseStore::Lock
// holds it across several operations. Programs that know nothing of the lock still read and
// write the file as before.
//
// A deletion that moves records, and an append of several records, first saves what it will
// overwrite in a rollback journal beside the file ("varelto.dat-journal"), synced to disk, and
// removes the journal once the file is cut (or written) and synced. Whoever takes the lock next
// and finds a journal puts those bytes back, so after a kill at any moment the file holds the
// records as before the change or as after.

#include "cases/case_record.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varelto {

class EInOutError : public std::runtime_error {
  public:
    EInOutError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

  private:
    int code_;
};

// The store's error for an errno value (ENOENT -> 2 "File not found", ...).
EInOutError ioErrorFromErrno(int err);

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

    explicit CaseStore(std::string path = "varelto.dat");
    ~CaseStore();
    CaseStore(const CaseStore&) = delete;
    CaseStore& operator=(const CaseStore&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    // Opens the file for reading and writing; creates it (never truncates) when it cannot.
    void openCaseFile();
    // Names in file order, each decoded to UTF-8.
    std::vector<std::string> listCaseNames();
    // Visits every record whose name equals the UTF-8 text as a record would store it (its
    // first 30 characters in Windows-1252, storedName), in file order.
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

    std::int64_t recordPosition() const { return position_; }

  private:
    // Reads records from record 0 while the position is below the record count, handing each
    // to `handle`; stops early when it returns false. Holds the lock in `mode` throughout.
    void scan(LockMode mode, const std::function<bool(const CaseRecord&)>& handle);
    std::int64_t recordCount();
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
    void release();
    // Moves records p..n-1 one place down and cuts the file, journalled.
    void moveDownJournalled(std::int64_t p, std::int64_t n);
    // Saves the bytes from `from` to the end in the journal, runs `change`, and removes the
    // journal; when `change` fails, the journal is played back first.
    void journalled(std::int64_t from, const std::function<void()>& change);
    void writeJournal(std::int64_t from, std::int64_t size);
    void rollBackJournal();
    void removeJournal();

    enum class Held { none, shared, exclusive };

    std::string path_;
    std::string journalPath_;
    int fd_ = -1;
    std::int64_t position_ = 0;
    Held held_ = Held::none;
    std::uint64_t openings_ = 0; // tells a Lock whether the file it locked is still open
};

} // namespace varelto
