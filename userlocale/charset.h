#pragma once
// Text in the character set of a locale, brought to the UTF-8 used inside: for the window's
// locale settings and for the command's arguments and the files it imports.
//
//   convertToUtf8("ISO-8859-1", "caf\xE9")  -> "café"

#include <optional>
#include <string>
#include <string_view>

namespace varelto {

// `text` in `codeset` as UTF-8; nothing when the system cannot convert from that codeset or the
// text is not in it.
std::optional<std::string> convertToUtf8(const std::string& codeset, std::string_view text);

} // namespace varelto
