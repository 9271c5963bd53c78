#pragma once
// The case file "varelto.dat": fixed 100-byte records, no header. One file handle and one
// record position; every operation reads the file afresh (no cache) and writes reach the file
// (and the disk, for appends and deletions) before the call returns.
// Every failing step throws EInOutError with the code and message of the cause.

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
    explicit CaseStore(std::string path = "varelto.dat");
    ~CaseStore();
    CaseStore(const CaseStore&) = delete;
    CaseStore& operator=(const CaseStore&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    // Opens the file for reading and writing; creates it (never truncates) when it cannot.
    void openCaseFile();
    // Names in file order, each decoded to UTF-8.
    std::vector<std::string> listCaseNames();
    // Visits every record whose name equals the UTF-8 text, in file order.
    void forEachCaseNamed(std::string_view utf8Name,
                          const std::function<void(const CaseRecord&)>& action);
    // Visits every record in file order.
    void forEachCase(const std::function<void(const CaseRecord&)>& action);
    void appendCase(const CaseRecord& record);
    void deleteFirstCaseNamed(std::string_view utf8Name);
    void deleteCurrentRecord();
    void closeCaseFile();

    std::int64_t recordPosition() const { return position_; }

  private:
    // Reads records from record 0 while the position is below the record count, handing each
    // to `handle`; stops early when it returns false.
    void scan(const std::function<bool(const CaseRecord&)>& handle);
    std::int64_t recordCount();
    // Reads up to `count` records at the position; returns the whole records read before the
    // end of the file and moves the position past them.
    std::int64_t readRecords(std::uint8_t* into, std::int64_t count);
    void writeRecords(const std::uint8_t* from, std::int64_t count);
    void truncateAtPosition();
    void syncData();
    void requireOpen() const;

    std::string path_;
    int fd_ = -1;
    std::int64_t position_ = 0;
};

} // namespace varelto
