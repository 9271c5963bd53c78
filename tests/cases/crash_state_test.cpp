// Power loss during each operation that changes the case file: the file-system calls of the
// operation are recorded through the test seam, and every state a file system may leave after
// a crash is laid out in a fresh folder: every prefix of the calls, with the calls not yet
// synced kept, all dropped or one of them dropped; the last write torn at each 512-byte
// boundary, its head kept (with the file's new length or without it) or its tail only; an
// append that kept its new length but not its data. Once the next user has opened the file, the
// folder must hold byte for byte what it held before the operation or after it (after it, once
// the operation returned; an empty case file counts as none), and the file must take a save.

#include "cases/case_store.h"
#include "tests/support/io_faults.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace varelto {
namespace {

using testing_support::FileCall;

using Files = std::map<std::string, std::string>; // name in the folder -> bytes

// What the disk holds: each name leads to a file (an inode), whose bytes are those last
// written and those last synced; names are durable once their folder is synced.
class DiskModel {
  public:
    explicit DiskModel(const Files& files) {
        for (const auto& [name, bytes] : files) {
            names_[name] = durableNames_[name] = static_cast<int>(inodes_.size());
            inodes_.push_back({bytes, bytes});
        }
    }

    void apply(const FileCall& call) {
        const std::string name = fs::path(call.path).filename().string();
        // A call on a name whose creation was lost went to a file no name leads to.
        if (call.kind != FileCall::Kind::create && !call.folder && !names_.contains(name)) return;
        switch (call.kind) {
        case FileCall::Kind::create:
            names_[name] = static_cast<int>(inodes_.size());
            inodes_.push_back({});
            break;
        case FileCall::Kind::write: {
            std::string& bytes = inodes_[static_cast<std::size_t>(names_.at(name))].now;
            const auto end = static_cast<std::size_t>(call.offset) + call.data.size();
            if (bytes.size() < end) bytes.resize(end, '\0');
            bytes.replace(static_cast<std::size_t>(call.offset), call.data.size(), call.data);
            break;
        }
        case FileCall::Kind::truncate:
            inodes_[static_cast<std::size_t>(names_.at(name))].now.resize(
                static_cast<std::size_t>(call.offset), '\0');
            break;
        case FileCall::Kind::sync:
            if (call.folder) {
                durableNames_ = names_;
            } else {
                Inode& inode = inodes_[static_cast<std::size_t>(names_.at(name))];
                inode.durable = inode.now;
            }
            break;
        case FileCall::Kind::unlink:
            names_.erase(name);
            break;
        }
    }

    // Every write kept.
    Files kept() const {
        Files files;
        for (const auto& [name, inode] : names_)
            files[name] = inodes_[static_cast<std::size_t>(inode)].now;
        return files;
    }
    // Only what was synced.
    Files synced() const {
        Files files;
        for (const auto& [name, inode] : durableNames_)
            files[name] = inodes_[static_cast<std::size_t>(inode)].durable;
        return files;
    }
    std::size_t sizeOf(const std::string& name) const {
        const auto it = names_.find(name);
        return it == names_.end() ? 0 : inodes_[static_cast<std::size_t>(it->second)].now.size();
    }

  private:
    struct Inode {
        std::string now;
        std::string durable;
    };
    std::vector<Inode> inodes_;
    std::map<std::string, int> names_;
    std::map<std::string, int> durableNames_;
};

struct CrashState {
    std::string label;
    Files files;
    bool completed; // the operation had returned
};

// Whether call `i` of the first `k` was made durable by a later sync among them.
bool madeDurable(const std::vector<FileCall>& calls, std::size_t i, std::size_t k) {
    const FileCall& call = calls[i];
    const bool onName = call.kind == FileCall::Kind::create || call.kind == FileCall::Kind::unlink;
    for (std::size_t j = i + 1; j < k; ++j) {
        const FileCall& later = calls[j];
        if (later.kind != FileCall::Kind::sync) continue;
        if (onName ? later.folder : (!later.folder && later.path == call.path)) return true;
    }
    return false;
}

// The states a crash may leave after each prefix of `calls`.
std::vector<CrashState> crashStates(const Files& before, const std::vector<FileCall>& calls) {
    std::vector<CrashState> states;
    for (std::size_t k = 0; k <= calls.size(); ++k) {
        DiskModel disk(before);
        for (std::size_t i = 0; i + 1 < k; ++i)
            disk.apply(calls[i]);
        const std::string at =
            "after call " + std::to_string(k) + " of " + std::to_string(calls.size());
        if (k > 0 && calls[k - 1].kind == FileCall::Kind::write) {
            const FileCall& last = calls[k - 1];
            const std::string name = fs::path(last.path).filename().string();
            const auto oldSize = static_cast<long long>(disk.sizeOf(name));
            const auto end = last.offset + static_cast<long long>(last.data.size());
            // Torn at each 512-byte boundary inside the write: its head only, the file's new
            // length reached or not, or its tail only.
            for (long long cut = (last.offset / 512 + 1) * 512; cut < end; cut += 512) {
                const auto headSize = static_cast<std::size_t>(cut - last.offset);
                DiskModel torn = disk;
                FileCall part = last;
                part.data.resize(headSize);
                torn.apply(part);
                const std::string tornAt = at + ", torn at byte " + std::to_string(cut);
                states.push_back({tornAt + ", head only", torn.kept(), false});
                if (end > oldSize) {
                    FileCall lengthKept = last;
                    for (long long i = std::max(oldSize, cut) - last.offset;
                         i < static_cast<long long>(lengthKept.data.size()); ++i)
                        lengthKept.data[static_cast<std::size_t>(i)] = '\0';
                    DiskModel kept = disk;
                    kept.apply(lengthKept);
                    states.push_back({tornAt + ", head only, length kept", kept.kept(), false});
                }
                DiskModel tail = disk;
                FileCall tailOnly = last;
                if (oldSize < cut) {
                    // The head's bytes beyond the old end read as zeros.
                    std::fill(tailOnly.data.begin() +
                                  static_cast<std::ptrdiff_t>(std::max(oldSize, last.offset) -
                                                              last.offset),
                              tailOnly.data.begin() + static_cast<std::ptrdiff_t>(headSize), '\0');
                    tail.apply(tailOnly);
                }
                FileCall rest = last;
                rest.offset = cut;
                rest.data.erase(0, headSize);
                tail.apply(rest);
                states.push_back({tornAt + ", tail only", tail.kept(), false});
            }
            // An append whose new length reached the disk and whose data did not.
            if (end > oldSize) {
                DiskModel zeroed = disk;
                FileCall part = last;
                for (long long i = std::max(oldSize, last.offset) - last.offset;
                     i < static_cast<long long>(part.data.size()); ++i)
                    part.data[static_cast<std::size_t>(i)] = '\0';
                zeroed.apply(part);
                states.push_back({at + ", appended zeros", zeroed.kept(), false});
            }
        }
        if (k > 0) disk.apply(calls[k - 1]);
        states.push_back({at + ", every write kept", disk.kept(), k == calls.size()});
        states.push_back({at + ", unsynced writes lost", disk.synced(), k == calls.size()});
        // One call not yet made durable lost, the others kept.
        for (std::size_t i = 0; i < k; ++i) {
            if (calls[i].kind == FileCall::Kind::sync || madeDurable(calls, i, k)) continue;
            DiskModel dropped(before);
            for (std::size_t j = 0; j < k; ++j)
                if (j != i) dropped.apply(calls[j]);
            states.push_back({at + ", call " + std::to_string(i + 1) + " lost", dropped.kept(),
                              k == calls.size()});
        }
    }
    return states;
}

// The files in `folder`; an empty case file holds what none does.
Files filesIn(const fs::path& folder) {
    Files files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        if (entry.path().filename() == "varelto.dat" && entry.file_size() == 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// The case file keeps its inode from state to state (a journal names the file it was made
// for by device and inode): rewritten in place, and set aside while a state has none.
void layOut(const fs::path& folder, const Files& files) {
    const fs::path aside = folder / "aside";
    fs::create_directory(aside);
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        if (entry.path().filename() == "varelto.dat" && !fs::exists(aside / "varelto.dat"))
            fs::rename(entry.path(), aside / "varelto.dat");
        else
            fs::remove(entry.path());
    }
    for (const auto& [name, bytes] : files) {
        if (name == "varelto.dat" && fs::exists(aside / name))
            fs::rename(aside / name, folder / name);
        std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << bytes;
    }
}

std::string recordsOf(const std::vector<std::string>& names) {
    std::string bytes;
    for (std::size_t i = 0; i < names.size(); ++i) {
        BudgetInputs inputs;
        for (int j = 0; j < kInputCount; ++j)
            inputs.positions[j] = static_cast<std::int32_t>(100 * i + static_cast<std::size_t>(j));
        const CaseRecord r = makeCaseRecord(names[i], inputs);
        bytes.append(reinterpret_cast<const char*>(r.bytes.data()), kRecordSize);
    }
    return bytes;
}

std::vector<std::string> numbered(const std::string& stem, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(stem + std::to_string(i));
    return names;
}

// The cases the next user finds, or nothing when there is no case file.
std::optional<std::vector<std::string>> namesFound(const std::string& file) {
    if (!fs::exists(file)) return std::nullopt;
    CaseStore store(file);
    store.openCaseFile(CaseFileAccess::readWrite);
    return store.listCaseNames();
}

struct Operation {
    const char* label;
    std::optional<std::vector<std::string>> before; // nothing: no case file yet
    std::optional<std::vector<std::string>> after;
    std::function<void(CaseStore&)> run;
    bool replay = false;     // the operation is the next user's playback of a journal
    std::string debris = {}; // bytes after the last record before the operation
    // The file has a second name elsewhere, so that no journal can serve: the next user must
    // read the cases before or after byte for byte, whatever else the file holds after them.
    bool secondName = false;
};

// The whole records of the cases the next user reads, or nothing when there is no file.
std::optional<std::string> casesFound(const std::string& file) {
    if (!fs::exists(file)) return std::nullopt;
    CaseStore store(file);
    store.openCaseFile(CaseFileAccess::readOnly);
    std::string bytes;
    store.forEachCase([&](const CaseRecord& r) {
        bytes.append(reinterpret_cast<const char*>(r.bytes.data()), kRecordSize);
    });
    return bytes;
}

class CrashStates : public ::testing::TestWithParam<Operation> {};

TEST_P(CrashStates, TheNextUserFindsTheFileAsBeforeOrAsAfter) {
    const Operation& op = GetParam();
    const testing_support::TempFolder scratch("varelto-crash");
    const fs::path folder = fs::canonical(scratch.dir());
    const std::string file = (folder / "varelto.dat").string();
    if (op.before) std::ofstream(file, std::ios::binary) << recordsOf(*op.before) << op.debris;
    if (op.replay) {
        // A deletion stopped after its journal was written and records were moved.
        std::vector<FileCall> calls;
        testing_support::recordFileCalls(&calls, folder.string());
        {
            CaseStore store(file);
            store.openCaseFile();
            store.deleteFirstCaseNamed("Case2");
        }
        testing_support::recordFileCalls(nullptr);
        DiskModel disk(Files{{"varelto.dat", recordsOf(*op.before) + op.debris}});
        for (const FileCall& call : calls) {
            if (call.kind == FileCall::Kind::unlink) break;
            disk.apply(call);
        }
        layOut(folder, disk.kept());
        ASSERT_TRUE(fs::exists(file + "-journal"));
    }
    const Files start = filesIn(folder);
    const testing_support::TempFolder elsewhere("varelto-crash-link");
    if (op.secondName) fs::create_hard_link(file, elsewhere.dir() / "other.dat");
    // (Read only here, where no journal waits to be played back.)
    const std::optional<std::string> casesBefore = op.secondName ? casesFound(file) : std::nullopt;

    std::vector<FileCall> calls;
    testing_support::recordFileCalls(&calls, folder.string());
    {
        CaseStore store(file);
        store.openCaseFile();
        op.run(store);
    }
    testing_support::recordFileCalls(nullptr);
    ASSERT_EQ(namesFound(file), op.after);
    const Files finish = filesIn(folder);
    const std::optional<std::string> casesAfter = casesFound(file);

    const std::vector<CrashState> states = crashStates(start, calls);
    int bad = 0;
    for (const CrashState& state : states) {
        layOut(folder, state.files);
        std::optional<std::vector<std::string>> found;
        std::string problem;
        try {
            found = namesFound(file);
            const Files seen = filesIn(folder);
            const std::optional<std::string> cases = casesFound(file);
            if (op.secondName     ? (state.completed ? cases != casesAfter
                                                     : cases != casesBefore && cases != casesAfter)
                : state.completed ? seen != finish
                                  : seen != start && seen != finish)
                problem = fs::exists(file + "-journal")
                              ? "a journal left over"
                              : "neither the files before nor after, byte for byte";
            else {
                CaseStore next(file);
                next.openCaseFile();
                next.appendCase(makeCaseRecord("Next", {}));
                std::vector<std::string> want = found.value_or(std::vector<std::string>{});
                want.push_back("Next");
                if (next.listCaseNames() != want) problem = "a save after it went wrong";
            }
        } catch (const IoError& e) {
            problem = std::string("refused: ") + e.what();
        }
        if (!problem.empty()) {
            ++bad;
            ADD_FAILURE() << state.label << ": " << problem;
        }
    }
    std::cout << op.label << ": " << calls.size() << " calls, " << states.size()
              << " crash states, " << bad << " bad\n";
}

// A journal whose case file is gone (the file's name lost by a power loss that kept the
// journal's, or the file removed by hand) stops nothing: the next save makes the file anew, and
// the journal is removed when it saved no bytes, kept aside under a name of its own otherwise,
// as told.
TEST(OrphanedJournal, IsSettledLosingNothing) {
    const struct {
        const char* label;
        std::function<void(CaseStore&)> run;
        bool kept;
    } rows[] = {
        {"a save's, of no bytes", [](CaseStore& s) { s.appendCase(makeCaseRecord("S", {})); },
         false},
        {"a deletion's", [](CaseStore& s) { s.deleteFirstCaseNamed("Case0"); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const testing_support::TempFolder scratch("varelto-orphan");
        const fs::path folder = fs::canonical(scratch.dir());
        const std::string file = (folder / "varelto.dat").string();
        const std::string records = recordsOf(numbered("Case", 3));
        std::ofstream(file, std::ios::binary) << records;
        std::vector<FileCall> calls;
        testing_support::recordFileCalls(&calls, folder.string());
        {
            CaseStore store(file);
            store.openCaseFile();
            row.run(store);
        }
        testing_support::recordFileCalls(nullptr);
        // Stopped once the journal was made; then the case file is lost.
        DiskModel disk(Files{{"varelto.dat", records}});
        for (const FileCall& call : calls) {
            disk.apply(call);
            if (call.kind == FileCall::Kind::sync && call.folder) break;
        }
        Files left = disk.kept();
        ASSERT_TRUE(left.contains("varelto.dat-journal"));
        left.erase("varelto.dat");
        layOut(folder, left); // the lost file waits in "aside", so its inode is not reused

        std::vector<std::string> told;
        CaseFileWait wait;
        wait.notice = [&](const std::string& what) { told.push_back(what); };
        CaseStore next(file, wait);
        next.openCaseFile();
        next.appendCase(makeCaseRecord("Next", {}));
        EXPECT_EQ(next.listCaseNames(), (std::vector<std::string>{"Next"}));
        EXPECT_FALSE(fs::exists(file + "-journal"));
        EXPECT_EQ(fs::exists(file + "-journal-orphaned"), row.kept);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("is no longer there"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(row.kept ? "kept as" : "was removed"), std::string::npos) << told[0];
    }
}

const std::vector<std::string> kFive = numbered("Case", 5);
const std::vector<std::string> kTen = numbered("Case", 10);
const std::vector<std::string> kTwelve = numbered("Case", 12);

std::vector<std::string> with(std::vector<std::string> names,
                              const std::vector<std::string>& more) {
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

std::vector<std::string> without(std::vector<std::string> names, std::size_t index) {
    names.erase(names.begin() + static_cast<std::ptrdiff_t>(index));
    return names;
}

std::vector<CaseRecord> records(const std::vector<std::string>& names) {
    std::vector<CaseRecord> all;
    for (const std::string& name : names)
        all.push_back(makeCaseRecord(name, {}));
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    CaseFile, CrashStates,
    ::testing::Values(Operation{"save_creating_the_file", std::nullopt,
                                std::vector<std::string>{"Saved"},
                                [](CaseStore& s) { s.appendCase(makeCaseRecord("Saved", {})); }},
                      Operation{"save_after_five", kFive, with(kFive, {"Saved"}),
                                [](CaseStore& s) { s.appendCase(makeCaseRecord("Saved", {})); }},
                      Operation{"save_after_ten", kTen, with(kTen, {"Saved"}),
                                [](CaseStore& s) { s.appendCase(makeCaseRecord("Saved", {})); }},
                      Operation{"save_over_zero_records", kFive, with(kFive, {"Saved"}),
                                [](CaseStore& s) { s.appendCase(makeCaseRecord("Saved", {})); },
                                false, std::string(2 * kRecordSize, '\0')},
                      Operation{"save_over_a_torn_record", kFive, with(kFive, {"Saved"}),
                                [](CaseStore& s) { s.appendCase(makeCaseRecord("Saved", {})); },
                                false, recordsOf({"Torn"}).substr(0, 37)},
                      Operation{"save_to_a_file_with_two_names", kFive, with(kFive, {"Saved"}),
                                [](CaseStore& s) { s.appendCase(makeCaseRecord("Saved", {})); },
                                false, recordsOf({"Torn"}).substr(0, 37), true},
                      Operation{"import_of_one", kFive, with(kFive, {"New0"}),
                                [](CaseStore& s) { s.appendCases(records({"New0"})); }},
                      Operation{"delete_in_the_middle", kTwelve, without(kTwelve, 2),
                                [](CaseStore& s) { s.deleteFirstCaseNamed("Case2"); }},
                      Operation{"delete_the_last", kTwelve, without(kTwelve, 11),
                                [](CaseStore& s) { s.deleteFirstCaseNamed("Case11"); }},
                      Operation{"import_of_forty", kFive, with(kFive, numbered("New", 40)),
                                [](CaseStore& s) { s.appendCases(records(numbered("New", 40))); }},
                      Operation{"import_creating_the_file", std::nullopt, numbered("New", 40),
                                [](CaseStore& s) { s.appendCases(records(numbered("New", 40))); }},
                      Operation{"journal_playback", kTwelve, kTwelve,
                                [](CaseStore& s) { s.listCaseNames(); }, true}),
    [](const auto& row) { return std::string(row.param.label); });

} // namespace
} // namespace varelto
