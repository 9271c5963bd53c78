// Arbitrary bytes as a link given to --link or opened by the page: a link is input from anyone.
//
// Checks, for any bytes:
//   readCaseLink  either gives a case or says why not, never both; a case it gives has every
//                 position in its input's range and a name of at most 30 characters, each one
//                 Windows-1252 byte, and writing that case again gives back exactly the
//                 fragment read (the reader accepts only what the writer writes; a link
//                 without a check, as written before checks, is the same without its check,
//                 and comes with a notice);
//   the writer    with the bytes as a name and positions drawn from them, a link that reads back
//                 to the stored name and the same positions.

#include "interchange/case_link.h"
#include "interchange/case_record.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "invariant broken: %s\nlink: '%.*s'\n", what,
                 static_cast<int>(text.size()), text.data());
    std::abort();
}

void require(bool ok, const char* what, std::string_view text) {
    if (!ok) fail(what, text);
}

void checkRead(std::string_view text) {
    const varelto::CaseLinkRead read = varelto::readCaseLink(text);
    if (!read.linked) {
        require(!read.problem.empty(), "a refused link gave no reason", text);
        return;
    }
    require(read.problem.empty(), "an accepted link also gave a problem", text);
    const varelto::LinkedCase& linked = *read.linked;
    // A link carries positions up to today's ranges; the face that opens it brings them into
    // its own.
    const auto& table = varelto::inputTable(varelto::RangeSet::today);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const varelto::InputDef& def = table[i];
        const std::int32_t position = linked.inputs.positions[i];
        require(position >= def.minPos && position <= def.maxPos,
                "an accepted position lies outside its range", text);
    }
    const std::string stored = varelto::storedName(linked.name);
    require(stored.size() <= static_cast<std::size_t>(varelto::kMaxNameLength),
            "an accepted name is longer than a record holds", text);
    require(varelto::cp1252ToUtf8(stored) == linked.name,
            "an accepted name is not what a record would store", text);
    const std::size_t hash = text.find('#');
    const std::string_view fragment = hash == std::string_view::npos ? text : text.substr(hash + 1);
    std::string written = varelto::caseLinkFragment(linked.name, linked.inputs);
    if (fragment.starts_with(varelto::kUncheckedLinkVersion)) {
        require(!read.notice.empty(), "a link without a check came without a notice", text);
        written =
            std::string(varelto::kUncheckedLinkVersion) + written.substr(2, written.rfind('.') - 2);
    } else {
        require(read.notice.empty(), "a checked link came with a notice", text);
    }
    require(written == fragment, "an accepted fragment is not what the writer writes for its case",
            text);
}

void checkWritten(const std::uint8_t* data, std::size_t size) {
    const std::size_t nameLength = std::min<std::size_t>(size, 40);
    const std::string nameBytes(reinterpret_cast<const char*>(data), nameLength);
    varelto::BudgetInputs inputs;
    for (std::size_t i = 0; i < varelto::inputTable().size(); ++i) {
        const varelto::InputDef& def = varelto::inputTable()[i];
        std::uint32_t draw = 0x9E3779B9u * static_cast<std::uint32_t>(i + 1);
        for (std::size_t b = 0; b < size; b += 7)
            draw = draw * 31 + data[(b + i) % size];
        const auto span = static_cast<std::uint32_t>(def.maxPos - def.minPos) + 1;
        inputs.positions[i] = def.minPos + static_cast<std::int32_t>(draw % span);
    }
    // The bytes as text typed in the locale's set: any bytes, valid UTF-8 or not.
    const std::string link = varelto::caseLink("https://example.org/", nameBytes, inputs);
    const varelto::CaseLinkRead read = varelto::readCaseLink(link);
    require(read.linked.has_value(), "a written link was refused", link);
    require(read.linked->inputs == inputs, "a written link lost its positions", link);
    require(varelto::storedName(read.linked->name) == varelto::storedName(nameBytes),
            "a written link lost its name", link);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkRead(text);
    // A fuzzed tail after a well-formed beginning reaches the checks past the version mark.
    checkRead("v1." + std::string(text));
    checkRead("https://example.org/#v1.QQ." + std::string(text));
    checkRead("v2.QQ." + std::string(text));
    if (size > 0) checkWritten(data, size);
    return 0;
}
