/*
 * Opens a path's folders one after another, each relative to the descriptor of the one before, so
 * that no link on it is followed unjudged. walkToLastName splits off the last name, walks the rest
 * and returns the open folder with that name unexamined; followLastName then inspects the name
 * and, while it is a link, starts a new walk from the folder holding it. Both put a link to
 * linkRefused before reading its target. Failures are thrown.
 */
#include "cases/path_walk.h"

#include "cases/file_calls.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

#include <deque>
#include <string_view>

namespace varelto {

using namespace file_calls;

namespace {

constexpr int kMaxLinks = 40;

// The names of `path` in order, "" and "." left out.
std::deque<std::string> namesOf(std::string_view path) {
    // ".." stays in the list and is opened like any name, as the parent of the folder really
    // reached. "a//./b/" gives a and b.
    std::deque<std::string> names;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (!name.empty() && name != ".") names.emplace_back(name);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return names;
}

std::string readLink(int folder, const std::string& name) {
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(folder, name.c_str(), target, sizeof target);
    if (length < 0) throw ioErrorFromErrno(errno);
    // readlinkat cuts a long target without an error, so a completely filled buffer counts as cut
    // off.
    if (length >= static_cast<ssize_t>(sizeof target)) throw ioErrorFromErrno(ENAMETOOLONG);
    return std::string(target, static_cast<std::size_t>(length));
}

int openRoot() {
    const int root = openAtRetrying(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) throw ioErrorFromErrno(errno);
    return root;
}

} // namespace

bool linkRefused(const struct stat& folder, const struct stat& link) {
    const uid_t me = ::geteuid();
    // For user 1000, a link of user 1001 in a sticky, world-writable folder of user 0 is refused:
    // 1001 is neither 1000 nor 0. In a folder of user 1000 with mode 0755, shared is false and the
    // link is followed.
    const bool shared =
        ((folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0) || folder.st_uid != me;
    return shared && link.st_uid != me && link.st_uid != folder.st_uid;
}

IoError linkRefusal(const std::string& subject, const std::string& shownLink, bool lastName) {
    return IoError(kLinkRefused,
                   subject + (lastName ? " leads to " : " goes through the folder ") + shownLink +
                       ", which is a symbolic link of another user in a folder others may write "
                       "or another user owns, so it is not followed",
                   std::string());
}

std::string folderPathOf(int folder, const std::string& fallback) {
    char real[PATH_MAX];
    const std::string proc = "/proc/self/fd/" + std::to_string(folder);
    const ssize_t length = ::readlink(proc.c_str(), real, sizeof real);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof real) || real[0] != '/')
        return fallback;
    return std::string(real, static_cast<std::size_t>(length));
}

PathWalk walkToLastName(const std::string& path, const std::string& subject, int from) {
    const std::size_t slash = path.rfind('/');
    PathWalk walk;
    walk.name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::deque<std::string> todo = namesOf(
        slash == std::string::npos ? std::string_view() : std::string_view(path).substr(0, slash));
    // Opening "." gives the walk a descriptor of its own, so `from` stays open for the caller.
    Descriptor folder(path.starts_with('/')
                          ? openRoot()
                          : openAtRetrying(from, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0) throw ioErrorFromErrno(errno);
    std::string reached = path.starts_with('/') ? "" : ".";
    int links = 0;
    while (!todo.empty()) {
        const std::string name = std::move(todo.front());
        todo.pop_front();
        // With O_NOFOLLOW and O_DIRECTORY a link fails to open, with ENOTDIR or ELOOP, instead of
        // being followed; fstatat below then tells it from a plain file.
        const int next =
            openAtRetrying(folder.fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next >= 0) {
            folder.reset(next);
            reached += "/" + name;
            continue;
        }
        const int error = errno;
        struct stat there {};
        if ((error != ENOTDIR && error != ELOOP) ||
            ::fstatat(folder.fd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(there.st_mode))
            throw ioErrorFromErrno(error);
        if (++links > kMaxLinks) throw ioErrorFromErrno(ELOOP);
        if (linkRefused(statOf(folder.fd), there))
            throw linkRefusal(subject, shownPath(folderPathOf(folder.fd, reached) + "/" + name),
                              false);
        const std::string target = readLink(folder.fd, name);
        walk.linked = true;
        std::deque<std::string> more = namesOf(target);
        // The target's names go before those still to walk: in "a/l/c/f" with l leading to "x/y",
        // [c] becomes [x, y, c]. The folder is still the one holding l, which is where a relative
        // target starts.
        todo.insert(todo.begin(), more.begin(), more.end());
        if (target.starts_with('/')) {
            folder.reset(openRoot());
            reached.clear();
        }
    }
    // Read access where there is some, so that the folder can be synced.
    const int readable = openAtRetrying(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // An O_PATH descriptor cannot be synced, but it is kept when the folder may only be searched.
    if (readable >= 0) folder.reset(readable);
    walk.folder = folder.release();
    return walk;
}

LastName followLastName(PathWalk& walk, const std::string& subject) {
    LastName last;
    for (int links = 0;; ++links) {
        if (walk.name.empty() || walk.name == "." || walk.name == "..") {
            last.exists = true;
            last.status = {};
            last.status.st_mode = S_IFDIR;
            return last;
        }
        last.exists =
            ::fstatat(walk.folder, walk.name.c_str(), &last.status, AT_SYMLINK_NOFOLLOW) == 0;
        // A link leading nowhere is no error: exists is false and walk names the absent target.
        // Read status only when exists is true.
        if (!last.exists && errno != ENOENT) throw ioErrorFromErrno(errno);
        if (!last.exists || !S_ISLNK(last.status.st_mode)) return last;
        if (links >= kMaxLinks) throw ioErrorFromErrno(ELOOP);
        if (linkRefused(statOf(walk.folder), last.status))
            throw linkRefusal(subject, shownPath(folderPathOf(walk.folder, ".") + "/" + walk.name),
                              true);
        const std::string target = readLink(walk.folder, walk.name);
        // The old folder is closed only after this walk, since a relative target starts in it; if
        // the walk throws, the caller's walk is unchanged.
        PathWalk next = walkToLastName(target, subject, walk.folder);
        ::close(walk.folder);
        walk = std::move(next);
        walk.linked = true;
        last.throughLink = true;
    }
}

} // namespace varelto
