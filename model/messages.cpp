#include "model/messages.h"

namespace varelto {

// Byte-wise on UTF-8: a character beyond ASCII ends in a byte above 0x7F, so it sorts after "."
// as the character itself does.
std::string withFullStop(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

} // namespace varelto
