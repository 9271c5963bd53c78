// The store when a read of the case file fails part-way: every pread the store makes comes
// through the test seam's readFault().

#include "cases/case_store.h"
#include "tests/support/io_faults.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace varelto {
namespace {

// Bytes that preads may still deliver before they fail with EIO; negative: no fault.
long long& readAllowance = testing_support::readFault().allowance;

class FailingRead : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = folder_.path("varelto.dat");
        std::ofstream out(file_, std::ios::binary);
        for (int i = 0; i < kRecords; ++i) {
            BudgetInputs inputs;
            inputs.positions[0] = i;
            const CaseRecord r = makeCaseRecord(i % 7 == 0 ? "Seven" : "Other", inputs);
            out.write(reinterpret_cast<const char*>(r.bytes.data()), kRecordSize);
        }
    }
    void TearDown() override { testing_support::readFault() = {}; }

    std::string bytes() const {
        std::ifstream in(file_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // 2,500 records: a failure at record 1,500 lies inside the second block the store reads.
    static constexpr int kRecords = 2500;
    static constexpr long long kFailAt = 1500LL * kRecordSize + 37;
    testing_support::TempFolder folder_{"varelto-fault"};
    std::string file_;
};

TEST_F(FailingRead, EveryWholeRecordReadBeforeTheFailureIsHandedOver) {
    CaseStore store(file_);
    store.openCaseFile();
    std::vector<std::int32_t> all;
    readAllowance = kFailAt;
    try {
        store.forEachCase([&](const CaseRecord& r) { all.push_back(r.inputs().positions[0]); });
        ADD_FAILURE() << "the failed read was not raised";
    } catch (const IoError& e) {
        EXPECT_EQ(e.code(), EIO);
    }
    ASSERT_EQ(all.size(), 1500u); // the record cut by the failure is not handed over
    for (std::size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], static_cast<std::int32_t>(i));

    std::vector<std::int32_t> sevens;
    readAllowance = kFailAt;
    EXPECT_THROW(
        store.forEachCaseNamed(
            "Seven", [&](const CaseRecord& r) { sevens.push_back(r.inputs().positions[0]); }),
        IoError);
    EXPECT_EQ(sevens.size(), 1500u / 7 + 1);
    EXPECT_EQ(sevens.back(), 1498);
}

TEST_F(FailingRead, DeletionThatFailsPartWayIsRolledBackByTheNextOperation) {
    const std::string before = bytes();
    CaseStore store(file_);
    store.openCaseFile();
    // Reads: the scan's first block, the journal's copy of all records, one block of records
    // moved down; the next read fails, and so does every read after it, the rollback's too.
    constexpr long long kBlock = 1024LL * kRecordSize;
    readAllowance = kBlock + kRecords * kRecordSize + kBlock + 37;
    EXPECT_THROW(store.deleteFirstCaseNamed("Seven"), IoError);
    readAllowance = -1;
    EXPECT_NE(bytes(), before); // a block moved, and the rollback could not read its journal
    ASSERT_TRUE(fs::exists(file_ + "-journal"));

    CaseStore next(file_);
    next.openCaseFile();
    EXPECT_EQ(next.listCaseNames().size(), static_cast<std::size_t>(kRecords));
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(fs::exists(file_ + "-journal"));

    // A failure that passes at once: the deletion rolls itself back before it returns.
    readAllowance = kBlock + kRecords * kRecordSize + kBlock + 37;
    testing_support::readFault().passes = true;
    EXPECT_THROW(store.deleteFirstCaseNamed("Seven"), IoError);
    EXPECT_EQ(readAllowance, -1);
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(fs::exists(file_ + "-journal"));
}

// A journal whose writer was killed before it was complete (and so before the file was
// touched) is dropped, not played back: cut short, or torn inside, as a crash may leave it.
TEST_F(FailingRead, IncompleteJournalIsDroppedAndTheFileLeftAlone) {
    const std::string before = bytes();
    {
        CaseStore store(file_);
        store.openCaseFile();
        readAllowance = 1024LL * kRecordSize + kRecords * kRecordSize + 37; // journal written
        EXPECT_THROW(store.deleteFirstCaseNamed("Seven"), IoError);
        readAllowance = -1;
    }
    std::string journal;
    {
        std::ifstream in(file_ + "-journal", std::ios::binary);
        journal.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(journal.size(), 64u + 1000u);
    std::string torn = journal;
    torn[64 + 1000] ^= 0x01;
    const struct {
        const char* label;
        std::string journal;
    } rows[] = {
        {"empty", ""},
        {"header only", journal.substr(0, 64)},
        {"one byte short", journal.substr(0, journal.size() - 1)},
        {"a byte changed", torn},
    };
    // The file as the stopped deletion found it, beside the journal it left.
    const std::string edited = "X" + before.substr(1); // differs from what the journal holds
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << edited;
        std::ofstream(file_ + "-journal", std::ios::binary | std::ios::trunc) << row.journal;
        CaseStore next(file_);
        next.openCaseFile();
        next.listCaseNames();
        EXPECT_EQ(bytes(), edited);
        EXPECT_FALSE(fs::exists(file_ + "-journal"));
    }
    // The whole journal is played back.
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << edited;
    std::ofstream(file_ + "-journal", std::ios::binary | std::ios::trunc) << journal;
    CaseStore next(file_);
    next.openCaseFile();
    next.listCaseNames();
    EXPECT_EQ(bytes(), before);
}

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A journal left by a deletion that stopped part-way, the case file put back to `edited`
// (which the journal would undo). The journal is returned; none is left beside the file.
std::string leaveJournal(const std::string& file, const std::string& edited) {
    {
        CaseStore store(file);
        store.openCaseFile();
        readAllowance = 1024LL * kRecordSize + 2500LL * kRecordSize + 37;
        EXPECT_THROW(store.deleteFirstCaseNamed("Seven"), IoError);
        readAllowance = -1;
    }
    std::ifstream in(file + "-journal", std::ios::binary);
    std::string journal(std::istreambuf_iterator<char>(in), {});
    in.close();
    fs::remove(file + "-journal");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << edited;
    return journal;
}

// Whatever lies at the journal's path that this file's owner did not write for this very file
// stays where it is, untouched, and so does the case file; the error names both.
TEST_F(FailingRead, AJournalThatIsNotThisFilesOwnIsNeitherPlayedBackNorRemoved) {
    const std::string before = bytes();
    const std::string edited = "X" + before.substr(1);
    const std::string journal = leaveJournal(file_, edited);
    const std::string path = file_ + "-journal";
    const std::string elsewhere = folder_.path("elsewhere");
    const auto plant = [&](mode_t mode) {
        std::ofstream(path, std::ios::binary) << journal;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    };
    // The file's own journal, as it was left, is played back.
    plant(0600);
    {
        CaseStore store(file_);
        store.openCaseFile();
        store.listCaseNames();
        EXPECT_EQ(bytes(), before);
        EXPECT_FALSE(fs::exists(path));
    }
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << edited;
    const struct {
        const char* label;
        std::function<void()> plant;
        bool asRoot = false; // needs the right to give a file away
    } rows[] = {
        {"a link to a journal",
         [&] {
             std::ofstream(elsewhere, std::ios::binary) << journal;
             fs::create_symlink(elsewhere, path);
         }},
        {"a link to nowhere", [&] { fs::create_symlink(elsewhere, path); }},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"writable by the group", [&] { plant(0664); }},
        {"writable by others", [&] { plant(0602); }},
        {"with a second name",
         [&] {
             plant(0600);
             fs::create_hard_link(path, elsewhere);
         }},
        {"owned by another user",
         [&] {
             plant(0600);
             ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
         },
         true},
        {"made for another file (last: it replaces the file)",
         [&] {
             plant(0600);
             // The same name, a new file: what the journal was made for is gone.
             std::ofstream(file_ + ".new", std::ios::binary) << edited;
             fs::rename(file_ + ".new", file_);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        if (row.asRoot && ::geteuid() != 0) continue;
        fs::remove(path);
        fs::remove(elsewhere);
        row.plant();
        struct stat planted {};
        ASSERT_EQ(::lstat(path.c_str(), &planted), 0);
        const bool hadElsewhere = fs::exists(elsewhere);
        CaseStore store(file_);
        store.openCaseFile();
        try {
            store.listCaseNames();
            ADD_FAILURE() << "played back or ignored";
        } catch (const IoError& e) {
            EXPECT_NE(std::string(e.what()).find(file_), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_EQ(bytes(), edited);
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, planted.st_ino);
        EXPECT_THROW(store.deleteFirstCaseNamed("Seven"), IoError);
        EXPECT_EQ(bytes(), edited);
        EXPECT_EQ(fs::exists(elsewhere), hadElsewhere) << "written through the link";
        if (hadElsewhere) {
            EXPECT_EQ(contentOf(elsewhere), journal);
        }
    }
}

// Reached through a link, the file keeps its journal beside the real file, so that a user of
// the real path finds it; the journal is its owner's, writable by the owner alone.
TEST_F(FailingRead, TheJournalLiesBesideTheRealFileWithTheFilesOwnerAndNoWriteForOthers) {
    ASSERT_EQ(::chmod(file_.c_str(), 0666), 0);
    const std::string link = folder_.path("link.dat");
    fs::create_symlink(file_, link);
    {
        CaseStore store(link);
        store.openCaseFile();
        readAllowance = 1024LL * kRecordSize + kRecords * kRecordSize + 1024LL * kRecordSize + 37;
        EXPECT_THROW(store.deleteFirstCaseNamed("Seven"), IoError);
        readAllowance = -1;
    }
    EXPECT_FALSE(fs::exists(link + "-journal"));
    struct stat journal {};
    ASSERT_EQ(::stat((file_ + "-journal").c_str(), &journal), 0);
    EXPECT_EQ(journal.st_mode & 07777, 0644u);
    EXPECT_EQ(journal.st_uid, ::geteuid());
    CaseStore real(file_);
    real.openCaseFile();
    EXPECT_EQ(real.listCaseNames().size(), static_cast<std::size_t>(kRecords));
    EXPECT_FALSE(fs::exists(file_ + "-journal"));
}

} // namespace
} // namespace varelto
