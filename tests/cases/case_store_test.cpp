#include "cases/case_store.h"
#include "tests/support/command_output.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace varelto {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every test runs in its own empty working directory, where the store finds "varelto.dat".
class CaseStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override { fs::current_path(home_); }

    static Bytes fileBytes(const fs::path& path = "varelto.dat") {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static void writeFile(const Bytes& bytes) {
        std::ofstream out("varelto.dat", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    static void writeRecords(const std::vector<CaseRecord>& records, const Bytes& tail = {}) {
        Bytes all;
        for (const CaseRecord& r : records)
            all.insert(all.end(), r.bytes.begin(), r.bytes.end());
        all.insert(all.end(), tail.begin(), tail.end());
        writeFile(all);
    }
    static Bytes concat(const std::vector<CaseRecord>& records) {
        Bytes all;
        for (const CaseRecord& r : records)
            all.insert(all.end(), r.bytes.begin(), r.bytes.end());
        return all;
    }

    // A record as files in use hold them: leftovers in the unused name bytes and the filler.
    static CaseRecord usedRecord(std::string_view name, std::int32_t seed) {
        BudgetInputs inputs;
        for (int i = 0; i < kInputCount; ++i)
            inputs.positions[i] = seed * 1000 + i;
        CaseRecord r = makeCaseRecord(name, inputs);
        for (std::size_t i = 1 + r.bytes[0]; i < 32; ++i)
            r.bytes[i] = static_cast<std::uint8_t>(0xA0 + seed + i);
        return r;
    }
    // The first `size` bytes of a record as this program writes it: what a write cut short
    // leaves after the last whole record.
    static Bytes tornRecord(std::size_t size) {
        BudgetInputs inputs;
        for (int i = 0; i < kInputCount; ++i)
            inputs.positions[i] = 7 + i;
        const CaseRecord r = makeCaseRecord("Torn", inputs);
        return Bytes(r.bytes.begin(), r.bytes.begin() + static_cast<std::ptrdiff_t>(size));
    }
    static CaseRecord rawNameRecord(const std::string& nameBytes, std::uint8_t lengthByte) {
        CaseRecord r;
        r.bytes[0] = lengthByte;
        std::copy(nameBytes.begin(), nameBytes.end(), r.bytes.begin() + 1);
        return r;
    }

    // Which records (by the first position's seed) forEachCaseNamed visits, in order.
    static std::vector<std::int32_t> visited(CaseStore& store, std::string_view name) {
        std::vector<std::int32_t> seeds;
        store.forEachCaseNamed(
            name, [&](const CaseRecord& r) { seeds.push_back(r.inputs().positions[0] / 1000); });
        return seeds;
    }

    fs::path home_;
    testing_support::TempFolder folder_{"varelto-cases"};
    const fs::path& dir_ = folder_.dir();
};

#define EXPECT_IO_ERROR(statement, wantCode, wantMessage)                                          \
    try {                                                                                          \
        statement;                                                                                 \
        ADD_FAILURE() << "no error from " #statement;                                              \
    } catch (const IoError& e) {                                                                   \
        EXPECT_EQ(e.code(), wantCode);                                                             \
        EXPECT_STREQ(e.what(), wantMessage);                                                       \
    }

TEST_F(CaseStoreTest, MissingFileIsCreatedEmpty) {
    CaseStore store;
    store.openCaseFile();
    EXPECT_TRUE(store.isOpen());
    EXPECT_TRUE(store.listCaseNames().empty());
    EXPECT_TRUE(fs::is_regular_file("varelto.dat"));
    EXPECT_EQ(fs::file_size("varelto.dat"), 0u);
    store.closeCaseFile();
    EXPECT_FALSE(store.isOpen());
    // Nothing was saved to it (a refused save): the file made by the opening goes again, also
    // when the store is dropped without closing; one that was there before stays.
    EXPECT_FALSE(fs::exists("varelto.dat"));
    {
        CaseStore dropped;
        dropped.openCaseFile();
    }
    EXPECT_FALSE(fs::exists("varelto.dat"));
    std::ofstream("varelto.dat", std::ios::binary) << "";
    CaseStore existing;
    existing.openCaseFile();
    existing.closeCaseFile();
    EXPECT_TRUE(fs::exists("varelto.dat"));
}

TEST_F(CaseStoreTest, EmptyFileHoldsNothingToFindOrDelete) {
    writeFile({});
    CaseStore store;
    store.openCaseFile();
    EXPECT_TRUE(store.listCaseNames().empty());
    EXPECT_TRUE(visited(store, "").empty());
    store.deleteFirstCaseNamed("");
    EXPECT_EQ(fs::file_size("varelto.dat"), 0u);
}

TEST_F(CaseStoreTest, OpeningKeepsTheFileAndReopeningRewinds) {
    const std::vector<CaseRecord> records = {usedRecord("A", 1), usedRecord("B", 2)};
    writeRecords(records);
    CaseStore store;
    store.openCaseFile();
    EXPECT_EQ(store.listCaseNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(store.recordPosition(), 2);
    store.openCaseFile(); // still open from the last showing of the panel
    EXPECT_EQ(store.recordPosition(), 0);
    EXPECT_EQ(store.listCaseNames().size(), 2u);
    EXPECT_EQ(fileBytes(), concat(records));
}

TEST_F(CaseStoreTest, BytesAfterTheLastWholeRecordAreNoRecord) {
    const std::vector<CaseRecord> records = {usedRecord("A", 1), usedRecord("B", 2)};
    const Bytes tail = tornRecord(50); // would read as a name if it were taken for a record
    writeRecords(records, tail);
    const CaseRecord added = makeCaseRecord("C", BudgetInputs{});

    CaseStore store;
    store.openCaseFile();
    EXPECT_EQ(store.listCaseNames(), (std::vector<std::string>{"A", "B"}));
    store.appendCase(added);
    EXPECT_EQ(store.recordPosition(), 3);
    EXPECT_EQ(fileBytes(), concat({records[0], records[1], added})); // written before closing
    store.closeCaseFile();

    for (const char* name : {"A", "B"}) {
        SCOPED_TRACE(name);
        writeRecords(records, tail);
        store.openCaseFile();
        store.deleteFirstCaseNamed(name);
        EXPECT_EQ(fileBytes(), concat({name[0] == 'A' ? records[1] : records[0]}));
        store.closeCaseFile();
    }
}

TEST_F(CaseStoreTest, SeveralRecordsAreAppendedInOrderOverTheTornTail) {
    const std::vector<CaseRecord> records = {usedRecord("A", 1), usedRecord("B", 2)};
    const std::vector<CaseRecord> added = {usedRecord("C", 3), usedRecord("D", 4),
                                           usedRecord("C", 5)};
    writeRecords(records, tornRecord(50));
    CaseStore store;
    store.openCaseFile();
    store.appendCases({});
    EXPECT_EQ(fileBytes().size(), 250u);
    for (const std::vector<CaseRecord>& batch : {added, std::vector<CaseRecord>{added[0]}}) {
        writeRecords(records, tornRecord(50));
        store.appendCases(batch);
        std::vector<CaseRecord> all = records;
        all.insert(all.end(), batch.begin(), batch.end());
        EXPECT_EQ(fileBytes(), concat(all));
        EXPECT_EQ(store.recordPosition(), static_cast<std::int64_t>(all.size()));
        EXPECT_FALSE(fs::exists("varelto.dat-journal"));
    }
}

struct DeleteRow {
    const char* label;
    std::vector<std::string> names; // the file, record i carrying seed i
    std::string deleted;
    int removedIndex; // -1: no record matches
};

void PrintTo(const DeleteRow& row, std::ostream* os) {
    *os << row.label;
}

class DeleteFirstCase : public CaseStoreTest, public ::testing::WithParamInterface<DeleteRow> {};

TEST_P(DeleteFirstCase, RemovesOnlyTheFirstMatchAndMovesLaterRecordsByteForByte) {
    const DeleteRow& row = GetParam();
    std::vector<CaseRecord> records;
    for (std::size_t i = 0; i < row.names.size(); ++i)
        records.push_back(usedRecord(row.names[i], static_cast<std::int32_t>(i)));
    writeRecords(records);
    std::vector<CaseRecord> expected = records;
    if (row.removedIndex >= 0) expected.erase(expected.begin() + row.removedIndex);

    CaseStore store;
    store.openCaseFile();
    store.deleteFirstCaseNamed(row.deleted);

    EXPECT_EQ(fileBytes(), concat(expected));
    EXPECT_EQ(store.recordPosition(), static_cast<std::int64_t>(expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    CaseStore, DeleteFirstCase,
    ::testing::Values(DeleteRow{"first", {"A", "B", "C", "D"}, "A", 0},
                      DeleteRow{"middle", {"A", "B", "C", "D"}, "B", 1},
                      DeleteRow{"last", {"A", "B", "C", "D"}, "D", 3},
                      DeleteRow{"only", {"A"}, "A", 0},
                      DeleteRow{"earlier_of_two_alike", {"X", "A", "X", "B"}, "X", 0},
                      DeleteRow{"no_match", {"A", "B"}, "a", -1}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(CaseStoreTest, EveryRecordOfANameIsVisitedInFileOrder) {
    writeRecords({usedRecord("X", 0), usedRecord("A", 1), usedRecord("X", 2)});
    CaseStore store;
    store.openCaseFile();
    EXPECT_EQ(visited(store, "X"), (std::vector<std::int32_t>{0, 2}));
    std::vector<std::int32_t> all;
    store.forEachCase([&](const CaseRecord& r) { all.push_back(r.inputs().positions[0] / 1000); });
    EXPECT_EQ(all, (std::vector<std::int32_t>{0, 1, 2}));
    store.deleteFirstCaseNamed("X");
    EXPECT_EQ(visited(store, "X"), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(store.listCaseNames(), (std::vector<std::string>{"A", "X"}));
}

TEST_F(CaseStoreTest, LargeFileIsScannedAndCompactedWholly) {
    std::vector<CaseRecord> records;
    for (int i = 0; i < 2500; ++i)
        records.push_back(usedRecord(i % 1000 == 999 ? "N" : "-", i));
    writeRecords(records, tornRecord(99));

    CaseStore store;
    store.openCaseFile();
    EXPECT_EQ(store.listCaseNames().size(), records.size());
    EXPECT_EQ(visited(store, "N"), (std::vector<std::int32_t>{999, 1999}));
    store.deleteFirstCaseNamed("-");
    records.erase(records.begin());
    EXPECT_EQ(fileBytes(), concat(records));
    EXPECT_EQ(store.recordPosition(), 2499);
}

TEST_F(CaseStoreTest, NamesMatchExactlyByteForByte) {
    const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    CaseRecord overlong = usedRecord(thirty, 6);
    overlong.bytes[0] = 255; // never written by us: reads as the 30 name bytes, not the filler
    overlong.bytes[31] = 0x01;
    writeRecords({usedRecord("Steers", 0), usedRecord("steers", 1), usedRecord("Steers ", 2),
                  usedRecord("", 3), usedRecord("Café", 4), usedRecord(thirty, 5), overlong});
    const struct {
        std::string text;
        std::vector<std::int32_t> seeds;
    } rows[] = {
        {"Steers", {0}},  {"steers", {1}},        {"Steers ", {2}},       {"", {3}},
        {"STEERS", {}},   {"Café", {4}},          {"Cafe", {}},           {"Caf\xE9", {}},
        {thirty, {5, 6}}, {thirty.substr(1), {}}, {thirty + "X", {5, 6}}, // looked up as saving
                                                                          // would store it: its
                                                                          // first 30 characters
    };

    CaseStore store;
    store.openCaseFile();
    EXPECT_EQ(store.listCaseNames(), (std::vector<std::string>{"Steers", "steers", "Steers ", "",
                                                               "Café", thirty, thirty}));
    for (const auto& row : rows) {
        SCOPED_TRACE("'" + row.text + "'");
        EXPECT_EQ(visited(store, row.text), row.seeds);
    }
}

TEST_F(CaseStoreTest, EveryListedEightBitNameFindsItsRecord) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::vector<CaseRecord> records;
    for (std::size_t at = 0; at < all.size(); at += kMaxNameLength) {
        const std::string name = all.substr(at, kMaxNameLength);
        records.push_back(rawNameRecord(name, static_cast<std::uint8_t>(name.size())));
        records.back().bytes[32] = static_cast<std::uint8_t>(records.size());
    }
    writeRecords(records);

    CaseStore store;
    store.openCaseFile();
    const std::vector<std::string> names = store.listCaseNames();
    ASSERT_EQ(names.size(), records.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::vector<int> found;
        store.forEachCaseNamed(names[i],
                               [&](const CaseRecord& r) { found.push_back(r.bytes[32]); });
        EXPECT_EQ(found, std::vector<int>{static_cast<int>(i + 1)}) << "record " << i;
    }
    store.deleteFirstCaseNamed(names[3]);
    records.erase(records.begin() + 3);
    EXPECT_EQ(fileBytes(), concat(records));
}

TEST_F(CaseStoreTest, ClosedStoreFailsEveryOperationButOpening) {
    CaseStore store;
    const auto check = [&] {
        EXPECT_IO_ERROR(store.listCaseNames(), 103, "I/O error 103");
        EXPECT_IO_ERROR(store.forEachCaseNamed("A", [](const CaseRecord&) {}), 103,
                        "I/O error 103");
        EXPECT_IO_ERROR(store.appendCase(makeCaseRecord("A", {})), 103, "I/O error 103");
        EXPECT_IO_ERROR(store.deleteFirstCaseNamed("A"), 103, "I/O error 103");
        EXPECT_IO_ERROR(store.deleteCurrentRecord(), 103, "I/O error 103");
        EXPECT_IO_ERROR(store.closeCaseFile(), 103, "I/O error 103");
    };
    {
        SCOPED_TRACE("never opened");
        check();
        EXPECT_FALSE(fs::exists("varelto.dat"));
    }
    writeRecords({usedRecord("A", 1)});
    store.openCaseFile();
    store.closeCaseFile();
    {
        SCOPED_TRACE("closed after use");
        check();
        EXPECT_EQ(fileBytes(), concat({usedRecord("A", 1)}));
    }
}

// The lock another opening of the file would meet: F_UNLCK, F_RDLCK or F_WRLCK.
short lockSeenByAnotherOpening() {
    const int fd = ::open("varelto.dat", O_RDWR | O_CLOEXEC);
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const int rc = ::fcntl(fd, F_OFD_GETLK, &probe);
    ::close(fd);
    return rc == 0 ? probe.l_type : -1;
}

TEST_F(CaseStoreTest, LockIsHeldAcrossOperationsAndOnlyThere) {
    writeRecords({usedRecord("A", 1)});
    CaseStore store;
    store.openCaseFile();
    store.listCaseNames();
    EXPECT_EQ(lockSeenByAnotherOpening(), F_UNLCK); // an operation lets go when it ends
    store.forEachCase([](const CaseRecord&) { EXPECT_EQ(lockSeenByAnotherOpening(), F_RDLCK); });
    {
        const CaseStore::Lock lock(store);
        EXPECT_EQ(lockSeenByAnotherOpening(), F_WRLCK);
        store.appendCase(makeCaseRecord("B", {}));
        EXPECT_EQ(store.listCaseNames(), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(lockSeenByAnotherOpening(), F_WRLCK); // still held between operations
    }
    EXPECT_EQ(lockSeenByAnotherOpening(), F_UNLCK);
    {
        const CaseStore::Lock lock(store, CaseStore::LockMode::shared);
        EXPECT_THROW(store.appendCase(makeCaseRecord("C", {})), std::logic_error);
        EXPECT_EQ(store.listCaseNames().size(), 2u);
        store.closeCaseFile(); // closing lets go too
        EXPECT_EQ(lockSeenByAnotherOpening(), F_UNLCK);
    }
}

TEST_F(CaseStoreTest, DeletingWithNoRecordReadRemovesNothing) {
    const std::vector<CaseRecord> records = {usedRecord("A", 1), usedRecord("B", 2)};
    writeRecords(records);
    CaseStore store;
    store.openCaseFile();
    EXPECT_IO_ERROR(store.deleteCurrentRecord(), 100, "Read beyond end of file");
    EXPECT_EQ(fileBytes(), concat(records));
    EXPECT_TRUE(store.isOpen());
}

TEST_F(CaseStoreTest, OpeningFailuresRaiseTheCauseAndLeaveTheStoreClosed) {
    fs::create_directory("varelto.dat"); // EISDIR from both the opening and the creation
    std::ofstream("plain");
    const struct {
        std::string path;
        int code;
        const char* message;
    } rows[] = {
        {"varelto.dat", 21, "It is a folder, not a case file"},
        {"missing/varelto.dat", 2, "File not found"},
        {"plain/varelto.dat", 3, "Invalid filename"},
        {std::string(300, 'n'), 3, "Invalid filename"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.substr(0, 20));
        CaseStore store(row.path);
        EXPECT_IO_ERROR(store.openCaseFile(), row.code, row.message);
        EXPECT_FALSE(store.isOpen());
    }
    EXPECT_TRUE(fs::is_empty("varelto.dat"));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
}

// A file that may grow no further (the process's file size limit: nothing to leave behind).
TEST_F(CaseStoreTest, AFileThatMayNotGrowFailsTheAppendAndStaysAsItWas) {
    const std::vector<CaseRecord> records = {usedRecord("A", 1)};
    writeRecords(records, tornRecord(30));
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limited = before;
    limited.rlim_cur = 150;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    CaseStore store;
    store.openCaseFile();
    EXPECT_IO_ERROR(store.appendCase(makeCaseRecord("B", {})), EFBIG,
                    "The file would grow past the largest size allowed");
    std::signal(SIGXFSZ, oldHandler);
    ::setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_TRUE(store.isOpen());
    EXPECT_EQ(store.listCaseNames(), (std::vector<std::string>{"A"}));
    Bytes want = concat(records);
    const Bytes torn = tornRecord(30);
    want.insert(want.end(), torn.begin(), torn.end());
    EXPECT_EQ(fileBytes(), want);
}

// Root ignores permission bits, so the opening is tried by a helper running as a user they stop,
// from a copy that user can reach wherever the build folder lies.
TEST_F(CaseStoreTest, ReadOnlyFileIsNeitherOpenedNorReplaced) {
    const auto as = testing_support::asUserTheBitsStop();
    if (!as) GTEST_SKIP() << *testing_support::otherUserUnavailable();
    const auto openAsUnprivileged = [&](const fs::path& probe) {
        return testing_support::commandOutput(*as + probe.string() + " 2>&1");
    };
    const testing_support::TempFolder programs("varelto-probe");
    fs::permissions(programs.dir(), fs::perms(0755));
    const fs::path probe =
        testing_support::copyForOtherUser({VARELTO_OPEN_PROBE}, programs.dir() / "bin");
    // Read-only to everyone, the owner included when the tests run as that owner.
    fs::permissions(dir_, fs::perms(0555));
    EXPECT_EQ(openAsUnprivileged(probe), "5 File access denied\n") << "no file, read-only folder";
    EXPECT_FALSE(fs::exists("varelto.dat"));
    fs::permissions(dir_, fs::perms(0755));

    const std::vector<CaseRecord> records = {usedRecord("A", 1)};
    writeRecords(records);
    fs::permissions("varelto.dat",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(openAsUnprivileged(probe), "5 File access denied\n") << "read-only file";
    EXPECT_EQ(fileBytes(), concat(records));
}

// Another name of the file would not see a journal beside this one: what needs a journal is
// refused, naming the file; what needs none still works.
TEST_F(CaseStoreTest, AFileWithSeveralNamesGetsNoJournal) {
    const std::vector<CaseRecord> records = {usedRecord("A", 1), usedRecord("B", 2),
                                             usedRecord("C", 3)};
    writeRecords(records);
    fs::create_hard_link("varelto.dat", "other.dat");
    CaseStore store;
    store.openCaseFile();
    for (const auto& change : std::vector<std::function<void()>>{
             [&] { store.deleteFirstCaseNamed("A"); },
             [&] {
                 store.appendCases({usedRecord("D", 4), usedRecord("E", 5)});
             }}) {
        try {
            change();
            ADD_FAILURE() << "not refused";
        } catch (const IoError& e) {
            EXPECT_NE(std::string(e.what()).find("varelto.dat has more than one name"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(fileBytes(), concat(records));
        EXPECT_FALSE(fs::exists("varelto.dat-journal"));
    }
    EXPECT_TRUE(store.deleteFirstCaseNamed("C")); // the last record: a cut, no journal
    store.appendCase(usedRecord("D", 4));
    EXPECT_EQ(store.listCaseNames(), (std::vector<std::string>{"A", "B", "D"}));
}

// With no journal to serve, a save writes its record with the name's length 0, syncs it, and
// sets that byte last: a record left without it by a power loss is no case, and the next save
// writes over it, over any bytes after it too.
TEST_F(CaseStoreTest, ARecordWithoutItsNamesLengthIsNoCase) {
    CaseRecord pending = usedRecord("Pending", 7);
    pending.bytes[0] = 0;
    Bytes tail(pending.bytes.begin(), pending.bytes.begin() + 40);
    const std::vector<CaseRecord> records = {usedRecord("A", 1)};
    writeRecords({records[0], pending}, tail);
    fs::create_hard_link("varelto.dat", "other.dat");
    CaseStore store;
    store.openCaseFile();
    EXPECT_EQ(store.listCaseNames(), (std::vector<std::string>{"A"}));
    std::vector<CaseRecord> read;
    store.readCases(0, 10, read);
    EXPECT_EQ(read.size(), 1u);
    store.appendCase(usedRecord("B", 2));
    EXPECT_EQ(fileBytes(), concat({records[0], usedRecord("B", 2)}));
    EXPECT_EQ(fileBytes("other.dat"), fileBytes());
    // In the middle, followed by a case, it is listed as it is (an empty name).
    writeRecords({records[0], pending, usedRecord("C", 3)});
    EXPECT_EQ(store.listCaseNames(), (std::vector<std::string>{"A", "", "C"}));
}

// The open probe, copied where another user may run it, and the command that runs it as that
// user (as root, who ignores permission bits); nothing when no other user is available.
struct ProbeAsOtherUser {
    testing_support::TempFolder programs{"varelto-probe"};
    std::string command;
};

std::unique_ptr<ProbeAsOtherUser> probeAsOtherUser() {
    const auto as = testing_support::asUserTheBitsStop();
    if (!as) return nullptr;
    auto probe = std::make_unique<ProbeAsOtherUser>();
    fs::permissions(probe->programs.dir(), fs::perms(0755));
    probe->command =
        *as + testing_support::copyForOtherUser({VARELTO_OPEN_PROBE}, probe->programs.dir() / "bin")
                  .string();
    return probe;
}

// A lock taken by another opening of the file, as another process would hold it.
class ForeignLock {
  public:
    explicit ForeignLock(short type) : fd_(::open("varelto.dat", O_RDWR | O_CLOEXEC)) {
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        EXPECT_EQ(::fcntl(fd_, F_OFD_SETLK, &lock), 0);
    }
    ~ForeignLock() { ::close(fd_); }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

  private:
    int fd_;
};

// A wait is told after notifyAfter and given up after giveUpAfter, nothing changed.
TEST_F(CaseStoreTest, AWaitIsToldAndGivenUp) {
    writeRecords({usedRecord("A", 1)});
    const Bytes before = fileBytes();
    int told = 0;
    int calls = 0;
    CaseFileWait wait{std::chrono::milliseconds(50), std::chrono::milliseconds(300),
                      [&](bool first) {
                          told += first ? 1 : 0;
                          ++calls;
                      }};
    CaseStore store("varelto.dat", wait);
    store.openCaseFile();
    const ForeignLock other(F_WRLCK);
    const auto start = std::chrono::steady_clock::now();
    try {
        store.appendCase(makeCaseRecord("B", {}));
        ADD_FAILURE() << "did not give up";
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), "Gave up waiting for another program that is using it");
        EXPECT_EQ(e.place(), "varelto.dat");
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(told, 1);
    EXPECT_GT(calls, 1);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_THROW(store.listCaseNames(), IoError); // readers wait as well
}

// A writer that waits for a reader keeps new readers out until it has written.
TEST_F(CaseStoreTest, AWaitingWriterGoesBeforeNewReaders) {
    writeRecords({usedRecord("A", 1)});
    CaseStore reading;
    reading.openCaseFile();
    std::optional<CaseStore::Lock> reader;
    reader.emplace(reading, CaseStore::LockMode::shared);
    std::atomic<bool> written{false};
    std::thread writer([&] {
        CaseStore store;
        store.openCaseFile();
        store.appendCase(makeCaseRecord("B", {}));
        written = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the writer is waiting
    CaseStore late("varelto.dat",
                   {std::chrono::milliseconds(1000), std::chrono::milliseconds(200), nullptr});
    late.openCaseFile();
    EXPECT_THROW(late.listCaseNames(), IoError) << "a new reader got in first";
    EXPECT_FALSE(written);
    reader.reset();
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(late.listCaseNames(), (std::vector<std::string>{"A", "B"}));
}

// Reading needs no write access and creates nothing.
TEST_F(CaseStoreTest, OpeningForReadingOnly) {
    CaseStore store;
    EXPECT_IO_ERROR(store.openCaseFile(CaseFileAccess::readOnly), 2, "File not found");
    EXPECT_IO_ERROR(store.openCaseFile(CaseFileAccess::readWrite), 2, "File not found");
    EXPECT_FALSE(fs::exists("varelto.dat"));

    writeRecords({usedRecord("A", 1), usedRecord("B", 2)});
    const Bytes before = fileBytes();
    store.openCaseFile(CaseFileAccess::readOnly);
    EXPECT_EQ(store.listCaseNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_THROW(store.appendCase(usedRecord("C", 3)), IoError);
    EXPECT_EQ(fileBytes(), before);

    // A user who may write plays a journal back (here: drops one cut short) all the same; one
    // who may not is told, as the command line's tests show.
    std::ofstream("varelto.dat-journal") << "an unfinished change";
    EXPECT_EQ(store.listCaseNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(fs::exists("varelto.dat-journal"));
    EXPECT_EQ(fileBytes(), before);
}

// The copy is the file at one moment: changes after it are not in it.
TEST_F(CaseStoreTest, ASnapshotIsTheFileAtOneMoment) {
    writeRecords({usedRecord("A", 1), usedRecord("B", 2)}, tornRecord(40));
    CaseStore store;
    store.openCaseFile();
    const std::unique_ptr<CaseStore> copy = store.snapshot(dir_.string());
    store.deleteFirstCaseNamed("A");
    store.appendCase(usedRecord("C", 3));
    EXPECT_EQ(copy->listCaseNames(), (std::vector<std::string>{"A", "B"}));
    std::vector<CaseRecord> read;
    EXPECT_EQ(copy->readCases(0, 10, read), 2);
    EXPECT_EQ(concat(read), concat({usedRecord("A", 1), usedRecord("B", 2)}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "the copy has no name";
}

// Only a regular file is a case file: the rest is refused at once, whatever the access, and
// nothing is created beside it (a pipe with no writer does not block the opening).
TEST_F(CaseStoreTest, WhatIsNoRegularFileIsRefusedAtOnceInWords) {
    fs::create_directory("folder");
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "socket");
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink("/dev/null", "device");
    const auto before = std::distance(fs::directory_iterator("."), fs::directory_iterator());
    const struct {
        const char* path;
        int code;
        const char* message;
    } rows[] = {
        {"folder", EISDIR, "It is a folder, not a case file"},
        {"folder/", EISDIR, "It is a folder, not a case file"},
        {"pipe", 154, "It is a pipe (FIFO), not a case file"},
        {"socket", 154, "It is a socket, not a case file"},
        {"device", 154, "It is a device, not a case file"},
    };
    for (const auto& row : rows) {
        for (const CaseFileAccess access : {CaseFileAccess::readOnly, CaseFileAccess::readWrite,
                                            CaseFileAccess::createIfMissing}) {
            SCOPED_TRACE(std::string(row.path) + " " + std::to_string(static_cast<int>(access)));
            CaseStore store(row.path);
            EXPECT_IO_ERROR(store.openCaseFile(access), row.code, row.message);
            EXPECT_FALSE(store.isOpen());
        }
    }
    ::close(sock);
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), before);
    EXPECT_TRUE(fs::is_empty("folder"));
}

// The kernel's rule for links in shared folders, kept by the store wherever the kernel does
// not: a link that neither this user nor the folder's owner made is not followed.
TEST_F(CaseStoreTest, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    const std::vector<CaseRecord> records = {usedRecord("A", 1)};
    writeRecords(records);
    fs::create_directories("shared");
    fs::create_directories("theirs");
    fs::permissions("shared", fs::perms(01777));
    ASSERT_EQ(::chown("theirs", 65534, 65534), 0);
    const std::string target = (dir_ / "varelto.dat").string();
    const std::string missing = (dir_ / "made.dat").string();
    const auto link = [](const std::string& to, const char* at, uid_t owner) {
        fs::create_symlink(to, at);
        EXPECT_EQ(::lchown(at, owner, owner), 0);
    };
    link(target, "shared/theirs.dat", 65534);
    link(missing, "shared/dangling.dat", 65534);
    link(target, "theirs/stranger.dat", 65533);
    link(target, "shared/mine.dat", 0);
    link(target, "theirs/owners.dat", 65534);
    // A folder's link is judged as the file's: on the way, and as a link's target.
    link(dir_.string(), "shared/folder", 65534);
    link(dir_.string(), "shared/myfolder", 0);
    link("../shared/folder/varelto.dat", "theirs/through.dat", 65534);
    for (const char* refused : {"shared/theirs.dat", "shared/dangling.dat", "theirs/stranger.dat",
                                "shared/folder/varelto.dat", "theirs/through.dat"}) {
        SCOPED_TRACE(refused);
        CaseStore store(refused);
        try {
            store.openCaseFile();
            ADD_FAILURE() << "followed";
        } catch (const IoError& e) {
            EXPECT_EQ(e.code(), 153);
            EXPECT_NE(std::string(e.what()).find(refused), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(fs::exists(missing));
    for (const char* followed :
         {"shared/mine.dat", "theirs/owners.dat", "shared/myfolder/varelto.dat"}) {
        SCOPED_TRACE(followed);
        CaseStore store(followed);
        store.openCaseFile();
        EXPECT_EQ(store.listCaseNames(), (std::vector<std::string>{"A"}));
    }
    EXPECT_EQ(fileBytes(), concat(records));
}

// The folder is resolved when the file is opened and held from then on: a folder moved away
// and replaced by a link meanwhile sends no journal and no record elsewhere; a file that is no
// longer at its name stops the change.
TEST_F(CaseStoreTest, TheFolderIsHeldFromTheOpening) {
    const std::vector<CaseRecord> records = {usedRecord("A", 1), usedRecord("B", 2),
                                             usedRecord("C", 3)};
    fs::create_directories("sub");
    fs::create_directories("other");
    fs::current_path("sub");
    writeRecords(records);
    fs::current_path(dir_);
    CaseStore store("sub/varelto.dat");
    store.openCaseFile();
    fs::rename("sub", "away");
    fs::create_directory_symlink("other", "sub");
    EXPECT_TRUE(store.deleteFirstCaseNamed("A")); // journalled: B and C move down
    store.appendCase(usedRecord("D", 4));
    EXPECT_TRUE(fs::is_empty("other"));
    EXPECT_EQ(fileBytes("away/varelto.dat"), concat({records[1], records[2], usedRecord("D", 4)}));
    EXPECT_FALSE(fs::exists("away/varelto.dat-journal"));

    // Replaced by another file of the same name: the change is refused, naming the file.
    std::ofstream("away/new.dat", std::ios::binary) << "";
    fs::rename("away/new.dat", "away/varelto.dat");
    try {
        store.appendCase(usedRecord("E", 5));
        ADD_FAILURE() << "written to a file no longer there";
    } catch (const IoError& e) {
        EXPECT_EQ(e.code(), 155);
        EXPECT_NE(std::string(e.what()).find("sub/varelto.dat"), std::string::npos) << e.what();
    }
    EXPECT_EQ(fs::file_size("away/varelto.dat"), 0u);
}

// Bytes after the last whole record that no save of this program can have left (a file of
// another kind) are never written over: changes are refused, the file kept byte for byte.
TEST_F(CaseStoreTest, AForeignTailRefusesChangesAndZeroRecordsAtTheEndAreNoCases) {
    const std::string text(117, 'x');
    std::ofstream("varelto.dat", std::ios::binary) << text;
    {
        CaseStore store;
        store.openCaseFile();
        EXPECT_EQ(store.listCaseNames().size(), 1u);
        EXPECT_THROW(store.appendCase(usedRecord("A", 1)), IoError);
        EXPECT_THROW(store.appendCases({usedRecord("A", 1), usedRecord("B", 2)}), IoError);
        EXPECT_THROW(store.deleteFirstCaseNamed(std::string(30, 'x')), IoError);
        const Bytes kept = fileBytes();
        EXPECT_EQ(std::string(kept.begin(), kept.end()), text);
    }
    // What a power loss leaves of an append: its length, zeros for its data.
    const std::vector<CaseRecord> records = {usedRecord("A", 1)};
    writeRecords({records[0], CaseRecord{}, CaseRecord{}}, Bytes(30, 0));
    CaseStore store;
    store.openCaseFile();
    EXPECT_EQ(store.listCaseNames(), (std::vector<std::string>{"A"}));
    std::vector<CaseRecord> read;
    EXPECT_EQ(store.readCases(0, 10, read), 3);
    EXPECT_EQ(read.size(), 1u);
    store.appendCase(usedRecord("B", 2));
    EXPECT_EQ(fileBytes(), concat({records[0], usedRecord("B", 2)}));
}

// A save that created the file and then failed takes the empty file away again.
TEST_F(CaseStoreTest, AFailedFirstSaveLeavesNoEmptyFile) {
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limited = before;
    limited.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    CaseStore store;
    store.openCaseFile();
    EXPECT_TRUE(fs::exists("varelto.dat"));
    EXPECT_THROW(store.appendCase(usedRecord("A", 1)), IoError);
    std::signal(SIGXFSZ, oldHandler);
    ::setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_FALSE(fs::exists("varelto.dat"));
}

TEST_F(CaseStoreTest, NamesInMessagesAreShownSafely) {
    CaseStore empty("");
    EXPECT_IO_ERROR(empty.openCaseFile(), 3, "The case file's name is empty");
    EXPECT_EQ(shownPath("a\nb\t\x1B[31m\x7F"), "a\\nb\\t\\x1b[31m\\x7f");
    CaseStore lined("no\nsuch/varelto.dat");
    try {
        lined.openCaseFile();
        ADD_FAILURE() << "opened";
    } catch (const IoError& e) {
        EXPECT_EQ(e.place(), "no\\nsuch/varelto.dat");
    }
    for (const int err : {EISDIR, ESPIPE, ENXIO, EIO, ELOOP}) {
        SCOPED_TRACE(err);
        const std::string message = ioErrorFromErrno(err).what();
        EXPECT_EQ(message.find("I/O error"), std::string::npos) << message;
    }
}

// The folder is held for searching only when its user may not read it: the file still opens.
TEST_F(CaseStoreTest, AFolderThatMayOnlyBeSearchedAndWrittenWillDo) {
    const auto probe = probeAsOtherUser();
    if (!probe) GTEST_SKIP() << *testing_support::otherUserUnavailable();
    fs::permissions(dir_, fs::perms(0333));
    EXPECT_EQ(testing_support::commandOutput(probe->command + " 2>&1"), "opened\n");
    fs::permissions(dir_, fs::perms(0755));
    // Created by the opening and closed with nothing saved: removed again.
    EXPECT_FALSE(fs::exists("varelto.dat"));
}

// A folder that refuses a new file to a user who may write the case file in it: no journal can
// be made there, and a save goes in the order with a commit point instead.
TEST_F(CaseStoreTest, ASaveNeedsNoJournalWhereTheFolderRefusesOne) {
    const auto probe = probeAsOtherUser();
    if (!probe) GTEST_SKIP() << *testing_support::otherUserUnavailable();
    writeRecords({usedRecord("A", 1)}, Bytes(20, 0));
    fs::permissions("varelto.dat", fs::perms(0666));
    fs::permissions(dir_, fs::perms(0555));
    EXPECT_EQ(testing_support::commandOutput(probe->command + " save 2>&1"), "opened\n");
    fs::permissions(dir_, fs::perms(0755));
    EXPECT_EQ(fileBytes(), concat({usedRecord("A", 1), makeCaseRecord("Probe", {})}));
    EXPECT_FALSE(fs::exists("varelto.dat-journal"));
}

// A journal this user may not read stops the command naming both files.
TEST_F(CaseStoreTest, AnUnreadableJournalNamesBothFiles) {
    const auto probe = probeAsOtherUser();
    if (!probe) GTEST_SKIP() << *testing_support::otherUserUnavailable();
    fs::permissions(dir_, fs::perms(0755));
    writeRecords({usedRecord("A", 1)});
    std::ofstream("varelto.dat-journal", std::ios::binary) << "not for you";
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown("varelto.dat", 65534, 65534), 0); // nobody's file, root's journal
        fs::permissions("varelto.dat-journal", fs::perms(0600));
    } else {
        fs::permissions("varelto.dat-journal", fs::perms::none);
    }
    const std::string said = testing_support::commandOutput(probe->command + " 2>&1");
    EXPECT_NE(said.find("varelto.dat "), std::string::npos) << said;
    EXPECT_NE(said.find((fs::canonical(dir_) / "varelto.dat-journal").string()), std::string::npos)
        << said;
    EXPECT_NE(said.find("cannot be read"), std::string::npos) << said;
}

} // namespace
} // namespace varelto
