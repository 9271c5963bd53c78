/*
 * Checks the fixed-size record in which a case is stored: a length byte, up to 30 name bytes in
 * Windows-1252, zero filler up to byte 32, then 17 positions of four bytes each. The tests build
 * records with makeCaseRecord and look at both the raw bytes and what name, nameBytes and inputs
 * read back from them. Others cover the conversion between UTF-8 and Windows-1252 on which names
 * depend, and the form of a name that is fit to show. The last one runs casesOfFile over whole
 * files, where unnamed records and an incomplete end have to be told from cases.
 */
#include "interchange/case_record.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace varelto {
namespace {

// Values go in from the first input on, and positions not given keep their initial value.
// std::copy does not check the room, so the list may hold at most 17 values.
BudgetInputs positions(std::initializer_list<std::int32_t> values) {
    BudgetInputs inputs;
    std::copy(values.begin(), values.end(), inputs.positions.begin());
    return inputs;
}

// Repeats a whole piece of text, since std::string(n, c) can repeat only a single byte and "é"
// takes two in UTF-8.
std::string repeat(std::string_view piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

TEST(CaseRecord, DefaultScreenRecordByteForByte) {
    // 0x0E is the length of the 14-character name. The positions begin at byte 32: E0 2E 00 00 is
    // 0x2EE0, or 12000, and the third, BC 02 00 00, is 700. In all there are 32 + 17 * 4 = 100
    // bytes.
    const std::vector<std::uint8_t> expected = {
        0x0E, 0x44, 0x65, 0x66, 0x61, 0x75, 0x6C, 0x74, 0x20, 0x53, 0x63, 0x72, 0x65, 0x65, 0x6E,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0xE0, 0x2E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xBC, 0x02, 0x00, 0x00, 0x60,
        0x04, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x4C, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00,
        0x05, 0x00, 0x00, 0x00, 0x0D, 0x02, 0x00, 0x00, 0xB0, 0x04, 0x00, 0x00, 0x08, 0x20, 0x00,
        0x00, 0x4C, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF4, 0x01, 0x00, 0x00, 0xA3, 0x02,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC8, 0x00, 0x00, 0x00};
    const BudgetInputs inputs =
        positions({12000, 0, 700, 1120, 30, 76, 10, 5, 525, 1200, 8200, 7500, 0, 500, 675, 0, 200});

    const CaseRecord record = makeCaseRecord("Default Screen", inputs);

    EXPECT_EQ(std::vector<std::uint8_t>(record.bytes.begin(), record.bytes.end()), expected);
    EXPECT_EQ(record.name(), "Default Screen");
    EXPECT_EQ(record.inputs(), inputs);
}

// The record keeps any 32-bit value as it is. Whether a position lies in its input's range is not
// tested when a record is made.
TEST(CaseRecord, PositionsAreLittleEndianTwosComplementWithoutRangeTest) {
    BudgetInputs inputs;
    for (int i = 0; i < kInputCount; ++i)
        inputs.positions[i] = -1000003 * (i + 1);
    inputs.positions[0] = INT32_MIN;
    inputs.positions[1] = 0x01020304;
    inputs.positions[16] = INT32_MAX;

    const CaseRecord record = makeCaseRecord("x", inputs);

    EXPECT_EQ(record.inputs(), inputs);
    // Bytes 32 to 39 are the first two positions. 0x01020304 shows the byte order plainly, as 04
    // 03 02 01.
    const std::vector<std::uint8_t> first(record.bytes.begin() + 32, record.bytes.begin() + 40);
    EXPECT_EQ(first, (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x80, 0x04, 0x03, 0x02, 0x01}));
    // The last position begins at 32 + 16 * 4 = 96 and runs to the end of the record.
    const std::vector<std::uint8_t> last(record.bytes.begin() + 96, record.bytes.end());
    EXPECT_EQ(last, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x7F}));
}

struct NameRow {
    const char* label;
    std::string typed;  // UTF-8, possibly malformed
    std::string stored; // Windows-1252 bytes
};

TEST(CaseRecord, TypedNamesAreStoredOneWindows1252BytePerCharacter) {
    const std::string thirty = "123456789012345678901234567890";
    // In malformed UTF-8 each bad byte becomes its own '?', while a valid character outside the
    // set gives just one. The cut counts the characters stored: 29 digits and two bad bytes keep
    // only the first '?'. The literal before "B" is split because the escape \x80 would otherwise
    // take the B as another hex digit.
    const std::vector<NameRow> rows = {
        {"kept as typed, blanks and case", " Steers  a ", " Steers  a "},
        {"Latin-1 letters", "Café Ñ", "Caf\xE9 \xD1"},
        {"Windows-1252 specials", "€ Š ™ Ÿ ‚", "\x80 \x8A \x99 \x9F \x82"},
        {"the five undefined bytes, control characters", "\u0081\u008D\u008F\u0090\u009D", "?????"},
        {"C0 controls and DEL", "tab\there\n\x7F", "tab?here??"},
        {"C1 control with no byte", "\u0080", "?"},
        {"outside the set", "日本 ✓", "?? ?"},
        {"four-byte character", "A😀B", "A?B"},
        {"invalid bytes count one each",
         "A\xFF\xC0\x80"
         "B",
         "A???B"},
        {"truncated sequence", "A\xE2\x82", "A??"},
        {"encoded surrogate", "\xED\xA0\x80", "???"},
        {"overlong slash", "\xE0\x80\xAF", "???"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"31 characters cut to 30", thirty + "X", thirty},
        {"multi-byte characters count as one", repeat("é", 31), std::string(30, '\xE9')},
        {"invalid bytes at the cut", thirty.substr(1) + "\xFF\xFF", thirty.substr(1) + "?"},
    };
    for (const NameRow& row : rows) {
        SCOPED_TRACE(row.label);
        const CaseRecord record = makeCaseRecord(row.typed, BudgetInputs{});
        EXPECT_EQ(record.nameBytes(), row.stored);
        // The length byte counts the bytes stored after replacement and cut, not those typed.
        EXPECT_EQ(record.bytes[0], row.stored.size());
        // The bytes after the name are zero up to the first position, so equal cases give equal
        // records.
        for (std::size_t i = 1 + row.stored.size(); i < 32; ++i)
            EXPECT_EQ(record.bytes[i], 0);
    }
}

// Without a second argument the conversion cuts after 30 characters. npos lifts that limit, so a
// longer text to look up is not shortened into a match.
TEST(CaseRecord, LookupTextsAreEncodedWithoutACut) {
    const std::string longName(45, 'n');
    EXPECT_EQ(utf8ToCp1252(longName, std::string::npos), longName);
    EXPECT_EQ(utf8ToCp1252(longName), std::string(30, 'n'));
}

// Unlike a name put into a record, a text converted directly keeps control characters and the five
// undefined bytes. 0x81, for example, decodes to U+0081 and comes back as 0x81.
TEST(CaseRecord, EveryByteSurvivesDecodingAndEncoding) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = cp1252ToUtf8(byte);
        EXPECT_EQ(utf8ToCp1252(utf8, std::string::npos), byte) << "byte " << b;
    }
    EXPECT_EQ(cp1252ToUtf8("\x80\xE9\x81\x9F"), "€é\u0081Ÿ");
}

TEST(CaseRecord, NameReadsOnlyTheSignificantBytes) {
    CaseRecord record;
    // Fills all the name bytes and the filler with letters, 'B' at byte 1 and 'F' at byte 31, so a
    // read that goes too far shows in the result.
    for (std::size_t i = 1; i < 32; ++i)
        record.bytes[i] = static_cast<std::uint8_t>('A' + i % 26);

    record.bytes[0] = 0;
    EXPECT_EQ(record.nameBytes(), "");
    record.bytes[0] = 3;
    EXPECT_EQ(record.name(), "BCD");
    record.bytes[0] = 255; // never written by us; must not reach the filler or the positions
    // Bytes 1 to 30: B to Z are 25 letters and A to E five more. The 'F' of byte 31 does not
    // appear.
    EXPECT_EQ(record.nameBytes(), "BCDEFGHIJKLMNOPQRSTUVWXYZABCDE");
}

TEST(CaseRecord, VisibleNameShowsEveryControlCharacterAsAStandIn) {
    // U+FFFD, the replacement character, in UTF-8.
    const std::string fffd = "\xEF\xBF\xBD";
    struct Row {
        const char* what;
        std::string stored; // Windows-1252 bytes as a record holds them
        std::string shown;
    };
    const Row rows[] = {
        {"plain", "Steers 2024", "Steers 2024"},
        {"line feed", "a\nb", "a" + fffd + "b"},
        {"escape sequence", "\x1b[2J", fffd + "[2J"},
        {"delete", std::string("x\x7F"), "x" + fffd},
        {"undefined high byte", std::string("\x81\x8D"), fffd + fffd},
        {"accented and euro kept", std::string("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(visibleName(cp1252ToUtf8(row.stored)), row.shown) << row.what;
}

} // namespace

// Which records of a file are cases: records without a name (all-zero ones among them) count
// only between cases, not at the end (a power loss leaves them there); bytes after the last
// whole record are no case.
TEST(CaseRecord, CasesOfAFileLeaveOutZeroRecordsAtTheEndAndATornTail) {
    // The size is passed because the record contains zero bytes, at which a string built from the
    // pointer alone would end. The string copies the bytes while the temporary record still
    // exists.
    const std::string a(
        reinterpret_cast<const char*>(makeCaseRecord("A", defaultCase().inputs).bytes.data()),
        kRecordSize);
    const std::string zero(kRecordSize, '\0');
    // zeros counts the nameless records left out at the end, and trailing the bytes after the last
    // whole record.
    struct Row {
        const char* name;
        std::string bytes;
        std::vector<std::string> names;
        std::size_t zeros, trailing;
    };
    // A nameless record with a case after it stays in the list with an empty name, so the later
    // case keeps its place. In the torn tail, 40 bytes are less than a record and count as
    // trailing, and the zero record before them still counts as standing at the end. In the last
    // row only the length byte is zero, which shows that a record counts as nameless by its
    // length, even with other bytes set.
    const Row rows[] = {
        {"empty", "", {}, 0, 0},
        {"one case", a, {"A"}, 0, 0},
        {"zeros at the end", a + zero + zero, {"A"}, 2, 0},
        {"a zero record between cases", a + zero + a, {"A", "", "A"}, 0, 0},
        {"only zeros", zero + zero, {}, 2, 0},
        {"a torn tail after zeros", a + zero + a.substr(0, 40), {"A"}, 1, 40},
        {"a record not yet given its name's length",
         a + std::string(1, '\0') + a.substr(1),
         {"A"},
         1,
         0},
    };
    for (const Row& row : rows) {
        const FileCases cases = casesOfFile(row.bytes);
        std::vector<std::string> names;
        for (const CaseRecord& record : cases.records)
            names.push_back(record.name());
        EXPECT_EQ(names, row.names) << row.name;
        EXPECT_EQ(cases.zeroRecords, row.zeros) << row.name;
        EXPECT_EQ(cases.trailingBytes, row.trailing) << row.name;
    }
}

} // namespace varelto
