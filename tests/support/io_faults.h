#pragma once
// Faults on demand in the store's reads and writes, and a record of its file-system calls. A
// test program linked with Varelto::test_io_faults has every pread, pwrite, ftruncate, fsync,
// fdatasync, openat and unlinkat it makes pass through here (the linker's --wrap): while a
// fault is armed, the reads or writes deliver `allowance` more bytes and then fail; while a
// record is kept, the calls that change files under its folder are written down in order.
//
//   readFault().allowance = 1500 * kRecordSize + 37;   // EIO from there on, every read
//   writeFault() = {.allowance = 120, .error = ENOSPC, .passes = true, .path = file};
//   std::vector<FileCall> calls;  recordFileCalls(&calls, folder);  ...  recordFileCalls(nullptr);

#include <cerrno>
#include <string>
#include <vector>

namespace varelto::testing_support {

struct IoFault {
    long long allowance = -1; // bytes the calls may still move; negative: no fault
    int error = EIO;          // what a failed call sets errno to
    bool passes = false;      // one call fails, then the fault passes (allowance -1)
    bool kill = false;        // the process is killed (SIGKILL) where the call would fail
    std::string path;         // only calls on this file; empty: every descriptor
};

IoFault& readFault();  // pread
IoFault& writeFault(); // pwrite

// One call that changed a file or a folder, as it returned (a write: the bytes it wrote).
struct FileCall {
    enum class Kind { create, write, truncate, sync, unlink };
    Kind kind = Kind::write;
    std::string path;     // the file's full path (a sync of a folder: the folder's)
    long long offset = 0; // a write's position, a truncation's length
    std::string data;     // a write's bytes
    bool folder = false;  // a sync of a folder
};

// Starts (or, with nullptr, ends) writing down the calls on paths under `folder` (its real
// path, as /proc/self/fd shows it).
void recordFileCalls(std::vector<FileCall>* into, const std::string& folder = {});

} // namespace varelto::testing_support
