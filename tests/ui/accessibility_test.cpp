// What a screen reader is told about the form: each box and spinner named by its caption, the
// spinner's value read and set as the shown value, each result amount read with its caption.

#include "window_fixture.h"

#include "model/budget.h"
#include "ui/contrast.h"
#include "ui/whatif_pane.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <QAccessible>
#include <QAccessibleInterface>

namespace varelto::testing {
namespace {

QAccessibleInterface* accessible(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface)
        ADD_FAILURE() << "no accessible interface for " << widget->objectName().toStdString();
    return iface;
}

TEST_F(WindowTest, EveryBoxAndSpinnerIsNamedByItsCaption) {
    start();
    for (int i = 0; i < kInputCount; ++i) {
        const auto id = static_cast<InputId>(i);
        const QString spoken = qs(inputDef(id).caption).simplified();
        const std::string what = spoken.toStdString();
        QAccessibleInterface* box = accessible(probe().edit(id));
        QAccessibleInterface* spin = accessible(probe().spinner(id));
        ASSERT_TRUE(box && spin);
        EXPECT_EQ(box->text(QAccessible::Name), spoken);
        EXPECT_EQ(box->text(QAccessible::Value), boxText(id)) << what;
        EXPECT_EQ(spin->text(QAccessible::Name), spoken + ", adjust");
        EXPECT_EQ(spin->role(), QAccessible::SpinBox);
        EXPECT_EQ(spin->text(QAccessible::Value), boxText(id)) << what;
        ASSERT_NE(spin->valueInterface(), nullptr);
        EXPECT_DOUBLE_EQ(spin->valueInterface()->currentValue().toDouble(),
                         shownValue(inputDef(id), position(id)));
        // The caption labels its box: a screen reader finds the pair either way.
        const auto labelledBy = box->relations(QAccessible::Label);
        ASSERT_EQ(labelledBy.size(), 1) << what;
        EXPECT_EQ(labelledBy.first().first->object(), caption(id));
    }
}

// Setting a value through the accessibility interface runs the same chain as the user's own
// change: box and spinner agree, the results follow, a value out of range is refused.
TEST_F(WindowTest, ValuesSetThroughTheAccessibilityInterfaceActAsTheUsersOwn) {
    start();
    QAccessibleInterface* spin = accessible(probe().spinner(InputId::rationCharge));
    ASSERT_TRUE(spin && spin->valueInterface());
    spin->valueInterface()->setCurrentValue(130.0);
    EXPECT_EQ(position(InputId::rationCharge), 13000);
    EXPECT_EQ(boxText(InputId::rationCharge), "130");
    BudgetInputs now = defaultCase().inputs;
    now[InputId::rationCharge] = 13000;
    EXPECT_EQ(result(OutputId::netReturn),
              qs(computeBudget(now, usEnglish()).texts[static_cast<int>(OutputId::netReturn)]));

    spin->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(position(InputId::rationCharge), 13000 + inputDef(InputId::rationCharge).arrowStep);

    QAccessibleInterface* box = accessible(probe().edit(InputId::sellingPrice));
    ASSERT_TRUE(box && box->editableTextInterface());
    box->editableTextInterface()->replaceText(
        0, static_cast<int>(boxText(InputId::sellingPrice).size()), "80");
    EXPECT_EQ(position(InputId::sellingPrice), 8000);
    box->editableTextInterface()->replaceText(0, 2, "9999");
    EXPECT_TRUE(messageShown()) << "a value out of range is refused as when typed";
    EXPECT_EQ(position(InputId::sellingPrice), 8000);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WindowTest, EachResultAmountIsReadWithItsCaption) {
    start();
    for (int k = 0; k < kOutputCount; ++k) {
        const auto id = static_cast<OutputId>(k);
        QAccessibleInterface* value = accessible(probe().valueLabel(id));
        ASSERT_TRUE(value);
        const QString caption = qs(outputTable()[k].caption).simplified();
        EXPECT_EQ(value->text(QAccessible::Name), caption + ", " + result(id).trimmed());
        EXPECT_FALSE(value->text(QAccessible::Description).isEmpty()) << caption.toStdString();
    }
    EXPECT_EQ(
        accessible(probe().valueLabel(OutputId::breakEvenSelling))->text(QAccessible::Description),
        "Break-Even Prices ($ per CWT)");
    // The name follows the amount.
    arrow(InputId::sellingPrice, true);
    EXPECT_EQ(accessible(probe().valueLabel(OutputId::netReturn))->text(QAccessible::Name),
              "Gross Returns Minus Costs, " + result(OutputId::netReturn).trimmed());
}

// Each drop-down of the pane is named by its label, its value the choice; each Risk box
// is described by its unit, not by the grey hint; the Files panel's lists and SAVE box are named.
TEST_F(WindowTest, DropDownsRiskBoxesAndTheFilesPanelAreNamedByWhatTheyAre) {
    form->resize(1920, 1000);
    WhatIfPane* pane = probe().whatIfPane();
    pane->setFormWidth(1342);
    start();
    const QList<QComboBox*> dropDowns = pane->findChildren<QComboBox*>();
    EXPECT_EQ(dropDowns.size(), 7); // with the Closeout tab's budget
    for (QComboBox* combo : dropDowns) {
        ASSERT_FALSE(combo->accessibleName().isEmpty()) << combo->objectName().toStdString();
        QAccessibleInterface* spoken = accessible(combo);
        ASSERT_TRUE(spoken);
        EXPECT_EQ(spoken->role(), QAccessible::ComboBox);
        EXPECT_EQ(spoken->text(QAccessible::Name), combo->accessibleName());
        EXPECT_EQ(spoken->text(QAccessible::Value), combo->currentText());
        ASSERT_EQ(spoken->childCount(), 1);
        EXPECT_EQ(spoken->child(0)->childCount(), combo->count()) << "the choices, listed";
    }
    auto* rowsStep = pane->findChild<QComboBox*>("RowsStep");
    ASSERT_TRUE(rowsStep && rowsStep->count() > 1);
    rowsStep->setCurrentIndex(1);
    EXPECT_EQ(accessible(rowsStep)->text(QAccessible::Name), "Rows: step");
    EXPECT_EQ(accessible(rowsStep)->text(QAccessible::Value), rowsStep->itemText(1));

    const QList<QLineEdit*> riskBoxes =
        pane->tabs()->widget(WhatIfPane::riskTab)->findChildren<QLineEdit*>();
    EXPECT_EQ(riskBoxes.size(), 10);
    for (QLineEdit* box : riskBoxes) {
        const QString description = accessible(box)->text(QAccessible::Description);
        const std::string what = box->objectName().toStdString();
        EXPECT_FALSE(description.isEmpty()) << what;
        EXPECT_NE(description, box->placeholderText()) << what;
    }
    EXPECT_EQ(
        accessible(pane->findChild<QLineEdit*>("RiskPutStrike"))->text(QAccessible::Description),
        "$ per CWT");
    EXPECT_EQ(
        accessible(pane->findChild<QLineEdit*>("RiskVolatility"))->text(QAccessible::Description),
        "% a year");

    probe().onFilesClicked();
    for (Control named : {Control::openList, Control::saveNameEdit, Control::deleteList})
        EXPECT_FALSE(accessible(find(named))->text(QAccessible::Name).isEmpty()) << nameOf(named);
    EXPECT_TRUE(errors.isEmpty());
}

// The current cell or item of every table and list, in the window and in the pane beside it or
// as a window of its own, is text at 4.5:1 or better on its highlight.
TEST_F(WindowTest, TheSelectionInEveryTableAndListIsReadableText) {
    WhatIfPane* pane = probe().whatIfPane();
    for (const int formWidth : {1342, 1800}) { // docked, then a window of its own
        form->resize(1920, 1000);
        pane->setFormWidth(formWidth);
        QList<QAbstractItemView*> views = form->findChildren<QAbstractItemView*>();
        views += pane->findChildren<QAbstractItemView*>();
        EXPECT_GE(views.size(), 5);
        for (const QAbstractItemView* view : views)
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
                const QPalette& p = view->palette();
                EXPECT_GE(contrastRatio(p.color(group, QPalette::HighlightedText),
                                        p.color(group, QPalette::Highlight)),
                          4.5)
                    << view->objectName().toStdString() << (pane->isDocked() ? " docked" : "");
            }
    }
}

// The pane's cell text is black or white, whichever stands out more: 4.5:1 or better on any
// ground. Checked on a lattice over the whole RGB cube, and against known ratios.
TEST(Contrast, InkOnEveryGroundReachesFourAndAHalfToOne) {
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(contrastRatio(Qt::white, QColor(0x80, 0xa6, 0xcd)), 2.6, 0.1);
    EXPECT_EQ(inkOn(QColor(0x80, 0xa6, 0xcd)), QColor(Qt::black)); // the mid-blue cell
    EXPECT_EQ(inkOn(QColor(0xd0, 0x9b, 0x6c)), QColor(Qt::black)); // the orange cell
    EXPECT_EQ(inkOn(QColor(0x21, 0x66, 0xac)), QColor(Qt::white)); // the deepest blue
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                const QColor ground(r, g, b);
                EXPECT_GE(contrastRatio(inkOn(ground), ground), 4.5) << ground.name().toStdString();
            }
}

} // namespace
} // namespace varelto::testing
