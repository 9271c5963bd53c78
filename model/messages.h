#pragma once
// How a failure's message reaches the user, in the error box and on the command line alike:
// a full stop is appended when the message's last character sorts after ".".
//
//   withFullStop("File access denied") -> "File access denied."
//   withFullStop("Odd!")               -> "Odd!"   ("!" sorts before ".")

#include <string>

namespace varelto {

std::string withFullStop(std::string message);

} // namespace varelto
