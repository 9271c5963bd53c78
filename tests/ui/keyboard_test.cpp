// The window by keyboard alone: Tab goes through the form and every tab of the what-if pane
// once and comes back, entering each table once; the arrows move inside a table; the Files
// panel and the messages the user asks for take the focus and give it back.

#include "window_fixture.h"

#include "ui/whatif_pane.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>

#include <set>

namespace varelto::testing {
namespace {

class Keys : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        form->resize(1920, 1000);
        pane()->setFormWidth(1342); // the pane beside the form
        start();
    }
    WhatIfPane* pane() const { return probe().whatIfPane(); }
    static QWidget* focus() { return QApplication::focusWidget(); }
    static void press(Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(focus(), key, mods);
    }

    // The controls Tab (or Shift+Tab) reaches from the focused one until it comes back, in
    // order; empty if it never comes back.
    static std::vector<QWidget*> walk(Qt::Key key) {
        QWidget* from = focus();
        std::vector<QWidget*> reached;
        for (int k = 0; k < 200; ++k) {
            press(key);
            if (focus() == from) return reached;
            reached.push_back(focus());
        }
        return {};
    }
};

std::string describe(const QWidget* w) {
    return w ? (w->metaObject()->className() + QString(' ') + w->objectName()).toStdString()
             : "nothing";
}

// Each tab in turn: Tab from the first box reaches every control of the pane exactly once,
// each table as one stop, and comes back to the box; Shift+Tab walks the same way back.
TEST_F(Keys, TabGoesThroughEachTabOfThePaneOnceAndBackToTheForm) {
    for (int tab = 0; tab < pane()->tabs()->count(); ++tab) {
        pane()->tabs()->setCurrentIndex(tab);
        const std::string name = pane()->tabs()->tabText(tab).toStdString();
        QWidget* first = probe().edit(InputId::rationCharge);
        first->setFocus();
        const std::vector<QWidget*> forth = walk(Qt::Key_Tab);
        ASSERT_FALSE(forth.empty()) << name << ": Tab never came back to the form";
        EXPECT_EQ(std::set<QWidget*>(forth.begin(), forth.end()).size(), forth.size())
            << name << ": a control reached twice";
        std::vector<QWidget*> inPane;
        for (QWidget* w : forth)
            if (pane()->isAncestorOf(w)) inPane.push_back(w);
        // Every control of the shown tab that takes Tab is reached: the tables among them.
        QWidget* page = pane()->tabs()->currentWidget();
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                !w->focusProxy()) {
                EXPECT_NE(std::find(inPane.begin(), inPane.end(), w), inPane.end())
                    << name << ": " << describe(w) << " not reached";
            }
        }

        first->setFocus();
        const std::vector<QWidget*> back = walk(Qt::Key_Backtab);
        ASSERT_FALSE(back.empty()) << name << ": Shift+Tab never came back to the form";
        EXPECT_TRUE(std::equal(back.rbegin(), back.rend(), forth.begin(), forth.end()))
            << name << ": Shift+Tab is not Tab backwards";
        EXPECT_FALSE(qobject_cast<QAbstractItemView*>(back.front()))
            << name << ": Shift+Tab from the form lands in " << describe(back.front());
    }
}

// Inside a table the arrows move from cell to cell; Tab leaves it at once.
TEST_F(Keys, ArrowsMoveInsideEveryTableAndTabLeavesIt) {
    for (const auto& [tab, name] : {std::pair{WhatIfPane::sensitivityTab, "SensitivityGrid"},
                                    std::pair{WhatIfPane::riskTab, "RiskTable"}}) {
        pane()->tabs()->setCurrentIndex(tab);
        auto* table = pane()->findChild<QTableWidget*>(name);
        ASSERT_TRUE(table) << name;
        // figured in a worker
        EXPECT_TRUE(QTest::qWaitFor([table] { return table->columnCount() > 1; }));
        ASSERT_GT(table->columnCount(), 1) << name;
        table->setFocus();
        table->setCurrentCell(0, 0);
        press(Qt::Key_Down);
        press(Qt::Key_Right);
        EXPECT_EQ(table->currentRow(), 1) << name;
        EXPECT_EQ(table->currentColumn(), 1) << name;
        press(Qt::Key_Tab);
        EXPECT_NE(focus(), table) << name << ": Tab stays in the table";
        press(Qt::Key_Backtab);
        EXPECT_EQ(focus(), table) << name;
        press(Qt::Key_Backtab);
        EXPECT_NE(focus(), table) << name << ": Shift+Tab stays in the table";
    }
}

// Files opens its panel with the focus on its sheets' tabs, Tab goes on to the list; Tab then
// reaches the panel's controls and leaves them again, whichever tab the pane shows.
TEST_F(Keys, FilesPutsTheFocusInItsPanelReachedByTabBesideTheRiskTab) {
    pane()->tabs()->setCurrentIndex(WhatIfPane::riskTab);
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        QWidget* files = find(Control::filesButton);
        files->setFocus();
        ASSERT_EQ(focus(), files);
        press(key);
        QWidget* panel = find(Control::filesPanel);
        ASSERT_TRUE(panel->isVisible()) << "key " << key;
        EXPECT_TRUE(panel->isAncestorOf(focus())) << "key " << key;
        press(Qt::Key_Tab);
        EXPECT_EQ(focus(), find(Control::openList)) << "Tab from the sheets' tabs";

        probe().edit(InputId::rationCharge)->setFocus();
        const std::vector<QWidget*> forth = walk(Qt::Key_Tab);
        ASSERT_FALSE(forth.empty()) << "Tab never came back with the Files panel open";
        EXPECT_TRUE(std::any_of(forth.begin(), forth.end(), [panel](QWidget* w) {
            return panel->isAncestorOf(w);
        })) << "the open Files panel is not reached by Tab";
        find(Control::openList)->setFocus();
        QTest::keyClick(find(Control::openList), Qt::Key_Down); // CLICK TO CLOSE
        QTest::keyClick(find(Control::openList), Qt::Key_Space);
        EXPECT_FALSE(panel->isVisible());
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A message the user asks for puts the focus on its OK, which a screen reader hears with the
// text; Esc, Enter or OK close it and the focus goes back where it was. A message that comes
// while typing leaves the focus in the box.
TEST_F(Keys, AMessageAskedForTakesTheFocusAndEscClosesIt) {
    auto* ok = find<QPushButton>(Control::messageOkButton);
    auto* memo = find<QPlainTextEdit>(Control::messageArea);
    struct Ask {
        const char* what;
        QWidget* from;
        Qt::Key closeWith;
    };
    for (const Ask& ask :
         {Ask{"Help", find(Control::helpButton), Qt::Key_Escape},
          Ask{"About", find(Control::aboutButton), Qt::Key_Return},
          Ask{"the pane's ?", pane()->findChild<QWidget*>("WhatIfHelp"), Qt::Key_Escape},
          Ask{"a caption", probe().edit(InputId::sellingPrice), Qt::Key_Space}}) {
        ask.from->setFocus();
        if (qobject_cast<QPushButton*>(ask.from))
            press(Qt::Key_Space);
        else
            QTest::mouseClick(caption(InputId::sellingPrice), Qt::LeftButton);
        ASSERT_TRUE(messageShown()) << ask.what;
        EXPECT_EQ(focus(), ok) << ask.what << ": the message did not take the focus";
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(ok);
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->text(QAccessible::Name), "OK");
        EXPECT_EQ(spoken->text(QAccessible::Description), memo->toPlainText()) << ask.what;
        EXPECT_FALSE(memo->toPlainText().isEmpty());
        press(ask.closeWith);
        EXPECT_FALSE(messageShown()) << ask.what << " stays after key " << ask.closeWith;
        EXPECT_EQ(focus(), ask.from) << ask.what << ": the focus did not go back";
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A refused value's message closes with Esc in the box, the value kept; its OK gives the focus
// back to the refused box.
TEST_F(Keys, EscOrOkClosesTheRetryMessageAndTheFocusStaysInTheRefusedBox) {
    for (const Qt::Key close : {Qt::Key_Escape, Qt::Key_Space}) {
        type(InputId::sellingPrice, "190", true);
        ASSERT_TRUE(messageShown()) << "190 in the selling price";
        EditBox* box = probe().edit(InputId::sellingPrice);
        ASSERT_EQ(focus(), box);
        if (close == Qt::Key_Escape) {
            press(Qt::Key_Escape);
        } else {
            find(Control::messageOkButton)->setFocus();
            press(close);
        }
        EXPECT_FALSE(messageShown()) << "key " << close;
        EXPECT_EQ(focus(), box) << "key " << close;
        EXPECT_EQ(box->text(), "190") << "key " << close;
    }
}

// The exit box takes the focus on No, answers Return on the focused button and Esc as No,
// takes every key while it shows (nothing under it is reachable), and gives the focus back.
TEST_F(Keys, TheExitBoxAsksWithTheFocusAndNothingUnderItTakesKeys) {
    QWidget* exit = find(Control::exitButton);
    QWidget* box = find(Control::exitBox);
    for (const Qt::Key answer : {Qt::Key_Return, Qt::Key_Escape}) {
        exit->setFocus();
        press(Qt::Key_Space);
        ASSERT_TRUE(box->isVisible());
        EXPECT_EQ(focus(), find(Control::exitNoButton));
        for (int k = 0; k < 4; ++k) {
            press(Qt::Key_Tab);
            EXPECT_TRUE(box->isAncestorOf(focus()))
                << "Tab left the exit box for " << describe(focus());
        }
        EXPECT_FALSE(probe().edit(InputId::interestRate)->isEnabled());
        QTest::keyClick(form.get(), Qt::Key_F9);
        EXPECT_FALSE(pane()->hasFocus() || pane()->isAncestorOf(focus()));
        find(Control::exitNoButton)->setFocus();
        press(answer);
        EXPECT_FALSE(box->isVisible()) << "key " << answer;
        EXPECT_EQ(focus(), exit) << "key " << answer;
        EXPECT_TRUE(probe().edit(InputId::interestRate)->isEnabled());
    }
    // Return on a focused Yes ends the program.
    exit->setFocus();
    press(Qt::Key_Return);
    find(Control::exitYesButton)->setFocus();
    press(Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
}

// Esc closes the Files panel from any of its controls, the focus back on Files; Enter in the
// name box saves as SAVE does.
TEST_F(Keys, EscClosesTheFilesPanelAndEnterInTheNameBoxSaves) {
    QWidget* files = find(Control::filesButton);
    QWidget* panel = find(Control::filesPanel);
    files->setFocus();
    press(Qt::Key_Space);
    ASSERT_TRUE(panel->isVisible());
    press(Qt::Key_Tab); // the list
    press(Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(focus(), files);

    press(Qt::Key_Space);
    auto* tabs = find<QTabWidget>(Control::filesPanel);
    tabs->setCurrentWidget(find(Control::saveSheet));
    auto* name = find<QLineEdit>(Control::saveNameEdit);
    name->setFocus();
    QTest::keyClicks(name, "Steers");
    press(Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    files->setFocus();
    press(Qt::Key_Space);
    tabs->setCurrentWidget(find(Control::openSheet));
    auto* list = find<QAbstractItemView>(Control::openList);
    QStringList names;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        names << list->model()->index(r, 0).data().toString();
    EXPECT_TRUE(names.contains("Steers")) << names.join(", ").toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A message box over the window hands the keyboard back to the control that had it.
TEST_F(Keys, TheFocusComesBackAfterTheErrorBox) {
    services.hasPrinter = [] { return false; };
    QWidget* print = find(Control::printButton);
    print->setFocus();
    QWidget* other = probe().edit(InputId::interestRate);
    services.showErrorHook = [other] { other->setFocus(); }; // the box takes the focus away
    press(Qt::Key_Space);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(focus(), print);
    EXPECT_TRUE(form->isActiveWindow());
}

} // namespace
} // namespace varelto::testing
