#include "model/messages.h"

namespace varelto {

// Byte-wise on UTF-8: a character beyond ASCII ends in a byte above 0x7F, so it sorts after "."
// as the character itself does.
std::string withFullStop(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

std::string asSentence(std::string_view message) {
    std::string out(message);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 32);
    return out;
}

std::string trimmedText(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

} // namespace varelto
