#pragma once
// One saved case as the case file holds it: 100 bytes, no header around it.
//
//   offset 0      name length (0..30)
//   offset 1..30  name, one Windows-1252 byte per character
//   offset 31     filler
//   offset 32..99 seventeen little-endian int32 positions, in input order

#include "model/inputs.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varelto {

inline constexpr int kRecordSize = 100;
inline constexpr int kMaxNameLength = 30;

struct CaseRecord {
    std::array<std::uint8_t, kRecordSize> bytes{};

    // The significant name bytes (a length byte above 30 reads as 30).
    std::string nameBytes() const;
    // The name decoded from Windows-1252 to UTF-8.
    std::string name() const;
    BudgetInputs inputs() const;
};

// A new record: zero bytes in every insignificant place; the name is the first 30
// characters of the UTF-8 text, each stored as one Windows-1252 byte ("?" when it has none,
// and for a control character, so that no name breaks a line of an export or a list).
CaseRecord makeCaseRecord(std::string_view utf8Name, const BudgetInputs& inputs);

// The name bytes a record made from this text stores: its first 30 characters in Windows-1252
// ("?" for characters outside it and for control characters). Lookups compare these, so that
// what was saved is found.
std::string storedName(std::string_view utf8Name);
// The same with control characters kept, as older files may hold them: a lookup accepts these
// too, so that a name read from such a file finds its record.
std::string writtenName(std::string_view utf8Name);

// Which records a typed name finds, as opening and deleting a case look them up: its stored
// name, or its name as older files may hold it (control characters kept).
//   CaseNameLookup("a\tb").matches(record) for a record named "a?b", or "a\tb" in an older file
class CaseNameLookup {
  public:
    explicit CaseNameLookup(std::string_view utf8Name)
        : stored_(storedName(utf8Name)), written_(writtenName(utf8Name)) {}
    bool matches(const CaseRecord& record) const {
        const std::string name = record.nameBytes();
        return name == stored_ || name == written_;
    }

  private:
    std::string stored_;
    std::string written_;
};

// Whether a record at the end of a file holds no case: a name length of 0, which no save
// writes (a case has a name). A save writes its record with that byte 0 and sets it last, so a
// record cut short by a power loss, or one whose length reached the disk without its data (all
// zeros), is none.
bool isNoCaseRecord(const std::uint8_t* bytes);

// The cases of a whole case file as bytes: its whole records less the records without a name
// at the end, the count of those, and the bytes after the last whole record (no case either).
//
//   casesOfFile(250 bytes: a case, 100 zero bytes, 50 bytes) -> 1 record, 1 zero, 50 trailing
struct FileCases {
    std::vector<CaseRecord> records;
    std::size_t zeroRecords = 0; // records without a name at the end
    std::size_t trailingBytes = 0;
};
FileCases casesOfFile(std::string_view bytes);

// Windows-1252 <-> UTF-8. Decoding then encoding gives back every byte (the five bytes that
// Windows-1252 leaves undefined map to the control characters of the same number).
std::string cp1252ToUtf8(std::string_view bytes);
// At most maxChars characters; characters outside Windows-1252 become '?'.
std::string utf8ToCp1252(std::string_view utf8, std::size_t maxChars = kMaxNameLength);

// A UTF-8 name as people see it: every control character (C0, DEL, C1) becomes U+FFFD, so a
// name cannot break a line or send terminal sequences ("a\nb" -> "a\uFFFDb"). The stored
// bytes never change; this is for lists, labels, printed and plain-text output only.
std::string visibleName(std::string_view utf8);

} // namespace varelto
