#pragma once
// Running a program as another user ("nobody"), for what root's permissions would hide. The
// program runs from a copy in a folder that user can reach: the build folder may lie where it
// cannot, such as a home folder of mode 0700.
//
//   if (auto why = otherUserUnavailable()) GTEST_SKIP() << *why;
//   const auto program = copyForOtherUser({VARELTO_CLI, plugin}, scratch.dir() / "bin");
//   commandOutput(std::string(kAsOtherUser) + " " + program.string());

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varelto::testing_support {

inline constexpr const char* kAsOtherUser = "setpriv --reuid=65534 --regid=65534 --clear-groups";

// Why this process cannot run a command as another user, or nothing when it can.
inline std::optional<std::string> otherUserUnavailable() {
    if (::geteuid() != 0) return "needs root to run a program as another user";
    if (std::system((std::string(kAsOtherUser) + " true 2>/dev/null").c_str()) != 0)
        return "setpriv cannot drop root here (missing or not permitted)";
    return std::nullopt;
}

// The start of a command line that runs a program whose access the permission bits decide: as
// "nobody" when this process is root (the bits never stop root), else as this user, whom bits
// that leave out the owner stop as well. Nothing when root cannot become another user here.
//
//   if (!as) GTEST_SKIP() << *otherUserUnavailable();   commandOutput(*as + program)
inline std::optional<std::string> asUserTheBitsStop() {
    if (::geteuid() != 0) return std::string();
    if (otherUserUnavailable()) return std::nullopt;
    return std::string(kAsOtherUser) + " ";
}

// Copies the files into `folder` (created), which everyone may search, and returns the copy of
// the first. The folder's parent must be searchable too (a TempFolder made so).
inline std::filesystem::path copyForOtherUser(const std::vector<std::filesystem::path>& files,
                                              const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0755));
    for (const fs::path& file : files) {
        const fs::path copy = folder / file.filename();
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        fs::permissions(copy, fs::perms(0755));
    }
    return folder / files.front().filename();
}

} // namespace varelto::testing_support
