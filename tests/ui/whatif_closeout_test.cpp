// The Closeout tab in the window: the saved case chosen as the budget beside the form, the
// table and the bars live as the form changes, the words a screen reader hears, and its Help.

#include "analysis/closeout.h"
#include "cases/case_store.h"
#include "interchange/case_record.h"
#include "screen/whatif_closeout.h"
#include "ui/whatif_pane.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace varelto::testing {
namespace {

class WhatIfCloseout : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        form->resize(1920, 1000);
        pane()->setFormWidth(1342); // room for the pane beside the form
    }
    WhatIfPane* pane() const { return probe().whatIfPane(); }
    template <class W> W* inPane(const char* name) const {
        W* w = pane()->findChild<W*>(name);
        if (!w) ADD_FAILURE() << "no control named " << name;
        return w;
    }
    void save(const std::string& name, const BudgetInputs& inputs) {
        CaseStore store(folder.casePath());
        store.openCaseFile();
        store.appendCase(makeCaseRecord(name, inputs));
        store.closeCaseFile();
    }
    BudgetInputs positions() const {
        BudgetInputs inputs;
        for (int i = 0; i < kInputCount; ++i)
            inputs.positions[i] = probe().spinner(static_cast<InputId>(i))->position();
        return inputs;
    }
};

TEST_F(WhatIfCloseout, ChosenBudgetBesideTheFormLiveAsTheFormChanges) {
    BudgetInputs sold = defaultCase().inputs;
    sold[InputId::sellingPrice] = 7800; // the budget hoped for more than the form holds
    save("Hoped", sold);
    start();
    pane()->tabs()->setCurrentIndex(WhatIfPane::closeoutTab);
    EXPECT_EQ(pane()->tabs()->tabText(WhatIfPane::closeoutTab), "Closeout");
    auto* budget = inPane<QComboBox>("CloseoutBudget");
    ASSERT_EQ(budget->count(), 1);
    EXPECT_EQ(budget->itemText(0), "Hoped");
    EXPECT_EQ(budget->accessibleName(), "Budget (a saved case)");
    // Nothing chosen yet: the tab says what to do, and shows no table.
    auto* empty = inPane<QLabel>("CloseoutEmpty");
    auto* table = inPane<QTableWidget>("CloseoutTable");
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text().toStdString(), kCloseoutChooseText);
    EXPECT_FALSE(table->isVisible());

    budget->setCurrentIndex(0);
    ASSERT_TRUE(table->isVisible());
    EXPECT_FALSE(empty->isVisible());
    ASSERT_EQ(table->rowCount(), kInputCount + kOutputCount);
    const int sell = static_cast<int>(InputId::sellingPrice);
    EXPECT_EQ(table->item(sell, 1)->text(), "78");
    EXPECT_EQ(table->item(sell, 2)->text(), "75");
    EXPECT_EQ(table->item(sell, 3)->text(), "-3");
    EXPECT_EQ(table->item(sell, 3)->data(Qt::AccessibleTextRole).toString(),
              "Selling price ($ per CWT): budget 78, actual 75, difference -3");

    // The form changes: the tab follows at once, as the screen model computes it.
    probe().spinner(InputId::deathLoss)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const BudgetInputs actual = positions();
    ASSERT_NE(actual, defaultCase().inputs);
    const CloseoutView want = closeoutView(NamedCase{"Hoped", sold}, true, actual, usEnglish());
    ASSERT_EQ(want.bars.size(), std::size_t{kDriverCount});
    for (int r = 0; r < kDriverCount; ++r) {
        auto* bar = inPane<QWidget>(QString("CloseoutBar%1").arg(r).toUtf8().constData());
        EXPECT_EQ(bar->accessibleName().toStdString(),
                  want.bars[static_cast<std::size_t>(r)].spoken);
        EXPECT_TRUE(bar->focusPolicy() & Qt::TabFocus) << r; // reached by the keyboard
    }
    EXPECT_TRUE(want.bars.back().spoken.starts_with("Selling price: $3.00 a CWT lower than "
                                                    "budgeted cost $"));
    EXPECT_EQ(inPane<QLabel>("CloseoutTotal")->text().toStdString(),
              want.total.caption + ": " + want.total.amount);
    EXPECT_TRUE(errors.isEmpty());

    // Print puts the closeout's page on the printer chosen, as the report's Print does.
    const QString pdf = folder.path("closeout.pdf");
    services.printDialog = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    QTest::mouseClick(inPane<QPushButton>("CloseoutPrint"), Qt::LeftButton);
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly)) << pdf.toStdString();
    EXPECT_TRUE(printed.readAll().startsWith("%PDF"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(WhatIfCloseout, NoSavedCasesAndHelpOnTheSplit) {
    start();
    pane()->tabs()->setCurrentIndex(WhatIfPane::closeoutTab);
    EXPECT_EQ(inPane<QLabel>("CloseoutEmpty")->text().toStdString(), kCloseoutNoCasesText);
    QTest::mouseClick(inPane<QPushButton>("WhatIfHelp"), Qt::LeftButton);
    const QString help = find<QPlainTextEdit>(Control::messageArea)->toPlainText();
    EXPECT_TRUE(help.contains("512 budgets")) << help.toStdString();
    EXPECT_TRUE(help.contains("the order of the list does not change it"));
}

} // namespace
} // namespace varelto::testing
