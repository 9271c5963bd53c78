/*
 * Writes budget cases to a case file in a temporary folder, reads them back through a second store
 * and checks the summary made from each record. The main test mixes a default case, one with a
 * changed price and a non-ASCII name, and one whose budget fails partway, so order, values and
 * failure reporting are checked together. The other test covers a file to which no case was added.
 */
#include "cases/case_summaries.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace varelto {
namespace {

class CaseSummaries : public ::testing::Test {
  protected:
    std::string file() const { return folder_.path("varelto.dat"); }

    // GoogleTest builds a new fixture object for each test, so this member is constructed anew
    // each time.
    testing_support::TempFolder folder_{"varelto-summaries"};
};

TEST_F(CaseSummaries, EveryCaseInFileOrderWithItsResults) {
    BudgetInputs cheap = defaultCase().inputs;
    cheap[InputId::purchasePrice] = 7000;
    BudgetInputs noSale = defaultCase().inputs;
    noSale[InputId::endWeight] = 0; // the break-even selling price divides by zero
    {
        // This store is closed and destroyed before the second one opens the path, so the
        // summaries must come from the file.
        CaseStore store(file());
        store.openCaseFile();
        store.appendCase(makeCaseRecord("Default Screen", defaultCase().inputs));
        store.appendCase(makeCaseRecord("Steers \u00e0 70", cheap));
        // Repeats the first record's name: summaries are per record, so three are expected, not
        // two.
        store.appendCase(makeCaseRecord("Default Screen", noSale));
        store.closeCaseFile();
    }
    CaseStore store(file());
    store.openCaseFile();
    const std::vector<CaseSummary> all = caseSummaries(store, usEnglish());
    ASSERT_EQ(all.size(), 3u);

    EXPECT_EQ(all[0].name, "Default Screen");
    EXPECT_EQ(all[0].inputs, defaultCase().inputs);
    EXPECT_EQ(all[0].daysOnFeed.text, "142");
    EXPECT_EQ(all[0].totalCosts.text, "$245.57");
    EXPECT_EQ(all[0].netReturn.text, "$16.23");
    EXPECT_EQ(all[0].breakEvenSelling.text, "$73.55");
    EXPECT_EQ(all[0].breakEvenPurchase.text, "$84.32");
    EXPECT_FALSE(all[0].failure);

    EXPECT_EQ(all[1].name, "Steers \u00e0 70");
    EXPECT_EQ(all[1].inputs, cheap);
    const BudgetResults cheapBudget = computeBudget(cheap, usEnglish());
    EXPECT_EQ(all[1].netReturn.value, cheapBudget.value(OutputId::netReturn));
    EXPECT_EQ(all[1].breakEvenPurchase.text, cheapBudget.text(OutputId::breakEvenPurchase));

    // ASSERT stops the test here if there is no failure, since the next line dereferences it.
    ASSERT_TRUE(all[2].failure);
    EXPECT_EQ(all[2].failure->step, 14);
    // A failure at step 14 keeps the net return but leaves both break-even prices uncomputed.
    EXPECT_TRUE(all[2].netReturn.computed);
    EXPECT_FALSE(all[2].breakEvenSelling.computed);
    EXPECT_FALSE(all[2].breakEvenPurchase.computed);
    EXPECT_EQ(all[2].breakEvenSelling.text, "");

    // The visitor sees the same records, one by one.
    std::vector<std::string> names;
    forEachCaseSummary(store, usEnglish(), [&](const CaseSummary& s) { names.push_back(s.name); });
    EXPECT_EQ(names,
              (std::vector<std::string>{"Default Screen", "Steers \u00e0 70", "Default Screen"}));
}

TEST_F(CaseSummaries, EmptyFileGivesNoCases) {
    CaseStore store(file());
    store.openCaseFile();
    EXPECT_TRUE(caseSummaries(store, usEnglish()).empty());
}

} // namespace
} // namespace varelto
