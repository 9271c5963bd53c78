#pragma once
// The rollback journal of one case file: a header, then the bytes of the case file from an
// offset to its end as they were before a change. It lies beside the file, in the folder the
// store holds open, and every call on it is made relative to that folder: a folder renamed,
// replaced by a link or moved back meanwhile cannot send a journal, or its removal, elsewhere.
//
// A journal is created anew (never through a link, never over an existing file) and played
// back only when it is a plain file with one name, owned by the case file's owner (or by this
// process's user, when it may write the case file), writable by its owner alone, and made for
// this very file (device and inode in its header). Any other is left alone and the operation
// fails naming both files.

#include "cases/case_store.h"

#include <cstdint>
#include <string>

namespace varelto {

struct JournalPlace {
    int folder = -1;          // the case file's folder, held open
    std::string name;         // the journal's name in it
    std::string shownFile;    // the case file, as messages name it
    std::string shownJournal; // the journal, as messages name it
};

// Whether anything lies at the journal's name (a link included).
bool journalPresent(const JournalPlace& place);

// Saves bytes [from, size) of `file` in a new journal, synced to disk with its folder entry;
// returns it open (the caller closes it).
int writeJournal(const JournalPlace& place, int file, std::int64_t from, std::int64_t size);

// Under the exclusive lock, or the shared one when the file is open for reading only (which
// then only tells). A journal that is not complete was being written when its writer stopped,
// before the file was touched: it is dropped. A complete one is played back whole (again, if
// an earlier playback was interrupted) and then removed. A journal that cannot be trusted is
// left where it is and the file untouched.
//
// An orphaned journal, made for a case file that is no longer at its name (`fileIsNew`: the
// file there was created by this opening and is empty), is settled so that nothing is lost:
// one that saved no bytes is removed, any other is renamed to NAME-journal-orphaned beside it
// (refused when that name is taken). Returns what was done, in words, or "" when nothing was.
std::string rollBackJournal(const JournalPlace& place, int file, bool writable, bool fileIsNew);

// Removes the journal when its name in the folder still leads to `journal`, durably.
void removeJournal(const JournalPlace& place, int journal);

} // namespace varelto
