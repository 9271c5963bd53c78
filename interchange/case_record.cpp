/*
 * Packs a case into its fixed 100-byte record and unpacks it, and cuts the bytes of a whole file
 * into such records. Names pass through two conversions: UTF-8 text is cut and reduced to one byte
 * per character on the way in, and each byte is widened to a code point on the way out. Saving,
 * lookups and links share storedName, so they agree on the bytes of a name.
 */
#include "interchange/case_record.h"

#include "model/utf8.h"

#include <algorithm>
#include <cstddef>

namespace varelto {

namespace {

constexpr int kNameOffset = 1;
constexpr int kPositionsOffset = 32;

// Code points of the bytes 0x80..0x9F; the five bytes Windows-1252 leaves undefined stand for
// the C1 control of the same number so that every byte survives a round trip through UTF-8.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80..0x9F a byte and its code point are the same number.
constexpr char32_t codePointOf(std::uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char32_t{byte};
}

// The Windows-1252 byte for a code point, or '?' when the set has none.
char byteFor(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    // U+20AC is found at index 0 and gives 0x80. U+0080 is not in the table, because that byte is
    // taken by the euro sign, and gives '?'.
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == cp) return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

std::string CaseRecord::nameBytes() const {
    // The length byte comes from a file and may be up to 255; without the limit the name would run
    // on into the filler and the positions.
    const std::size_t length = std::min<std::size_t>(bytes[0], kMaxNameLength);
    return std::string(reinterpret_cast<const char*>(bytes.data()) + kNameOffset, length);
}

std::string CaseRecord::name() const {
    return cp1252ToUtf8(nameBytes());
}

BudgetInputs CaseRecord::inputs() const {
    BudgetInputs inputs;
    for (int i = 0; i < kInputCount; ++i) {
        const std::size_t at = kPositionsOffset + 4 * i;
        // Put together byte by byte, so the result does not depend on the machine's byte order: E0
        // 2E 00 00 is 0x2EE0, or 12000. Widening first keeps the shift by 24 out of the sign bit
        // of an int.
        const std::uint32_t value = std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
                                    std::uint32_t{bytes[at + 2]} << 16 |
                                    std::uint32_t{bytes[at + 3]} << 24;
        inputs.positions[i] = static_cast<std::int32_t>(value);
    }
    return inputs;
}

CaseRecord makeCaseRecord(std::string_view utf8Name, const BudgetInputs& inputs) {
    CaseRecord record;
    const std::string name = storedName(utf8Name);
    record.bytes[0] = static_cast<std::uint8_t>(name.size());
    // storedName gives at most 30 bytes, so the copy ends at offset 30 at the latest, before the
    // filler.
    std::copy(name.begin(), name.end(), record.bytes.begin() + kNameOffset);
    for (int i = 0; i < kInputCount; ++i) {
        const auto value = static_cast<std::uint32_t>(inputs.positions[i]);
        const std::size_t at = kPositionsOffset + 4 * i;
        for (int b = 0; b < 4; ++b) {
            record.bytes[at + b] = static_cast<std::uint8_t>(value >> (8 * b));
        }
    }
    return record;
}

std::string storedName(std::string_view utf8Name) {
    std::string name = utf8ToCp1252(utf8Name, kMaxNameLength);
    // The bytes that decode to control characters: C0, DEL, and the five undefined ones.
    for (char& c : name) {
        // The control test reads UTF-8, so each byte is decoded alone first: 0x81 becomes U+0081
        // and is replaced, 0x80 becomes the euro sign and stays. One byte replaces one, so the
        // length holds.
        if (utf8::isControlAt(cp1252ToUtf8(std::string_view(&c, 1)), 0)) c = '?';
    }
    return name;
}

std::string writtenName(std::string_view utf8Name) {
    return utf8ToCp1252(utf8Name, kMaxNameLength);
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes)
        utf8::appendUtf8(out, codePointOf(static_cast<std::uint8_t>(c)));
    return out;
}

std::string utf8ToCp1252(std::string_view utf8, std::size_t maxChars) {
    std::string out;
    std::size_t at = 0;
    // Each pass adds exactly one byte, so the size of the output counts characters, not UTF-8
    // bytes.
    while (at < utf8.size() && out.size() < maxChars) {
        const utf8::Decoded d = utf8::decodeUtf8(utf8, at);
        // A byte that does not decode becomes one '?' and is stepped over alone, so the loop moves
        // on and reading resumes at the next byte.
        if (d.length == 0) {
            out += '?';
            ++at;
        } else {
            out += byteFor(d.cp);
            at += d.length;
        }
    }
    return out;
}

std::string visibleName(std::string_view utf8) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        if (utf8::isControlAt(utf8, at)) {
            out += kReplacement;
            // A C1 control takes two bytes in UTF-8; the second is skipped here, or it would be
            // left behind as a stray byte.
            at += utf8::isC1At(utf8, at) ? 1 : 0;
        } else {
            out += utf8[at];
        }
    }
    return out;
}

bool isNoCaseRecord(const std::uint8_t* bytes) {
    return bytes[0] == 0;
}

FileCases casesOfFile(std::string_view bytes) {
    FileCases out;
    const std::size_t whole = bytes.size() / kRecordSize;
    out.trailingBytes = bytes.size() % kRecordSize;
    std::size_t cases = whole;
    const auto at = [&](std::size_t k) {
        return reinterpret_cast<const std::uint8_t*>(bytes.data()) + k * kRecordSize;
    };
    // Counts back from the end and stops at the first record with a name, so a nameless record
    // between two cases stays in the result and later records keep their places. With 450 bytes
    // whose third and fourth records are nameless, cases goes from 4 to 2, zeroRecords is 2 and
    // trailingBytes 50.
    while (cases > 0 && isNoCaseRecord(at(cases - 1)))
        --cases;
    out.zeroRecords = whole - cases;
    out.records.resize(cases);
    for (std::size_t k = 0; k < cases; ++k)
        std::copy(at(k), at(k) + kRecordSize, out.records[k].bytes.begin());
    return out;
}

} // namespace varelto
