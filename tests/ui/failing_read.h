#pragma once
// A read failure on demand: while armed, every pread of the case file at or past the given
// byte offset fails with EIO (any other descriptor reads as usual).

#include <sys/types.h>

namespace varelto::testing {

// Arms the failure for reads at `offset` and beyond; a negative offset disarms it.
void failReadsFrom(off_t offset);

} // namespace varelto::testing
