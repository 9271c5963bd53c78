// Cases read back from the CSV that export writes: random cases and odd names come back record
// for record; a file with any problem gives no case and says where each problem stands.

#include "exported_csv.h"
#include "interchange/case_csv_import.h"
#include "interchange/case_rows.h"
#include "model/budget.h"
#include "tests/support/random_case.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace varelto {
namespace {

// Characters a name may hold that CSV or the 8-bit set make awkward: separators, quotes,
// Windows-1252 letters. (Names with control characters are refused.)
std::string randomName(std::mt19937& random) {
    // Each piece is one character of Windows-1252, though its UTF-8 form may take up to three
    // bytes: \xE2\x82\xAC is the euro sign. A name's length in characters therefore equals the
    // number of pieces drawn.
    static const std::vector<std::string> pieces = {
        "a", "Z", "7", " ", ",", "\"", "\xC3\xA9", "\xE2\x82\xAC", "\xC3\xBF", "'", ";"};
    std::string name;
    // Between 1 and 30 pieces: an empty name would be refused on import, and a name over 30
    // characters would be cut when the record is made.
    const int length = 1 + static_cast<int>(random() % 30);
    for (int i = 0; i < length; ++i)
        name += pieces[random() % pieces.size()];
    return name;
}

// The comparison is made against the records rather than the texts typed in, so it covers the
// whole path from record to CSV and back to record bytes.
TEST(CaseImport, ExportedCasesComeBackRecordForRecord) {
    // The fixed seed draws the same 300 cases in each run, so a failing index k can be looked up
    // again.
    std::mt19937 random(16);
    std::vector<CaseRecord> records;
    for (int k = 0; k < 300; ++k) {
        BudgetInputs inputs = testing_support::randomCase(random);
        // True for k = 0, 50, 100, 150, 200 and 250, so six rows have equal weights. Their inputs
        // must come back like those of the other rows.
        if (k % 50 == 0)
            inputs[InputId::endWeight] = inputs[InputId::beginWeight]; // the budget fails
        records.push_back(makeCaseRecord(randomName(random), inputs));
    }
    // A fixed name with both a comma and quotes, so that quoting is exercised whatever the random
    // names happen to hold.
    records.push_back(makeCaseRecord("Comma, \"quoted\"", defaultCase().inputs));
    const std::string csv = exported(records);

    // As export wrote it, and as a spreadsheet saves it with a byte order mark.
    for (const std::string& text : {csv, "\xEF\xBB\xBF" + csv}) {
        // Cases are matched to records by index below, so the import has to keep the order of the
        // rows in the file.
        const CaseImport import = readCaseCsv(text);
        // The message after << is evaluated only when the assertion fails, so front() is not
        // called on an empty list of problems.
        ASSERT_FALSE(import.refused()) << import.problemTexts().front();
        // A fatal check, because the loop below indexes import.cases with the positions of
        // records.
        ASSERT_EQ(import.cases.size(), records.size());
        for (std::size_t k = 0; k < records.size(); ++k) {
            const NamedCase& got = import.cases[k].namedCase;
            EXPECT_EQ(got.name, records[k].name()) << k;
            EXPECT_EQ(got.inputs, records[k].inputs()) << k;
            // Making the record anew compares all its bytes, so the name's length byte and the
            // filler after the name have to agree too, not just the decoded values.
            EXPECT_EQ(makeCaseRecord(got.name, got.inputs).bytes, records[k].bytes) << k;
        }
    }
}

// A file as export lays it out: its header, then rows of the default case's shown values with
// some changed, empty results.
class CsvFile {
  public:
    explicit CsvFile(std::string header) : text_(std::move(header)) {}
    // The name and the changed values go into the text exactly as given, without quoting. A caller
    // that wants a comma or a line end inside a field passes the quotes itself, as in "\"7,6\"".
    // Returning *this lets rows be chained.
    CsvFile& row(const std::string& name,
                 const std::vector<std::pair<InputId, std::string>>& changed = {}) {
        // The fields follow the order of inputTable(), which is also the order of the columns in
        // the exported header.
        std::vector<std::string> values;
        for (int i = 0; i < kInputCount; ++i)
            values.push_back(displayText(inputTable()[i], defaultCase().inputs.positions[i],
                                         plainNumberFormat()));
        // An InputId serves directly as the index of its value, which holds because the ids number
        // the inputs in table order. If an id is given twice, the later text stands.
        for (const auto& [id, value] : changed)
            values[static_cast<std::size_t>(id)] = value;
        text_ += name;
        for (const std::string& value : values)
            text_ += "," + value;
        // Each comma opens one more empty field. The header has 34 columns: the name, 17 inputs
        // and the 16 that these kOutputCount + 1 commas fill.
        text_ += std::string(kOutputCount + 1, ',') + "\r\n";
        return *this;
    }
    // Adds text with no line end of its own, so a test can build short rows, blank lines or a
    // quoted field that stays open.
    CsvFile& raw(const std::string& text) {
        text_ += text;
        return *this;
    }
    std::string text() const { return text_; }

  private:
    std::string text_;
};

struct AcceptRow {
    const char* label;
    std::string text;
    std::vector<std::string> names;
    std::vector<std::size_t> lines;
};

// problems is the complete list in the order reported, so a missing, extra or reordered problem
// fails the row.
struct RefuseRow {
    const char* label;
    std::string text;
    std::vector<std::string> problems;
};

// The rows vary the layout of the file but hold the default case's values throughout, which is why
// one comparison with defaultCase() serves them all. The second half varies the number texts
// instead.
TEST(CaseImport, AcceptsWhatSpreadsheetsWriteAndPositionsAreTheBoxsChecks) {
    const std::string header = exported({});
    // The 18 characters are "name,", "rationCharge" and its comma. This confirms that exported({})
    // yields the header that the rows below build on.
    ASSERT_EQ(header.substr(0, 18), "name,rationCharge,");
    const AcceptRow rows[] = {
        {"LF line ends, no final line end",
         "name,rationCharge,dayYard,BeginWt,EndWt,ADG,FeedCon,Shrink,Death,ProcCharge,Interest,"
         "PurchPrice,SellPrice,PregCheck,Vet,Haul,HaulS,Misc\nA,120,0,700,1120,3,7.6,1,0.5,5.25,"
         "12,82,75,0,5,6.75,0,2\nB,120,0,700,1120,3,7.6,1,0.5,5.25,12,82,75,0,5,6.75,0,2",
         {"A", "B"},
         {2, 3}},
        {"columns in another order, results dropped, a column of notes added",
         "Misc,notes,HaulS,Haul,Vet,PregCheck,SellPrice,PurchPrice,Interest,ProcCharge,Death,"
         "Shrink,FeedCon,ADG,EndWt,BeginWt,dayYard,rationCharge,name\r\n2,\"bought, March\",0,"
         "6.75,5,0,75,82,12,5.25,0.5,1,7.6,3,1120,700,0,120,Default Screen\r\n",
         {"Default Screen"},
         {2}},
        {"control characters in names, a line end and a NUL",
         CsvFile(header).row("\"a\nb\"").row(std::string("Nu\0l", 4)).text(),
         {"a\nb", std::string("Nu\0l", 4)},
         {2, 4}},
        {"quoted name, blank lines skipped",
         CsvFile(header).row("\"Two, \"\"here\"\"\"").raw("\r\n\n").row("After").text(),
         {"Two, \"here\"", "After"},
         {2, 5}},
    };
    for (const AcceptRow& row : rows) {
        SCOPED_TRACE(row.label);
        const CaseImport import = readCaseCsv(row.text);
        ASSERT_FALSE(import.refused()) << import.problemTexts().front();
        ASSERT_EQ(import.cases.size(), row.names.size());
        for (std::size_t k = 0; k < row.names.size(); ++k) {
            EXPECT_EQ(import.cases[k].namedCase.name, row.names[k]);
            EXPECT_EQ(import.cases[k].line, row.lines[k]);
            EXPECT_EQ(import.cases[k].namedCase.inputs, defaultCase().inputs);
        }
    }

    // Each value as the box reads it: blanks, exponents, ties to even, -0.
    const CaseImport typed = readCaseCsv(CsvFile(header)
                                             .row("Typed", {{InputId::dailyGain, " 0.35 "},
                                                            {InputId::processingCharge, ".5e1"},
                                                            {InputId::haulToFeedlot, "1.005"},
                                                            {InputId::miscellaneous, "-0"},
                                                            {InputId::beginWeight, "  650"}})
                                             .text());
    ASSERT_EQ(typed.cases.size(), 1u);
    const BudgetInputs& got = typed.cases[0].namedCase.inputs;
    // ADG counts in tenths, so 0.35 lies between positions 3 and 4. The double nearest to 0.35 is
    // slightly below it.
    EXPECT_EQ(got[InputId::dailyGain], 3);
    // .5e1 is 5, and this input counts in hundredths, so its position is 500.
    EXPECT_EQ(got[InputId::processingCharge], 500);
    // 1.005 lies between the positions 100 and 101 and has to land on 100.
    EXPECT_EQ(got[InputId::haulToFeedlot], 100);
    EXPECT_EQ(got[InputId::miscellaneous], 0);
    EXPECT_EQ(got[InputId::beginWeight], 650);
}

// Each bad row follows a valid one, so the test shows that a sound row is not imported when
// another row has a problem.
TEST(CaseImport, AnyProblemRefusesTheWholeFileSayingWhere) {
    const std::string header = exported({});
    // row() returns a reference to the temporary CsvFile, and good copies it before the temporary
    // ends. The rows below copy good in turn, so none of them sees another's additions.
    const CsvFile good = CsvFile(header).row("Good");
    // The whole reason given for a daily gain out of range: the input's invalid line and range
    // line, joined by a comma.
    const std::string adg = std::string(inputDef(InputId::dailyGain).invalidLine) + ", " +
                            std::string(inputDef(InputId::dailyGain).rangeLine);
    const RefuseRow rows[] = {
        {"a value out of range",
         CsvFile(good).row("High", {{InputId::dailyGain, "10.01"}}).text(),
         {"line 3, column 6 (ADG): " + adg}},
        {"a letter",
         CsvFile(good).row("L", {{InputId::rationCharge, "12O"}}).text(),
         {"line 3, column 2 (rationCharge): '12O' is not a valid floating point value"}},
        {"a decimal comma, and a weight with decimals",
         CsvFile(good)
             .row("C", {{InputId::feedConversion, "\"7,6\""}, {InputId::endWeight, "1120.0"}})
             .text(),
         {"line 3, column 5 (EndWt): '1120.0' is not a valid integer value",
          "line 3, column 7 (FeedCon): '7,6' is not a valid floating point value"}},
        {"an empty value and an empty name",
         CsvFile(good).row("", {{InputId::veterinary, ""}}).text(),
         {"line 3, column 1 (name): Please enter a name", "line 3, column 15 (Vet): no value"}},
        {"a value too large for a double",
         CsvFile(good).row("O", {{InputId::miscellaneous, "1e400"}}).text(),
         {"line 3, column 18 (Misc): Floating point overflow"}},
        {"a short row",
         CsvFile(good).raw("Short,120,0,700\r\n").text(),
         {"line 3: 4 fields where the header has 34"}},
        {"a missing column",
         "name,rationCharge,dayYard,BeginWt,EndWt,FeedCon,Shrink,Death,ProcCharge,Interest,"
         "PurchPrice,SellPrice,PregCheck,Vet,Haul,HaulS\r\nA,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n",
         {"line 1: no column \"ADG\", \"Misc\""}},
        {"a column twice",
         "name,ADG," + header.substr(5),
         {"line 1, column 7: a second column \"ADG\""}},
        {"a quoted field never closed",
         CsvFile(good).raw("\"Open,120\r\n").text(),
         {"line 3, column 1: the quoted field is not closed"}},
        {"text after a closing quote",
         CsvFile(good).raw("\"Shut\"x,1\r\n").row("Next").text(),
         {"line 3, column 1: text after the closing quote"}},
        {"a quote inside a plain field",
         CsvFile(good).raw("Mid\"dle,1\r\n").text(),
         {"line 3, column 1: a quote inside a field that does not begin with one"}},
        {"a problem after a name over three lines",
         CsvFile(good).row("\"a\nb\r\nc\"").row("Late", {{InputId::dailyGain, "0"}}).text(),
         {"line 6, column 6 (ADG): " + adg}},
        {"a control character in the text",
         CsvFile(good).row("X", {{InputId::veterinary, "\"5\n\""}}).text(),
         {"line 3, column 15 (Vet): '5\\x0A' is not a valid floating point value"}},
        {"bytes that are not UTF-8, and a C1 control",
         CsvFile(good).row("X", {{InputId::veterinary, "5\xFF\xC2\x85"}}).text(),
         {"line 3, column 15 (Vet): '5\\xFF\\u0085' is not a valid floating point value"}},
        {"a byte order mark after the start",
         CsvFile(good).row("\xEF\xBB\xBFMarked").text(),
         {"line 3, column 1 (name): a byte order mark, which may stand only at the very start of "
          "the file"}},
        {"lines that end with CR alone",
         "name,rationCharge,dayYard,BeginWt,EndWt,ADG,FeedCon,Shrink,Death,ProcCharge,Interest,"
         "PurchPrice,SellPrice,PregCheck,Vet,Haul,HaulS,Misc\rA,120,0,700,1120,3,7.6,1,0.5,5.25,"
         "12,82,75,0,5,6.75,0,2\r",
         {"line 1: a line ends with CR alone (lines end with CR LF or LF)",
          "line 2: a line ends with CR alone (lines end with CR LF or LF)"}},
        {"nothing at all", "", {"line 1: no header line"}},
    };
    for (const RefuseRow& row : rows) {
        SCOPED_TRACE(row.label);
        const CaseImport import = readCaseCsv(row.text);
        EXPECT_TRUE(import.refused());
        // Empty even where the file also holds a valid row: a file is imported whole or not at
        // all.
        EXPECT_TRUE(import.cases.empty());
        EXPECT_EQ(import.problemTexts(), row.problems);
    }
}

// The list of texts is bounded while the count is not, so a file with a great many faults still
// gives a short report with a true total.
TEST(CaseImport, ProblemsBeyondTheFirstHundredAreCounted) {
    CsvFile file(exported({}));
    // Each row has exactly one problem, a shrink of 11. The repeated name adds none, or the count
    // below would be above 150.
    for (int k = 0; k < 150; ++k)
        file.row("Bad", {{InputId::shrink, "11"}});
    const CaseImport import = readCaseCsv(file.text());
    EXPECT_EQ(import.problemCount, 150u);
    const std::vector<std::string> texts = import.problemTexts();
    // One hundred problems in full and one closing line for the other 50.
    ASSERT_EQ(texts.size(), 101u);
    EXPECT_EQ(texts.front().substr(0, 24), "line 2, column 8 (Shrink");
    EXPECT_EQ(texts.back(), "... and 50 more problems");
    // The summary gives the full 150, not the number of texts kept.
    EXPECT_EQ(import.refusalSummary("in.csv"), "Nothing was imported: 150 problems in in.csv");
}

} // namespace
} // namespace varelto
