#include "cli/pdf_output.h"

#include "cases/path_walk.h"
#include "cli/pdf_plugin.h"

#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace varelto::cli {

namespace {

namespace fs = std::filesystem;

std::string systemError(const std::string& what, int code) {
    return what + ": " + std::strerror(code);
}

// The plugin beside the running binary (a build tree), then in the package's library folder.
std::vector<fs::path> pluginCandidates() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const fs::path dir = self.parent_path();
    return {dir / VARELTO_PDF_PLUGIN_FILE,
            (dir / VARELTO_PLUGIN_DIR_FROM_BIN / VARELTO_PDF_PLUGIN_FILE).lexically_normal()};
}

VareltoWriteReportPdf loadPlugin(std::string& error) {
    const std::vector<fs::path> candidates = pluginCandidates();
    for (const fs::path& candidate : candidates) {
        // A candidate that cannot be looked at (a folder this user may not search) counts as
        // absent, as a missing one does.
        std::error_code unreadable;
        if (!fs::exists(candidate, unreadable)) continue;
        // Loaded once per process and never unloaded: Qt does not survive dlclose.
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = dlerror();
            error = "PDF output is not available: cannot load " + candidate.string() + ": " +
                    (why != nullptr ? why : "unknown error");
            return nullptr;
        }
        if (void* entry = dlsym(handle, VARELTO_PDF_PLUGIN_ENTRY))
            return reinterpret_cast<VareltoWriteReportPdf>(entry);
        error = "PDF output is not available: " + candidate.string() + " is not a Varelto plugin";
        return nullptr;
    }
    error = "PDF output is not available: the plugin " VARELTO_PDF_PLUGIN_FILE " is not installed";
    if (!candidates.empty())
        error += " (looked in " + candidates[0].parent_path().string() + " and " +
                 candidates[1].parent_path().string() + ")";
    return nullptr;
}

bool drawPdf(VareltoWriteReportPdf draw, const std::string& path,
             const std::vector<std::string>& lines, std::string& error) {
    std::vector<const char*> pointers;
    pointers.reserve(lines.size());
    for (const std::string& line : lines)
        pointers.push_back(line.c_str());
    std::array<char, 512> message{};
    if (draw(path.c_str(), pointers.data(), pointers.size(), message.data(), message.size()) == 0)
        return true;
    error = message.data();
    return false;
}

std::optional<std::string> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in && !in.eof()) return std::nullopt;
    return std::move(bytes).str();
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file being drawn. Unnamed (O_TMPFILE) where the file system allows it, drawn into through
// its /proc name: nothing is left of it when the program is stopped, by SIGKILL too, before it
// is linked in at the end. Elsewhere a named one from a mkstemp template, removed on the way out.
class TempFile {
  public:
    TempFile(int fd, std::string path, bool named)
        : fd_(fd), path_(std::move(path)), named_(named) {}
    ~TempFile() {
        if (named_) ::unlink(path_.c_str());
        ::close(fd_);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    // Where the drawing goes.
    const std::string& path() const { return path_; }
    int fd() const { return fd_; }

    // Gives the finished file the name `name` in `folder`, replacing what was there (never
    // what a link there leads to) in one rename. An unnamed file gets a temporary name first,
    // SIGINT and SIGTERM held off until it is renamed.
    bool publish(int folder, const std::string& name, std::string& error) {
        if (named_) {
            if (::renameat(AT_FDCWD, path_.c_str(), folder, name.c_str()) != 0)
                return failed(error, errno);
            named_ = false;
            return true;
        }
        sigset_t stops, before;
        sigemptyset(&stops);
        sigaddset(&stops, SIGINT);
        sigaddset(&stops, SIGTERM);
        ::pthread_sigmask(SIG_BLOCK, &stops, &before);
        std::string temporary;
        int linked = -1;
        for (int n = 0; n < 100 && linked != 0; ++n) {
            temporary = templateFor(name);
            temporary.replace(temporary.size() - 6, 6,
                              std::to_string(::getpid()) + "-" + std::to_string(n));
            linked =
                ::linkat(AT_FDCWD, path_.c_str(), folder, temporary.c_str(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno != EEXIST) break;
        }
        const int linkError = errno;
        bool ok = linked == 0 && ::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0;
        const int renameError = errno;
        if (linked == 0 && !ok) ::unlinkat(folder, temporary.c_str(), 0);
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (!ok) return failed(error, linked == 0 ? renameError : linkError);
        return true;
    }

    // ".NAME.XXXXXX"
    static std::string templateFor(const std::string& name) {
        std::string temporary(1, '.'); // appended: "." + std::string trips GCC 12's -Wrestrict
        temporary += name;
        temporary += ".XXXXXX";
        return temporary;
    }

  private:
    static bool failed(std::string& error, int code) {
        error = systemError("cannot replace the file", code);
        return false;
    }

    int fd_;
    std::string path_;
    bool named_;
};

// A temporary file in the folder `dir` (open, or AT_FDCWD with `dirPath`); the named fallback
// is `name` in it with a mkstemp suffix, reached through /proc when the folder is held open.
std::unique_ptr<TempFile> makeTemp(int dir, const std::string& dirPath, const std::string& name,
                                   std::string& error) {
    const int fd = ::openat(dir, dir == AT_FDCWD ? dirPath.c_str() : ".",
                            O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return std::make_unique<TempFile>(fd, "/proc/self/fd/" + std::to_string(fd), false);
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        std::string pattern =
            (dir == AT_FDCWD ? dirPath : "/proc/self/fd/" + std::to_string(dir)) + "/" + name;
        if (const int named = ::mkostemp(pattern.data(), O_CLOEXEC); named >= 0)
            return std::make_unique<TempFile>(named, pattern, true);
    }
    error = systemError("cannot create a file in '" + shownPath(dirPath) + "'", errno);
    return nullptr;
}

// Draws into a temporary file and returns its bytes once they are a whole PDF.
std::optional<std::string> drawChecked(VareltoWriteReportPdf draw, const TempFile& temp,
                                       const std::vector<std::string>& lines, std::string& error) {
    if (!drawPdf(draw, temp.path(), lines, error)) return std::nullopt;
    std::optional<std::string> bytes = readAll(temp.path());
    if (!bytes || !pdfLooksComplete(*bytes)) {
        error = "the file was cut short (is the disk full?)";
        return std::nullopt;
    }
    return bytes;
}

mode_t newFileMode(int folder, const std::string& name, bool exists) {
    struct stat st {};
    if (exists && ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A regular file reached by its own name (or none yet): the finished file replaces it in one
// rename in its folder.
bool replaceRegular(VareltoWriteReportPdf draw, const PathWalk& target, bool exists,
                    const std::vector<std::string>& lines, std::string& error) {
    const std::unique_ptr<TempFile> temp = makeTemp(target.folder, folderPathOf(target.folder, "."),
                                                    TempFile::templateFor(target.name), error);
    if (!temp) return false;
    if (!drawChecked(draw, *temp, lines, error)) return false;
    const mode_t mode = newFileMode(target.folder, target.name, exists);
    if (::fchmod(temp->fd(), mode) != 0 || ::fsync(temp->fd()) != 0) {
        error = systemError("cannot write the file", errno);
        return false;
    }
    if (!temp->publish(target.folder, target.name, error)) return false;
    // The new name on disk too; a folder that cannot be synced loses nothing already written.
    ::fsync(target.folder);
    return true;
}

// A device, a pipe or a socket, or a file reached through a symbolic link: nothing is renamed
// over it, so the whole PDF is made first in the temporary folder and written into it in one
// go (a regular file cut to that length), the link and the file's owner, mode and other names
// kept.
bool copyInto(VareltoWriteReportPdf draw, const PathWalk& target, bool regular,
              const std::vector<std::string>& lines, std::string& error) {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string base = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    const std::unique_ptr<TempFile> temp = makeTemp(AT_FDCWD, base, "varelto-pdf.XXXXXX", error);
    if (!temp) return false;
    const std::optional<std::string> bytes = drawChecked(draw, *temp, lines, error);
    if (!bytes) return false;
    const int fd =
        ::openat(target.folder, target.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = systemError("cannot open the file", errno);
        return false;
    }
    struct stat st {};
    const bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) == regular;
    bool written = same && (!regular || ::ftruncate(fd, 0) == 0) && writeAll(fd, *bytes) &&
                   (!regular || ::fsync(fd) == 0);
    const int writeError = same ? errno : EAGAIN;
    if (::close(fd) != 0 || !written) {
        error = same ? systemError("cannot write the file", written ? errno : writeError)
                     : "the file was replaced while the page was drawn";
        return false;
    }
    return true;
}

} // namespace

bool pdfLooksComplete(const std::string& bytes) {
    // ...startxref\n<offset>\n%%EOF\n, and "xref" at that offset.
    const std::size_t mark = bytes.rfind("startxref");
    if (bytes.compare(0, 5, "%PDF-") != 0 || mark == std::string::npos) return false;
    std::size_t at = mark + 9;
    while (at < bytes.size() && (bytes[at] == '\n' || bytes[at] == '\r' || bytes[at] == ' '))
        ++at;
    std::size_t offset = 0;
    const auto [end, ec] = std::from_chars(bytes.data() + at, bytes.data() + bytes.size(), offset);
    if (ec != std::errc{} || offset >= mark) return false;
    const std::string_view tail(end, static_cast<std::size_t>(bytes.data() + bytes.size() - end));
    if (tail.find("%%EOF") == std::string_view::npos) return false;
    return bytes.compare(offset, 4, "xref") == 0;
}

bool writeReportPdfFile(const std::string& path, const std::vector<std::string>& lines,
                        std::string& error) {
    const VareltoWriteReportPdf draw = loadPlugin(error);
    if (draw == nullptr) return false;
    const std::string refused = "Cannot write '" + shownPath(path) + "': ";

    // Every link on the path judged where it lies, the last name's too; the file is then
    // reached only by its name in the folder held open.
    PathWalk target;
    LastName last;
    try {
        target = walkToLastName(path, "it");
        const struct FolderHeld {
            PathWalk& walk;
            ~FolderHeld() {
                if (walk.folder >= 0) ::close(walk.folder);
            }
        } held{target};
        last = followLastName(target, "it");
        const bool regular = !last.exists || S_ISREG(last.status.st_mode);
        // A file the user may not write stays as it is, though its folder would allow a rename.
        if (last.exists && regular &&
            ::faccessat(target.folder, target.name.c_str(), W_OK, 0) != 0) {
            error = refused + std::strerror(errno);
            return false;
        }
        // A link to no file yet leads to a new file where it points.
        const bool ok = !last.exists || (regular && !last.throughLink)
                            ? replaceRegular(draw, target, last.exists, lines, error)
                            : copyInto(draw, target, regular, lines, error);
        if (!ok) error = refused + error;
        return ok;
    } catch (const IoError& e) {
        error = refused + e.what();
        return false;
    }
}

} // namespace varelto::cli
