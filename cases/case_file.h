#pragma once
// One use of the case file as one object: opened at the first call of store() (a command that
// never needs the file never touches it), locked from then on when asked, and closed by close()
// or, when an error skipped that, by the destructor.
//   CaseFile file("varelto.dat", CaseFileAccess::readOnly);
//   for (const std::string& name : file.store().listCaseNames()) ...
//   file.close(); // errors of the closing are thrown here

#include "cases/case_store.h"

#include <optional>
#include <string>

namespace varelto {

class CaseFile {
  public:
    // With `lockAcross`, the first use also takes the exclusive lock, held until close(): what
    // the user read is still so when the same use writes.
    explicit CaseFile(std::string path, CaseFileAccess access = CaseFileAccess::createIfMissing,
                      CaseFileWait wait = {}, bool lockAcross = false);
    ~CaseFile();
    CaseFile(const CaseFile&) = delete;
    CaseFile& operator=(const CaseFile&) = delete;

    // Opens the file when it is not open yet. A file opened for reading only that does not
    // exist fails with "no case file at PATH" (code 2).
    CaseStore& store();
    // Opens the file anew, closing it first when it is open (a window showing its case list).
    CaseStore& open();
    // The store as it is, open or not: its operations fail with "I/O error 103" when it is not
    // (a window acting on the list it showed, after the opening failed).
    CaseStore& current() { return store_; }
    const std::string& path() const { return path_; }
    // Lets go of the lock and closes the file, when it was opened.
    void close();

  private:
    std::string path_;
    CaseFileAccess access_;
    bool lockAcross_;
    CaseStore store_;
    std::optional<CaseStore::Lock> lock_;
};

} // namespace varelto
