#pragma once
// A fresh, empty folder under the system's temporary folder for one test, removed with all it
// holds when the test ends (read-only files and folders included).
//
//   TempFolder folder("varelto-cases");   folder.path("varelto.dat") ->
//   "/tmp/varelto-cases-Ab12Cd/varelto.dat"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>
#include <string>
#include <system_error>

namespace varelto::testing_support {

class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix = "varelto") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        dir_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(dir_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
            if (it->is_directory(ignored))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

  private:
    std::filesystem::path dir_;
};

// A fixture whose every test gets its own TempFolder: path("varelto.dat").
class ScratchDir : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return folder_.path(name); }
    const std::filesystem::path& dir() const { return folder_.dir(); }

  private:
    TempFolder folder_{"varelto-test"};
};

} // namespace varelto::testing_support
