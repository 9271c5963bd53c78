// import: what export wrote comes back byte for byte; a refused file leaves the case file as
// it was, byte for byte.

#include "cases/case_store.h"
#include "cli_test_support.h"
#include "tests/support/random_case.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace varelto {
namespace {

using testing::callCli;
using testing::Outcome;
using testing::readFile;
using CliImport = testing::ScratchDir;

void writeFile(const std::string& path, const std::string& bytes) {
    // Binary mode keeps CR LF and bytes above 127 as given. The stream is a temporary, so the file
    // is flushed and closed before the next statement runs a command on it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The records go in with one append, and the file is closed on return so that a command can open
// it.
void appendRecords(const std::string& file, const std::vector<CaseRecord>& records) {
    CaseStore store(file);
    store.openCaseFile();
    store.appendCases(records);
    store.closeCaseFile();
}

// The CSV line with field `index` (from 0) replaced; the line has no quoted field.
std::string withField(const std::string& line, std::size_t index, const std::string& value) {
    // Steps over `index` commas, then replaces up to the next comma or "\r", so the last field
    // keeps its line end. With index 1 and "7", "X,120,0\r\n" becomes "X,7,0\r\n". The line must
    // have that many fields: a failed find would wrap `start` back to 0.
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i)
        start = line.find(',', start) + 1;
    const std::size_t end = line.find_first_of(",\r", start);
    return line.substr(0, start) + value + line.substr(end);
}

// Two of the names are written as split literals because a hex escape takes in all the hex digits
// that follow it: without the split, "\x9D" would be safe but the "be" of "best" would run into
// "\x9C".
TEST_F(CliImport, AnExportedFileComesBackByteForByte) {
    // Names a spreadsheet must quote, and letters of both character sets.
    const std::vector<std::string> names = {"Steers, spring",
                                            "The \"best\" lot",
                                            "Caf\xC3\xA9 \xC3\xBF",
                                            "Two, \"quoted\"",
                                            "\xE2\x80\x9C"
                                            "best\xE2\x80\x9D \xE2\x82\xAC"
                                            "5",
                                            "Default Screen"};
    // The fixed seed gives the same generator sequence in each run, so a failure can be repeated.
    std::mt19937 random(1216);
    std::vector<CaseRecord> records;
    // Forty records share six names, so each name occurs six or seven times. Records with equal
    // names must all survive, in their order, for the files to match.
    for (int k = 0; k < 40; ++k) {
        records.push_back(makeCaseRecord(names[static_cast<std::size_t>(k) % names.size()],
                                         testing_support::randomCase(random)));
    }
    const std::string original = path("original.dat");
    appendRecords(original, records);

    // In every locale: a locale of another character set than UTF-8 gets UTF-8 all the same,
    // marked as such, so that no name changes on the way and curly quotes stay no CSV quotes.
    for (const std::string codeset : {"", "ISO-8859-1", "ISO-8859-15", "KOI8-R", "EUC-JP"}) {
        SCOPED_TRACE(codeset);
        const Outcome exported = callCli({"export", "--file", original}, usEnglish(), codeset);
        ASSERT_EQ(exported.status, 0) << exported.err;
        EXPECT_EQ(exported.out.starts_with("\xEF\xBB\xBF"), !codeset.empty());
        writeFile(path("cases.csv"), exported.out);
        // Every codeset gets a target of its own, so no import finds the records of the pass
        // before.
        const std::string copy = path("copy" + codeset + ".dat");
        const Outcome imported =
            callCli({"import", path("cases.csv"), "--file", copy}, usEnglish(), codeset);
        EXPECT_EQ(imported.status, 0);
        // An empty error text also shows that no name had to be cut or changed on the way in.
        EXPECT_EQ(imported.err, "");
        EXPECT_EQ(imported.out, "");
        // Comparing whole files covers the order, the names and all stored inputs at once.
        EXPECT_EQ(readFile(copy), readFile(original));
    }
}

TEST_F(CliImport, NamesAreStoredAsSaveStoresThemWithItsNotice) {
    writeFile(path("none.dat"), "");
    // An empty case file exports as the header alone. Its length is then used to cut the header
    // off a one-case export, which leaves a valid data line to alter.
    const std::string header = callCli({"export", "--file", path("none.dat")}).out;
    appendRecords(path("one.dat"), {makeCaseRecord("X", defaultCase().inputs)});
    const std::string line =
        callCli({"export", "--file", path("one.dat")}).out.substr(header.size());
    // One character over the limit, so the stored name loses its final "s".
    const std::string longName = "A name of thirty-one characters";
    const std::string snowman = "\xE2\x98\x83 steers";
    writeFile(path("in.csv"), header + withField(line, 0, longName) + withField(line, 0, "Plain") +
                                  withField(line, 0, snowman));
    const std::string file = path("cases.dat");
    const Outcome imported = callCli({"import", path("in.csv"), "--file", file});
    EXPECT_EQ(imported.status, 0);
    EXPECT_EQ(callCli({"list", "--file", file}).out,
              "A name of thirty-one character\nPlain\n? steers\n");

    // The notice is save's, with the line it comes from.
    const std::string savedLong = callCli({"save", longName, "--file", path("s.dat")}).err;
    const std::string savedSnowman = callCli({"save", snowman, "--file", path("s.dat")}).err;
    // If save gave no notice for the snowman, the comparison below could pass with nothing said
    // about it.
    ASSERT_NE(savedSnowman, "");
    EXPECT_EQ(imported.err, "line 2: " + savedLong + "line 4: " + savedSnowman);
}

TEST_F(CliImport, ARefusedFileLeavesTheCaseFileAsItWas) {
    writeFile(path("none.dat"), "");
    const std::string header = callCli({"export", "--file", path("none.dat")}).out;
    appendRecords(path("one.dat"), {makeCaseRecord("Good", defaultCase().inputs)});
    const std::string good =
        callCli({"export", "--file", path("one.dat")}).out.substr(header.size());
    // The expected text is built from the input's own definition, so it follows any rewording
    // there.
    const std::string adg = std::string(inputDef(InputId::dailyGain).invalidLine) + ", " +
                            std::string(inputDef(InputId::dailyGain).rangeLine);
    const struct {
        const char* label;
        std::string csv;
        std::string problem;
    } rows[] = {
        {"a value out of range", header + good + withField(good, 5, "11"),
         "line 3, column 6 (ADG): " + adg},
        {"a letter", header + good + withField(good, 4, "1l20"),
         "line 3, column 5 (EndWt): '1l20' is not a valid integer value"},
        {"a short row", header + good + "Short,120,0\r\n",
         "line 3: 3 fields where the header has 34"},
        {"a missing column", withField(header, 6, "FeedConversion") + good,
         "line 1: no column \"FeedCon\""},
        {"a bad quote", header + good + "\"Steers\" spring" + good.substr(4),
         "line 3, column 1: text after the closing quote"},
    };
    const std::string file = path("cases.dat");
    appendRecords(file, {makeCaseRecord("Kept", defaultCase().inputs)});
    // Fifty bytes that no store call wrote follow the record, so a refused import that tidied or
    // rewrote the end of the file would show up too.
    std::ofstream(file, std::ios::binary | std::ios::app) << std::string(50, '\x01');
    const std::string before = readFile(file);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string csv = path("in.csv");
        writeFile(csv, row.csv);
        // Each bad file is tried on a case file that exists and on one that does not; the first
        // must keep its bytes and the second must not be created.
        for (const std::string& target : {file, path("absent.dat")}) {
            const Outcome result = callCli({"import", csv, "--file", target});
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.err,
                      row.problem + "\nNothing was imported: 1 problem in " + csv + "\n");
        }
        EXPECT_EQ(readFile(file), before);
        EXPECT_FALSE(std::filesystem::exists(path("absent.dat")));
    }

    const Outcome missing = callCli({"import", path("nowhere.csv"), "--file", file});
    // A source that cannot be read ends with status 1, while bad contents and a missing argument
    // end with 2.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Cannot read " + path("nowhere.csv") + ": File not found.\n");
    const Outcome noFile = callCli({"import", "--file", file});
    EXPECT_EQ(noFile.status, 2);
    EXPECT_TRUE(noFile.err.starts_with("varelto-cli: import needs a file\n")) << noFile.err;
    // Checked once more, since the two runs above also named this case file.
    EXPECT_EQ(readFile(file), before);
}

} // namespace
} // namespace varelto
