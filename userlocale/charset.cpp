#include "userlocale/charset.h"

#include <iconv.h>

namespace varelto {

std::optional<std::string> convertToUtf8(const std::string& codeset, std::string_view text) {
    const iconv_t cd = iconv_open("UTF-8", codeset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // A byte of any single- or multi-byte set takes at most four bytes of UTF-8.
    std::string input(text);
    std::string result(input.size() * 4 + 4, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = result.data();
    std::size_t outLeft = result.size();
    const std::size_t done = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1)) return std::nullopt;
    result.resize(result.size() - outLeft);
    return result;
}

} // namespace varelto
