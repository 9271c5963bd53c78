#pragma once
// A path followed one name at a time, so that every symbolic link on it, a folder's as much as
// the last name's, is judged where it lies, by the rule the kernel's protected_symlinks applies:
// a link in a folder others may write (sticky and world-writable) or one another user owns is
// not followed unless it belongs to this process's user or to the folder's owner. The rule is
// the program's own, so it holds where the kernel's is switched off and for root.
//   PathWalk walk = walkToLastName("shared/cases/varelto.dat", "The case file shared/...");
//   openat(walk.folder, walk.name.c_str(), O_RDWR | O_NOFOLLOW ...);  ::close(walk.folder);
// Writers then reach the last name only through the folder held open.

#include "cases/case_store.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

namespace varelto {

inline constexpr int kLinkRefused = 153;

// Whether the rule above forbids following the link whose status is `link` in the folder whose
// status is `folder`.
bool linkRefused(const struct stat& folder, const struct stat& link);

// The refusal of the link `shownLink` (as messages show it) met on the way to `subject` ("The
// case file 'a/b'"), which names every file involved.
IoError linkRefusal(const std::string& subject, const std::string& shownLink, bool lastName);

struct PathWalk {
    int folder = -1;     // the last folder, open for reading (or, when it may only be searched,
                         // as O_PATH); the caller closes it
    std::string name;    // the last name in it, not looked at
    bool linked = false; // a link was followed on the way
};

// Walks the folders of `path` (relative to `from`, unless absolute), following the links the
// rule allows and refusing the others with linkRefusal(subject, ...). The folder's errors are
// thrown as ioErrorFromErrno. At most 40 links are followed.
PathWalk walkToLastName(const std::string& path, const std::string& subject, int from = AT_FDCWD);

// What the last name of `walk` holds after its allowed links are followed (each judged, at most
// 40): `walk` then names the end of the chain (which may not exist), `throughLink` says whether
// a link was followed, and `status` holds what lies there (`exists` false when nothing does).
struct LastName {
    bool exists = false;
    bool throughLink = false;
    struct stat status {};
};
LastName followLastName(PathWalk& walk, const std::string& subject);

// The real path of an open folder, for messages; `fallback` when the system cannot tell.
std::string folderPathOf(int folder, const std::string& fallback);

} // namespace varelto
