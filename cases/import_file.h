#pragma once
// Reading a file the user chose to import: a regular file of bounded size, read whole, or an
// error saying why not. A pipe with no writer, a device such as /dev/zero or a folder is
// refused at once, before anything is read.

#include <cstdint>
#include <string>

namespace varelto {

// About 64 MiB: several hundred thousand exported rows.
constexpr std::uint64_t kImportFileLimit = std::uint64_t{64} << 20;

// The bytes of the file at `path`; IoError (its message the reason) for anything other
// than a regular file of at most `limit` bytes.
std::string readImportFile(const std::string& path, std::uint64_t limit = kImportFileLimit);

} // namespace varelto
