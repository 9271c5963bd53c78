#pragma once
// Faults on demand in the store's reads and writes. A test program linked with
// Varelto::test_io_faults has every pread and pwrite it makes pass through here (the linker's
// --wrap): while a fault is armed, the calls deliver `allowance` more bytes and then fail.
//
//   readFault().allowance = 1500 * kRecordSize + 37;   // EIO from there on, every read
//   writeFault() = {.allowance = 120, .error = ENOSPC, .passes = true, .path = file};

#include <cerrno>
#include <string>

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

} // namespace varelto::testing_support
