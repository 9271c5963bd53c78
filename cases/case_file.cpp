/*
 * Wraps a CaseStore so that opening, the optional lock and closing keep one order: the lock is
 * taken after opening and dropped before closing.
 */
#include "cases/case_file.h"

#include <utility>

namespace varelto {

// store_ is built from path_, not from the moved-from parameter, so path_ must stay declared
// before it.
CaseFile::CaseFile(std::string path, CaseFileAccess access, CaseFileWait wait, bool lockAcross)
    : path_(std::move(path)), access_(access), lockAcross_(lockAcross),
      store_(path_, std::move(wait)) {}

CaseFile::~CaseFile() {
    lock_.reset();
    if (!store_.isOpen()) return;
    try {
        store_.closeCaseFile();
    } catch (const IoError&) {
        // Already unwinding from the error that matters; the descriptor is released anyway.
    }
}

CaseStore& CaseFile::store() {
    if (store_.isOpen()) return store_;
    return open();
}

CaseStore& CaseFile::open() {
    lock_.reset();
    try {
        store_.openCaseFile(access_);
    } catch (const IoError& error) {
        // With createIfMissing a missing file is created, so code 2 has another cause and passes
        // unchanged.
        if (error.code() == 2 && access_ != CaseFileAccess::createIfMissing)
            throw IoError(2, "no case file at " + shownPath(path_), std::string());
        throw;
    }
    if (lockAcross_) lock_.emplace(store_);
    return store_;
}

void CaseFile::close() {
    lock_.reset();
    if (store_.isOpen()) store_.closeCaseFile();
}

} // namespace varelto
