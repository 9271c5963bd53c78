/*
 * Saves the tail of a case file before a change and puts it back when the change was cut short.
 * writeJournal copies the bytes into a new file beside the case file and returns only once they
 * are synced; the case file may be changed after that, and removeJournal then ends the change. A
 * journal still present later means the change may be half done, so rollBackJournal checks it,
 * restores the bytes and the old length, and removes it. Journal and case file are tied together
 * by device and inode, not by name.
 */
#include "cases/journal.h"

#include "cases/file_calls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace varelto {

using namespace file_calls;

namespace {

constexpr int kForeignJournal = 150;

//   0  magic "VARELTO-JOURNAL2"    16  file length before    24  offset    32  byte count
//   40 device and 48 inode of the case file
//   56 checksum of bytes 0..55 and of the saved bytes        64  the saved bytes
// Complete only when its length and checksum agree.
constexpr char kJournalMagic[16] = {'V', 'A', 'R', 'E', 'L', 'T', 'O', '-',
                                    'J', 'O', 'U', 'R', 'N', 'A', 'L', '2'};
constexpr std::size_t kJournalHeader = 64;
constexpr std::size_t kChecksumAt = 56;

// Lowest byte first on any machine: 0x0102 is stored as 02 01 and six zero bytes. getInt64 reads
// from the top byte down to undo this.
void putInt64(std::uint8_t* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint64_t getInt64(const std::uint8_t* at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

// A 64-bit checksum fed in pieces of any size; it only has to tell a torn journal from a
// whole one.
class Checksum {
  public:
    void add(const std::uint8_t* bytes, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            // count_ & 7 picks the byte's slot in the word: the first shifts by 0, the eighth by
            // 56 and completes it. A part-filled word carries over to the next call, so the block
            // sizes do not affect the result.
            word_ |= std::uint64_t{bytes[i]} << (8 * (count_++ & 7));
            if ((count_ & 7) == 0) mix();
        }
    }
    // Mixes in the unfinished word, then the length, so that extra zero bytes at the end still
    // change the result. This alters the state: call it once, after the last add.
    std::uint64_t value() {
        mix();
        return hash_ ^ count_;
    }

  private:
    void mix() {
        hash_ = (hash_ ^ word_) * 0x100000001B3ull;
        // Multiplying carries differences only upward; this folds the high half back into the low
        // one.
        hash_ ^= hash_ >> 32;
        word_ = 0;
    }

    std::uint64_t hash_ = 0xCBF29CE484222325ull;
    std::uint64_t word_ = 0;
    std::uint64_t count_ = 0;
};

// The empty place counts as set, so placeIfUnset leaves it alone: the message already names both
// files.
IoError foreignJournal(const JournalPlace& place, const std::string& why) {
    return IoError(kForeignJournal,
                   "The case file " + place.shownFile + " was not changed: " + place.shownJournal +
                       " beside it " + why + ", so it is not played back",
                   std::string());
}

// A complete journal whose case file is gone (a power loss kept the journal's name and lost the
// file's, or the file was removed by hand): the file just created in its place is no file it
// can be played into.
std::string settleOrphan(const JournalPlace& place, int journal, std::uint64_t saved) {
    const std::string what = place.shownJournal +
                             " was left by a change to a case file that "
                             "is no longer there (" +
                             place.shownFile + " was created anew)";
    // Nothing saved means the change began at the file's old end and only added bytes, so no case
    // data is lost with the journal.
    if (saved == 0) {
        removeJournal(place, journal);
        return what + "; it held no bytes of a case and was removed";
    }
    const std::string aside = place.name + "-orphaned";
    const std::string shownAside = place.shownJournal + "-orphaned";
    // Fails when an orphan kept earlier still has that name, so its bytes are not overwritten.
    if (::renameat2(place.folder, place.name.c_str(), place.folder, aside.c_str(),
                    RENAME_NOREPLACE) != 0) {
        // Kept at once, since building the message may change errno.
        const int error = errno;
        throw foreignJournal(place, "was made for a case file that is no longer there, and it "
                                    "cannot be kept aside as " +
                                        shownAside + " (" + ioErrorFromErrno(error).what() +
                                        "); move one of them away");
    }
    syncFolder(place.folder);
    return what + "; its " + std::to_string(saved) + " bytes are kept as " + shownAside;
}

} // namespace

bool journalPresent(const JournalPlace& place) {
    struct stat st {};
    // Looks at the name itself, so even a dangling link counts as present; rollBackJournal then
    // refuses it.
    return ::fstatat(place.folder, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// `from` to `size` is the range the change may overwrite or cut off. With size 1000 and from 300,
// 700 bytes are saved and the journal is 764 bytes long. The returned descriptor stays open and is
// the caller's to close; removeJournal needs it to recognise the journal.
int writeJournal(const JournalPlace& place, int file, std::int64_t from, std::int64_t size) {
    const struct stat st = statOf(file);
    // Made anew, never through a link: whatever lies at the name is not ours.
    const int journal = openAtRetrying(place.folder, place.name.c_str(),
                                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (journal < 0) {
        if (errno == EEXIST) throw foreignJournal(place, "appeared from elsewhere");
        throw ioErrorFromErrno(errno);
    }
    try {
        // The case file's owner and mode (no writing for group and others), so that its owner
        // can play it back; a user other than the owner cannot give it away and keeps it.
        if (::fchown(journal, st.st_uid, st.st_gid) != 0) {
        }
        // Mode 0664 becomes 0644: rollBackJournal refuses a journal that group or others may
        // write.
        if (::fchmod(journal, st.st_mode & 0644) != 0) throw ioErrorFromErrno(errno);
        std::uint8_t header[kJournalHeader] = {};
        std::memcpy(header, kJournalMagic, sizeof kJournalMagic);
        putInt64(header + 16, static_cast<std::uint64_t>(size));
        putInt64(header + 24, static_cast<std::uint64_t>(from));
        putInt64(header + 32, static_cast<std::uint64_t>(size - from));
        putInt64(header + 40, static_cast<std::uint64_t>(st.st_dev));
        putInt64(header + 48, static_cast<std::uint64_t>(st.st_ino));
        Checksum sum;
        sum.add(header, kChecksumAt);
        std::vector<std::uint8_t> block(kCopyBlock);
        for (std::int64_t at = from; at < size;) {
            const auto chunk = static_cast<std::size_t>(
                std::min<std::int64_t>(size - at, static_cast<std::int64_t>(kCopyBlock)));
            readExactly(file, block.data(), chunk, static_cast<off_t>(at));
            sum.add(block.data(), chunk);
            writeExactly(journal, block.data(), chunk,
                         static_cast<off_t>(kJournalHeader + static_cast<std::size_t>(at - from)));
            at += static_cast<std::int64_t>(chunk);
        }
        putInt64(header + kChecksumAt, sum.value());
        // The header goes in last, so a process killed during the copy leaves a journal without
        // its magic, which counts as incomplete. After a power loss, when blocks may have reached
        // the disk in another order, the checksum decides.
        writeExactly(journal, header, kJournalHeader, 0);
        // Both the contents and the name must be on disk before the caller touches the case file,
        // or a power loss could leave a changed file with no journal.
        syncFd(journal, false);
        syncFolder(place.folder);
    } catch (...) {
        // The file was not touched yet: the journal is moot.
        try {
            // A failure to remove it is swallowed, so that the first error is the one the caller
            // sees.
            removeJournal(place, journal);
        } catch (const IoError&) {
        }
        ::close(journal);
        throw;
    }
    return journal;
}

// Returns text only when an orphaned journal was settled, and an empty string when there was none
// or it was dealt with. The checks on the journal come before any write to the case file, so a
// refusal leaves that file as it was.
std::string rollBackJournal(const JournalPlace& place, int file, bool writable, bool fileIsNew) {
    // O_NONBLOCK keeps a pipe lying at this name from blocking the open, and O_NOFOLLOW turns a
    // link into ELOOP.
    const int opened = openAtRetrying(place.folder, place.name.c_str(),
                                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) {
        const int error = errno;
        if (error == ENOENT) return {};
        if (error == ELOOP) throw foreignJournal(place, "is a symbolic link");
        if (error == ENXIO) throw foreignJournal(place, "is not a plain file");
        throw foreignJournal(place, std::string("cannot be read (") +
                                        ioErrorFromErrno(error).what() + ")");
    }
    const Descriptor journal(opened);
    const struct stat st = statOf(opened);
    const struct stat owner = statOf(file);
    if (!S_ISREG(st.st_mode)) throw foreignJournal(place, "is not a plain file");
    if (st.st_nlink != 1) throw foreignJournal(place, "has more than one name (hard links)");
    // The journal of a user who could not give it away in writeJournal still carries that user's
    // id, so the same user, with write access, may play it back.
    if (st.st_uid != owner.st_uid && !(writable && st.st_uid == ::geteuid()))
        throw foreignJournal(place, "belongs to another user");
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        throw foreignJournal(place, "may be written by other users");
    const auto journalSize = static_cast<std::uint64_t>(st.st_size);
    std::uint8_t header[kJournalHeader] = {};
    bool complete = journalSize >= kJournalHeader;
    // The lengths must agree with each other and with the real size: for a 764-byte journal, 700
    // saved bytes, and offset 300 + 700 = old length 1000. A mismatch is no error, it only marks
    // the journal incomplete.
    if (complete) {
        readExactly(opened, header, kJournalHeader, 0);
        complete = std::memcmp(header, kJournalMagic, sizeof kJournalMagic) == 0 &&
                   getInt64(header + 32) == journalSize - kJournalHeader &&
                   getInt64(header + 24) + getInt64(header + 32) == getInt64(header + 16);
    }
    std::vector<std::uint8_t> block(kCopyBlock);
    // Passes the chunk's offset within the saved bytes; the bytes themselves are in `block` until
    // the next read.
    auto eachBlock = [&](const auto& handle) {
        for (std::uint64_t at = kJournalHeader; at < journalSize;) {
            const auto chunk =
                static_cast<std::size_t>(std::min<std::uint64_t>(journalSize - at, kCopyBlock));
            readExactly(opened, block.data(), chunk, static_cast<off_t>(at));
            handle(at - kJournalHeader, chunk);
            at += chunk;
        }
    };
    // The saved bytes are read through once for the checksum before the second pass below writes
    // any of them.
    if (complete) {
        Checksum sum;
        sum.add(header, kChecksumAt);
        eachBlock([&](std::uint64_t, std::size_t chunk) { sum.add(block.data(), chunk); });
        complete = sum.value() == getInt64(header + kChecksumAt);
    }
    // Means something only with `complete`: a torn header may hold zeros or stray bytes here.
    const bool madeForThis = getInt64(header + 40) == static_cast<std::uint64_t>(owner.st_dev) &&
                             getInt64(header + 48) == static_cast<std::uint64_t>(owner.st_ino);
    if (complete && !madeForThis && !(fileIsNew && writable))
        throw foreignJournal(place, "was made for another file");
    if (complete && !madeForThis) return settleOrphan(place, opened, getInt64(header + 32));
    // An incomplete journal stops a read-only opening too, since it would have to be removed.
    if (!writable)
        throw IoError(kForeignJournal,
                      "The case file " + place.shownFile + " has an unfinished change in " +
                          place.shownJournal +
                          ", which only a user who may write both can put back",
                      std::string());
    // An incomplete journal was never synced whole, so its change had not begun and the case file
    // needs nothing put back.
    if (complete) {
        const auto from = static_cast<off_t>(getInt64(header + 24));
        eachBlock([&](std::uint64_t at, std::size_t chunk) {
            writeExactly(file, block.data(), chunk, from + static_cast<off_t>(at));
        });
        // Cuts off what an append added, or restores the length after a deletion. The journal goes
        // only after the sync below; if this is interrupted, the next call repeats the same writes
        // with the same result.
        truncateTo(file, static_cast<off_t>(getInt64(header + 16)));
        syncFd(file, true);
    }
    removeJournal(place, opened);
    return {};
}

void removeJournal(const JournalPlace& place, int journal) {
    struct stat atName {};
    if (::fstatat(place.folder, place.name.c_str(), &atName, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return;
        throw ioErrorFromErrno(errno);
    }
    // Another file may have taken the name since; it is left alone.
    if (!sameFile(atName, statOf(journal))) return;
    if (::unlinkat(place.folder, place.name.c_str(), 0) != 0 && errno != ENOENT)
        throw ioErrorFromErrno(errno);
    // Without this a power loss could bring the name back, and the old bytes would be played over
    // later changes.
    syncFolder(place.folder);
}

} // namespace varelto
