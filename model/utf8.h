#pragma once
// UTF-8 in small pieces: one character decoded or encoded, characters counted.
//
//   decodeUtf8("\xC3\xA9!", 0)   -> {U+00E9, 2}
//   decodeUtf8("\xC0\xAF", 0)    -> {0, 0}   (overlong: not well formed)
//   codePointCount("1\u202f234") -> 5

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace varelto::utf8 {

struct Decoded {
    char32_t cp = 0;
    std::size_t length = 0; // bytes taken; 0 when no well-formed sequence starts there
};

// The length of the sequence that a byte leads: 2 for C2..DF, 3 for E0..EF, 4 for F0..F4, and
// 1 for ASCII and for every byte that leads no well-formed sequence.
inline std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

// One well-formed sequence at `at`: no overlong forms, no surrogates, nothing above U+10FFFF.
inline Decoded decodeUtf8(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    // The lead's own bits, and the least code point each length may encode.
    constexpr char32_t kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
    constexpr char32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
    const std::size_t length = sequenceLength(lead);
    if (length == 1) return {};
    char32_t cp = lead & kLeadBits[length];
    const char32_t lowest = kLowest[length];
    if (text.size() - at < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (next & 0x3Fu);
    }
    if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {cp, length};
}

inline void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Characters of a UTF-8 text, counted by their lead bytes: the width a text takes in a
// fixed-width column.
inline std::size_t codePointCount(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Spaces in front up to `width` characters: right-aligned in a fixed-width column.
inline std::string padLeft(std::string text, std::size_t width) {
    const std::size_t n = codePointCount(text);
    if (n < width) text.insert(0, width - n, ' ');
    return text;
}

// The C1 control U+0080..U+009F whose two-byte sequence starts at `at`.
inline bool isC1At(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() &&
           static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

// A control character (C0, DEL or C1) starting at `at`; a C1 control takes two bytes.
inline bool isControlAt(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    return byte < 0x20 || byte == 0x7F || isC1At(text, at);
}

// The first character of a text, whole ("\u202f" is three bytes); empty stays empty.
inline std::string_view firstCharacter(std::string_view text) {
    if (text.empty()) return {};
    const std::size_t length = sequenceLength(static_cast<unsigned char>(text[0]));
    return text.substr(0, std::min(length, text.size()));
}

} // namespace varelto::utf8
