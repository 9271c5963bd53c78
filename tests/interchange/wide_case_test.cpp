// A case saved under today's ranges travels as it is: a link and a CSV file exported under
// today's ranges carry its positions beyond the default ranges, and today's ranges are where
// they stop; exported under the default ranges it is brought into them, as it shows there.

#include "exported_csv.h"
#include "interchange/case_csv_import.h"
#include "interchange/case_link.h"
#include "interchange/case_record.h"
#include "interchange/case_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varelto {
namespace {

// Today's cattle: fed steers at $235, feeders at $310 per CWT, 1,550 lb, $25 of vet work.
BudgetInputs winterPen() {
    BudgetInputs inputs = defaultCase().inputs;
    inputs[InputId::sellingPrice] = 23500;
    inputs[InputId::purchasePrice] = 31000;
    inputs[InputId::beginWeight] = 1200;
    inputs[InputId::endWeight] = 1550;
    inputs[InputId::veterinary] = 2500;
    inputs[InputId::haulToSlaughter] = 20000;
    return inputs;
}

TEST(WideCase, ALinkCarriesItAsItIs) {
    const std::string link = caseLink("https://example.org/", "Winter pen", winterPen());
    EXPECT_NE(link.find(".1200.1550."), std::string::npos) << link;
    const CaseLinkRead read = readCaseLink(link);
    ASSERT_TRUE(read.linked) << read.problem;
    EXPECT_EQ(read.linked->name, "Winter pen");
    EXPECT_EQ(read.linked->inputs, winterPen());
    EXPECT_EQ(caseLink("https://example.org/", read.linked->name, read.linked->inputs), link);
}

TEST(WideCase, ACsvFileCarriesItAsItIs) {
    BudgetInputs top;
    for (std::size_t i = 0; i < kInputCount; ++i)
        top.positions[i] = inputTable(RangeSet::today)[i].maxPos;
    const std::vector<CaseRecord> records{makeCaseRecord("Winter pen", winterPen()),
                                          makeCaseRecord("Today's tops", top)};
    const std::string csv = exported(records, RangeSet::today);
    EXPECT_NE(csv.find("Winter pen,120,0,1200,1550,3,7.6,1,0.5,5.25,12,310,235,0,25,6.75,200,2,"),
              std::string::npos)
        << csv;
    const CaseImport import = readCaseCsv(csv, RangeSet::today);
    ASSERT_FALSE(import.refused()) << import.problemTexts().front();
    ASSERT_EQ(import.cases.size(), 2U);
    EXPECT_EQ(import.cases[0].namedCase.inputs, winterPen());
    EXPECT_EQ(import.cases[1].namedCase.inputs, top);
    EXPECT_EQ(makeCaseRecord("Winter pen", import.cases[0].namedCase.inputs).bytes,
              records[0].bytes);

    const CaseImport narrow = readCaseCsv(exported(records));
    ASSERT_FALSE(narrow.refused());
    EXPECT_EQ(narrow.cases[0].namedCase.inputs, clampedInputs(winterPen()));
}

// Beyond today's ranges a record is brought into them on export, and a CSV value or a link
// position there is refused with today's range.
TEST(WideCase, BeyondTodaysRangesIsBroughtInOrRefused) {
    BudgetInputs beyond = winterPen();
    beyond[InputId::sellingPrice] = 100001;
    const std::string csv = exported({makeCaseRecord("Beyond", beyond)}, RangeSet::today);
    EXPECT_EQ(readCaseCsv(csv, RangeSet::today).cases.at(0).namedCase.inputs[InputId::sellingPrice],
              100000);

    const std::string refusedCsv =
        exported({makeCaseRecord("Beyond", winterPen())}, RangeSet::today);
    std::string edited = refusedCsv;
    edited.replace(edited.find(",235,"), 5, ",1000.01,");
    const CaseImport import = readCaseCsv(edited, RangeSet::today);
    ASSERT_TRUE(import.refused());
    EXPECT_EQ(import.problemTexts().front(),
              "line 2, column 13 (SellPrice): Sell price is invalid, use a number between $0.00 "
              "and 1000.00");

    // A position changed in a link with a check breaks the check first: the range is read in a
    // link written before links carried one.
    const std::string checked = caseLinkFragment("Beyond", winterPen());
    const std::string fragment = "v1" + checked.substr(2, checked.rfind('.') - 2);
    const std::string tooFar = fragment.substr(0, fragment.rfind('.')) + ".20001";
    EXPECT_EQ(readCaseLink(tooFar).problem,
              "the link is damaged: the position of Misc, 20001, is outside its range 0 to "
              "20000");
}

} // namespace
} // namespace varelto
