#pragma once
// How a failure's message reaches the user, in the error box and on the command line alike:
// a full stop is appended when the message's last character sorts after ".".
//
//   withFullStop("File access denied") -> "File access denied."
//   withFullStop("Odd!")               -> "Odd!"   ("!" sorts before ".")
//   asSentence("give a price")         -> "Give a price"  (a message that starts a line)
//   trimmedText(" 12 \t")               -> "12"    (a typed field without its blanks and tabs)

#include <string>
#include <string_view>

namespace varelto {

std::string withFullStop(std::string message);
std::string asSentence(std::string_view message);
std::string trimmedText(std::string_view text);

} // namespace varelto
