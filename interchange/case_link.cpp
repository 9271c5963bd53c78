/*
 * Turns a case into a dotted text for a link and back, and on reading refuses what the writing
 * side would not produce. Writing reduces the name through storedName, joins the fields with dots
 * and appends the check last, since it covers everything before it. Reading goes the other way:
 * split at the dots, settle the version, compare the check and drop it, then decode the name and
 * the positions, so both versions share one path from there. The first problem found ends the
 * reading, and no partly read case is returned.
 */
#include "interchange/case_link.h"

#include "interchange/case_record.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

namespace varelto {

namespace {

// A character's index is its 6-bit value, so the order is part of the link format. Neither '.' nor
// '#' occurs here, which keeps an encoded name from being split as two fields.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr char kSeparator = '.';

std::string base64url(std::string_view bytes) {
    std::string out;
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : bytes) {
        bits = (bits << 8) | static_cast<std::uint8_t>(c);
        held += 8;
        // Bits already written stay above the held ones; the mask hides them and later shifts push
        // them out of the unsigned 32 bits.
        while (held >= 6) {
            held -= 6;
            out += kAlphabet[(bits >> held) & 0x3F];
        }
    }
    // One or two bytes left over are filled with zero bits on the right: "Hi" gives 18, 6 and 1001
    // filled to 36, so "SGk".
    if (held > 0) out += kAlphabet[(bits << (6 - held)) & 0x3F];
    return out;
}

// The bytes of unpadded base64url, or nothing for a text the writer would not write (a foreign
// character, a length that leaves 6 bits over, or bits set beyond the last byte).
std::optional<std::string> fromBase64url(std::string_view text) {
    // Four characters carry three bytes, so a single one left over holds 6 bits, too few for a
    // byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        const std::size_t value = kAlphabet.find(c);
        if (value == std::string_view::npos) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    // Here held is 0, 2 or 4, and the writer leaves those bits zero. "QQ" is "A"; "QR" would give
    // the same byte with a bit set in the rest, so it is refused to keep one spelling per name.
    if ((bits & ((1u << held) - 1)) != 0) return std::nullopt;
    return out;
}

// The fields are views into the given text, which must outlive them. There is at least one field,
// even for an empty text, so front() is valid on the result; two dots in a row give an empty field
// between them.
std::vector<std::string_view> fieldsOf(std::string_view text) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t dot = text.find(kSeparator);
        fields.push_back(text.substr(0, dot));
        if (dot == std::string_view::npos) return fields;
        text.remove_prefix(dot + 1);
    }
}

// The CRC-32 (IEEE 802.3, as zip and PNG compute it): a changed character, or a run of them up
// to four long, always changes it.
std::uint32_t crc32(std::string_view text) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : text) {
        crc ^= static_cast<std::uint8_t>(c);
        // The subtraction makes a mask of all ones when the lowest bit is set and zero otherwise,
        // so the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string checkOf(std::string_view text) {
    static constexpr std::string_view kHex = "0123456789abcdef";
    const std::uint32_t crc = crc32(text);
    std::string out(8, '0');
    // Highest four bits first (shifts 28 down to 0), leading zeros kept. The reader compares
    // texts, so a check in capital letters does not match.
    for (int k = 0; k < 8; ++k)
        out[static_cast<std::size_t>(k)] = kHex[(crc >> (28 - 4 * k)) & 0xFu];
    return out;
}

// A position as the writer writes it: an optional minus sign, then digits without a leading
// zero ("0" alone); within 32 bits. Otherwise why not, as the end of a sentence.
struct PositionRead {
    std::optional<std::int32_t> value;
    // Views a string literal, so it stays valid after the call; empty when there is a value.
    std::string_view problem;
};

PositionRead positionOf(std::string_view text) {
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    // A lone "-" leaves no digits, and "+5" or " 5" holds a foreign character.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return {std::nullopt, "is not a whole number"};
    // "007" and "-0" would parse, but the writer spells them "7" and "0"; taking them would let
    // two texts stand for one case.
    if ((digits.size() > 1 && digits.front() == '0') || (digits == "0" && text.size() > 1))
        return {std::nullopt, "is not written as a link writes it (a leading zero or sign)"};
    // from_chars reads the minus sign itself. The text is known to be digits by now, so overflow
    // is what remains to fail, as "2147483648" does by one.
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return {std::nullopt, "is far outside its range"};
    return {value, {}};
}

CaseLinkRead refused(std::string problem) {
    return {std::nullopt, std::move(problem), {}};
}

// True for "v3" and "v10", not for "v" or "v2a". It only chooses which refusal the user reads.
bool looksLikeVersion(std::string_view mark) {
    return mark.size() > 1 && mark.front() == 'v' &&
           mark.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

} // namespace

std::string caseLinkFragment(std::string_view utf8Name, const BudgetInputs& inputs) {
    std::string text(kCaseLinkVersion);
    text += kSeparator;
    text += base64url(storedName(utf8Name));
    for (const std::int32_t position : inputs.positions) {
        text += kSeparator;
        text += std::to_string(position);
    }
    // Taken before the last dot is added, so the reader must cut its text at that dot, without it,
    // to get the same value.
    const std::string check = checkOf(text);
    return text + kSeparator + check;
}

std::string caseLink(std::string_view base, std::string_view utf8Name, const BudgetInputs& inputs) {
    const std::string fragment = caseLinkFragment(utf8Name, inputs);
    if (base.empty()) return fragment;
    return std::string(base) + '#' + fragment;
}

CaseLinkRead readCaseLink(std::string_view link) {
    // A text without '#' is taken whole as the fragment.
    if (const std::size_t hash = link.find('#'); hash != std::string_view::npos)
        link.remove_prefix(hash + 1);
    std::vector<std::string_view> fields = fieldsOf(link);
    const bool checked = fields.front() == kCaseLinkVersion;
    if (!checked && fields.front() != kUncheckedLinkVersion) {
        if (fields.size() > 1 && looksLikeVersion(fields.front()))
            return refused("the link was made by another version of Varelto (" +
                           std::string(fields.front()) + "): this one reads " +
                           std::string(kCaseLinkVersion) + " and " +
                           std::string(kUncheckedLinkVersion) + " links");
        return refused("the link holds no case: its part after '#' does not begin with " +
                       std::string(kCaseLinkVersion) + kSeparator);
    }
    // Compared before any field is decoded, so damage anywhere after the version gets this one
    // message instead of one about a name or position it happened to spoil.
    if (checked) {
        const std::size_t lastDot = link.rfind(kSeparator);
        if (fields.size() < 2 || fields.back() != checkOf(link.substr(0, lastDot)))
            return refused("the link is damaged: what it holds does not match its check (a "
                           "character was changed, added or lost)");
        // Without its check a v2 link has the same fields as a v1 link, and the count below fits
        // both.
        fields.pop_back();
    }
    // The version, the name and the positions: 19 fields for 17 inputs. The message leaves the
    // version out of both counts.
    const std::size_t wanted = 2 + kInputCount;
    if (fields.size() != wanted) {
        const std::size_t held = fields.size() - 1;
        return refused("the link is damaged: it holds " + std::to_string(held) +
                       (held == 1 ? " field" : " fields") + " after the version, not " +
                       std::to_string(wanted - 1) + " (the name and 17 positions)");
    }
    const std::optional<std::string> name = fromBase64url(fields[1]);
    if (!name)
        return refused("the link is damaged: its case name is not written as a link writes it");
    if (name->size() > static_cast<std::size_t>(kMaxNameLength))
        return refused("the link is damaged: its case name is longer than 30 characters");
    // Only a name a case file stores: no control character, no byte Windows-1252 leaves out.
    LinkedCase linked{cp1252ToUtf8(*name), {}};
    // A byte 0x07 decodes to U+0007, which storedName turns into '?', so the two differ and the
    // link is refused.
    if (storedName(linked.name) != *name)
        return refused("the link is damaged: its case name holds a character no case name holds");
    for (std::size_t i = 0; i < static_cast<std::size_t>(kInputCount); ++i) {
        // Positions carry no names in the link; index i alone ties a field to its input, so
        // reordering the input table would change what existing links mean.
        const InputDef& def = inputTable(RangeSet::today)[i];
        const std::string_view text = fields[2 + i];
        const PositionRead read = positionOf(text);
        const std::optional<std::int32_t>& position = read.value;
        if (!position)
            return refused("the link is damaged: the position of " + std::string(def.id) + " ('" +
                           std::string(text.substr(0, 12)) + "') " + std::string(read.problem));
        // Both ends of the range are allowed. A position outside is refused, not moved to the
        // nearest end.
        if (*position < def.minPos || *position > def.maxPos)
            return refused("the link is damaged: the position of " + std::string(def.id) + ", " +
                           std::string(text) + ", is outside its range " +
                           std::to_string(def.minPos) + " to " + std::to_string(def.maxPos));
        linked.inputs.positions[i] = *position;
    }
    if (checked) return {std::move(linked), {}, {}};
    return {std::move(linked),
            {},
            "This link was made before links carried a check: a character changed in it could "
            "not be told. Share the case again for a link with a check."};
}

} // namespace varelto
