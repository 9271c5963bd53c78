// Power loss during each operation that changes the case file: the file-system calls of the
// operation are recorded through the test seam, and every state a file system may leave after
// a crash is laid out in a fresh folder (every prefix of the calls, with the writes not yet
// synced kept or dropped, the last write torn at a 512-byte boundary, an append that kept its
// new length but not its data). The next user of the file must find its cases as before the
// operation or as after it (after it, once the operation returned), no journal left over, and
// a file it can go on saving to.

#include "cases/case_store.h"
#include "tests/support/io_faults.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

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
            // Torn at each 512-byte boundary inside the write.
            for (long long cut = (last.offset / 512 + 1) * 512;
                 cut < last.offset + static_cast<long long>(last.data.size()); cut += 512) {
                DiskModel torn = disk;
                FileCall part = last;
                part.data.resize(static_cast<std::size_t>(cut - last.offset));
                torn.apply(part);
                states.push_back(
                    {at + ", torn at byte " + std::to_string(cut), torn.kept(), false});
            }
            // An append whose new length reached the disk and whose data did not.
            const auto oldSize = static_cast<long long>(disk.sizeOf(name));
            if (last.offset + static_cast<long long>(last.data.size()) > oldSize) {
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
    }
    return states;
}

Files filesIn(const fs::path& folder) {
    Files files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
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
    bool replay = false; // the operation is the next user's playback of a journal
};

class CrashStates : public ::testing::TestWithParam<Operation> {};

TEST_P(CrashStates, TheNextUserFindsTheFileAsBeforeOrAsAfter) {
    const Operation& op = GetParam();
    const testing_support::TempFolder scratch("varelto-crash");
    const fs::path folder = fs::canonical(scratch.dir());
    const std::string file = (folder / "varelto.dat").string();
    if (op.before) std::ofstream(file, std::ios::binary) << recordsOf(*op.before);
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
        DiskModel disk(Files{{"varelto.dat", recordsOf(*op.before)}});
        for (const FileCall& call : calls) {
            if (call.kind == FileCall::Kind::unlink) break;
            disk.apply(call);
        }
        layOut(folder, disk.kept());
        ASSERT_TRUE(fs::exists(file + "-journal"));
    }
    const Files start = filesIn(folder);

    std::vector<FileCall> calls;
    testing_support::recordFileCalls(&calls, folder.string());
    {
        CaseStore store(file);
        store.openCaseFile();
        op.run(store);
    }
    testing_support::recordFileCalls(nullptr);
    ASSERT_EQ(namesFound(file), op.after);

    const std::vector<CrashState> states = crashStates(start, calls);
    int bad = 0;
    for (const CrashState& state : states) {
        layOut(folder, state.files);
        std::optional<std::vector<std::string>> found;
        std::string problem;
        try {
            // No case file and an empty one hold the same: no case.
            const auto none = std::vector<std::string>{};
            found = namesFound(file);
            const auto seen = found.value_or(none);
            if (state.completed
                    ? seen != op.after.value_or(none)
                    : seen != op.before.value_or(none) && seen != op.after.value_or(none))
                problem = "neither the file before nor after";
            else if (fs::exists(file + "-journal"))
                problem = "a journal left over";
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

const std::vector<std::string> kFive = numbered("Case", 5);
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
