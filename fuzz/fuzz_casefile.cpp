// Arbitrary bytes as the case file, then the Files panel's operations, each on a fresh opening:
// list, open every name, append, delete the first record of every name (and of a name of 31
// characters, found only when its first 30 are stored). After each step the file must hold exactly
// the records a plain vector model predicts, byte for byte, with no tail after the last whole
// record once it was rewritten; all-zero records at the end are no cases, and a tail that no save
// can have left refuses every change. Reads outside the file or past a record are left to
// AddressSanitizer.

#include "cases/case_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Record = std::array<std::uint8_t, varelto::kRecordSize>;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void require(bool ok, const char* what) {
    if (!ok) fail(what);
}

// A private directory for the whole run; tmpfs when there is one, so syncing costs nothing.
const std::string& casePath() {
    static const std::string path = [] {
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string dir = std::string(base) + "/varelto-fuzz-XXXXXX";
        if (::mkdtemp(dir.data()) == nullptr) fail("cannot make a temporary directory");
        return dir + "/" + std::string(varelto::kDefaultCaseFile);
    }();
    return path;
}

void removeCaseDir() {
    const std::string& path = casePath();
    ::unlink(path.c_str());
    ::rmdir(path.substr(0, path.rfind('/')).c_str());
}

void writeFile(const Bytes& bytes) {
    const int fd = ::open(casePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    require(fd >= 0, "cannot write the case file");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        require(put > 0, "short write of the case file");
        done += static_cast<std::size_t>(put);
    }
    ::close(fd);
}

Bytes readFile() {
    const int fd = ::open(casePath().c_str(), O_RDONLY | O_CLOEXEC);
    require(fd >= 0, "the case file vanished");
    Bytes bytes;
    std::uint8_t buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        require(got >= 0, "cannot read the case file back");
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    return bytes;
}

// The significant name bytes as the layout defines them; a length above 30 reads as 30.
std::string nameBytesOf(const Record& r) {
    const std::size_t length = std::min<std::size_t>(r[0], varelto::kMaxNameLength);
    return std::string(reinterpret_cast<const char*>(r.data()) + 1, length);
}

// A record with no name's length holds no case (all zeros, or a save's record before its
// length byte was set); at the end of the file it is not listed.
bool noCase(const Record& r) {
    return r[0] == 0;
}

// The records up to the last one that holds a case.
std::size_t endOfCases(const std::vector<Record>& records) {
    std::size_t end = records.size();
    while (end > 0 && noCase(records[end - 1]))
        --end;
    return end;
}

// Whether bytes after the last whole record can be what a save cut short leaves: a record
// without its name's length yet (that byte 0, zeros included), or the start of a record as
// older versions wrote them (a length of at most 30, as many name bytes, none zero, then zero
// filler).
bool couldBeTornRecord(const std::uint8_t* tail, std::size_t size) {
    if (tail[0] == 0) return true;
    if (tail[0] > varelto::kMaxNameLength) return false;
    for (std::size_t i = 1; i < size && i < 32; ++i)
        if ((i <= tail[0]) != (tail[i] != 0)) return false;
    return true;
}

bool nameMatches(const Record& r, const std::string& name) {
    const std::string bytes = nameBytesOf(r);
    return bytes == varelto::storedName(name) || bytes == varelto::writtenName(name);
}

Bytes concat(const std::vector<Record>& records) {
    Bytes bytes;
    for (const Record& r : records)
        bytes.insert(bytes.end(), r.begin(), r.end());
    return bytes;
}

// Runs one step on a fresh opening, as the Files panel does, and closes again.
template <typename Step> void onFreshOpening(Step step) {
    varelto::CaseStore store(casePath());
    store.openCaseFile();
    step(store);
    store.closeCaseFile();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    casePath();
    std::atexit(removeCaseDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes original(data, data + size);
    writeFile(original);

    std::vector<Record> model(size / varelto::kRecordSize);
    for (std::size_t i = 0; i < model.size(); ++i)
        std::copy_n(data + i * varelto::kRecordSize, varelto::kRecordSize, model[i].begin());

    // Listing: one name per whole record before the ones with no case at the end, in file
    // order, and the file left alone.
    const std::size_t visible = endOfCases(model);
    std::vector<std::string> names;
    onFreshOpening([&](varelto::CaseStore& store) { names = store.listCaseNames(); });
    require(names.size() == visible, "listed count differs from the record count");
    for (std::size_t i = 0; i < visible; ++i)
        require(names[i] == varelto::cp1252ToUtf8(nameBytesOf(model[i])),
                "a listed name differs from its record");
    require(readFile() == original, "listing changed the file");

    // Opening a name: every record of that name, whole, in file order.
    std::vector<std::string> distinct;
    for (const std::string& n : names)
        if (std::find(distinct.begin(), distinct.end(), n) == distinct.end()) distinct.push_back(n);
    for (const std::string& name : distinct) {
        std::vector<Record> visited;
        onFreshOpening([&](varelto::CaseStore& store) {
            store.forEachCaseNamed(
                name, [&](const varelto::CaseRecord& r) { visited.push_back(r.bytes); });
        });
        std::vector<Record> expected;
        for (std::size_t i = 0; i < visible; ++i)
            if (nameMatches(model[i], name)) expected.push_back(model[i]);
        require(!expected.empty(), "a listed name does not map back to its bytes");
        require(visited == expected, "opening a name visited the wrong records");
    }
    require(readFile() == original, "opening a name changed the file");

    // Appending: the new record lands at the record count and replaces any tail.
    // (A name, as every save has one.)
    const std::string_view typed = size == 0 ? std::string_view("x")
                                             : std::string_view(reinterpret_cast<const char*>(data),
                                                                std::min<std::size_t>(size, 40));
    varelto::BudgetInputs inputs;
    for (std::size_t i = 0; i < inputs.positions.size(); ++i)
        inputs.positions[i] = static_cast<std::int32_t>(0x9E3779B9u * (i + size));
    const varelto::CaseRecord added = varelto::makeCaseRecord(typed, inputs);
    require(added.bytes[0] <= varelto::kMaxNameLength, "a new record's name is too long");
    require(added.inputs() == inputs, "a new record does not hold its positions");
    const std::size_t tail = size % varelto::kRecordSize;
    if (tail != 0 && !couldBeTornRecord(data + size - tail, tail)) {
        bool refused = false;
        try {
            onFreshOpening([&](varelto::CaseStore& store) { store.appendCase(added); });
        } catch (const varelto::IoError&) {
            refused = true;
        }
        require(refused, "a save wrote over a tail it cannot have left");
        require(readFile() == original, "a refused save changed the file");
        return 0;
    }
    onFreshOpening([&](varelto::CaseStore& store) { store.appendCase(added); });
    model.resize(visible);
    model.push_back(added.bytes);
    require(readFile() == concat(model), "append did not leave records + the new one");

    // Deleting: the first record whose name matches the text as saving would store it (a text
    // of 31 characters matches a stored name of its first 30), then the first of each name.
    // Each deletion leaves no journal behind, and reports whether it found a record.
    std::vector<std::string> deleted = {std::string(varelto::kMaxNameLength + 1, 'q')};
    deleted.insert(deleted.end(), distinct.begin(), distinct.end());
    deleted.push_back(added.name());
    for (const std::string& name : deleted) {
        const auto cases = model.begin() + static_cast<std::ptrdiff_t>(endOfCases(model));
        const auto matched = std::find_if(model.begin(), cases,
                                          [&](const Record& r) { return nameMatches(r, name); });
        const auto first = matched == cases ? model.end() : matched;
        std::int64_t endPosition = -1;
        bool found = false;
        onFreshOpening([&](varelto::CaseStore& store) {
            found = store.deleteFirstCaseNamed(name);
            endPosition = store.recordPosition();
        });
        require(::access((casePath() + "-journal").c_str(), F_OK) != 0,
                "a deletion left its journal behind");
        require(found == (first != model.end()), "delete reported the wrong outcome");
        if (first == model.end()) {
            require(readFile() == concat(model), "deleting an absent name changed the file");
            continue;
        }
        model.erase(first);
        require(readFile() == concat(model), "delete did not remove exactly the first match");
        require(endPosition == static_cast<std::int64_t>(model.size()),
                "delete left the position short of the end");
    }

    // A closed store refuses every operation with code 103.
    varelto::CaseStore closed(casePath());
    try {
        closed.listCaseNames();
        fail("a closed store listed names");
    } catch (const varelto::IoError& e) {
        require(e.code() == 103 && std::string_view(e.what()) == "I/O error 103",
                "a closed store gave the wrong error");
    }
    return 0;
}
