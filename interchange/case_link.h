#pragma once
// A case as the fragment of a link: the part after '#', which a browser keeps to itself, so no
// server sees the case. A version mark, the name as the case file stores it (its Windows-1252
// bytes, at most 30) in base64url without padding, the seventeen positions in decimal, in
// input order, and a check of all that (the CRC-32 of the text before it, 8 hex digits), every
// field after a dot:
//
//   caseLinkFragment("Default Screen", defaultCase().inputs)
//     -> "v2.RGVmYXVsdCBTY3JlZW4.12000.0.700.1120.30.76.10.5.525.1200.8200.7500.0.500.675.0.200
//         .1b4f0e7a" (one line)
//
// The reader takes the fragment alone, with its '#' or after the rest of an address, and gives
// back the case or, for a damaged or foreign fragment, why not (and no case): a character
// changed, added or lost anywhere fails the check. What it accepts is exactly what the writer
// writes: a second writing gives the same text. Links written before the check ("v1", the same
// fields without it) still open, with a notice that a damage in them could not be told.

#include "model/inputs.h"

#include <optional>
#include <string>
#include <string_view>

namespace varelto {

inline constexpr std::string_view kCaseLinkVersion = "v2";
inline constexpr std::string_view kUncheckedLinkVersion = "v1";

// The fragment, without its '#'; the name is stored as a case record stores it.
std::string caseLinkFragment(std::string_view utf8Name, const BudgetInputs& inputs);
// base + "#" + the fragment; the fragment alone when the base is empty.
std::string caseLink(std::string_view base, std::string_view utf8Name, const BudgetInputs& inputs);

struct LinkedCase {
    std::string name; // decoded from Windows-1252 to UTF-8
    BudgetInputs inputs;
};

struct CaseLinkRead {
    std::optional<LinkedCase> linked; // when the link holds a case
    std::string problem;              // otherwise: one sentence, without a full stop
    // With a case from a link without a check: one sentence to tell the user, with its full stop.
    std::string notice;
};

// "https://example.org/#v1.QQ.4000...", "#v1.QQ.4000..." or "v1.QQ.4000...". Every position must
// lie in its input's range, today's ranges (RangeSet::today) for the inputs they widen: a link
// carries a case as it is, and the face that opens it brings it into the ranges it uses.
CaseLinkRead readCaseLink(std::string_view link);

} // namespace varelto
