// The what-if pane in the window: where it goes, F9, the title panel, its figures against the
// analysis library, what it remembers, and the Cases tab over a case file in a temporary folder.

#include "analysis/limits.h"
#include "analysis/pen.h"
#include "analysis/risk.h"
#include "analysis/sensitivity.h"
#include "cases/case_store.h"
#include "cli/cli.h"
#include "interchange/case_record.h"
#include "model/format.h"
#include "screen/help_texts.h"
#include "screen/whatif_targets.h"
#include "ui/main_window.h"
#include "ui/risk_chart.h"
#include "ui/whatif_chart.h"
#include "ui/whatif_pane.h"
#include "ui/whatif_risk_tab.h"
#include "ui/window_place.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QTabBar>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <string_view>

#include <algorithm>
#include <memory>
#include <sstream>

namespace varelto::testing {
namespace {

// A 1920-pixel window whose scaled form is 1342 wide: 578 pixels of room for the pane.
constexpr int kWideWindow = 1920;
constexpr int kFormWidth = 1342;

// Opens a real main window over a temporary folder, with the settings in an ini file there, and
// gives the tests short ways to drive the form and the pane. SetUp leaves the title panel up; a
// test calls start() to get past it. Services answer the dialogs and collect error messages in
// errors, which most tests expect to stay empty at the end.
class WhatIf : public ::testing::Test {
  protected:
    void SetUp() override {
        settings = std::make_unique<QSettings>(dir.path("varelto.conf"), QSettings::IniFormat);
        open(kWideWindow, kFormWidth);
    }
    // The form was given a plain pointer to the settings and was built from services and the
    // folder, so it goes first, while those still exist. The order of the fields below would do
    // the same; keep form last if fields are added.
    void TearDown() override { form.reset(); }

    // Assigning to form builds the new window before the old one is destroyed. Tests that reopen
    // therefore call form.reset() first, so that two windows never share the settings and the case
    // folder. The pane's place depends on both numbers: its room is windowWidth less formWidth,
    // 1920 - 1342 = 578 for the window SetUp opens.
    void open(int windowWidth, int formWidth, const LocaleFormat& fmt = usEnglish()) {
        form = std::make_unique<MainWindow>(fmt, services.make(dir, settings.get()));
        form->resize(windowWidth, 1000);
        form->show();
        // Focus and key tests need an active window, and nothing outside the test activates one
        // here.
        QApplication::setActiveWindow(form.get());
        pane()->setFormWidth(formWidth);
    }
    void start() { QTest::mouseClick(find<QPushButton>(Control::titleOkButton), Qt::LeftButton); }
    // The key goes to the form, whichever control has the focus. Tests that need a key to arrive
    // at the focused control send it to QApplication::focusWidget() instead.
    void f9() { QTest::keyClick(form.get(), Qt::Key_F9); }

    // Made anew at each call, so it looks into the window of the moment even after open() has
    // replaced the form.
    WindowProbe probe() const { return WindowProbe(*form); }
    WhatIfPane* pane() const { return probe().whatIfPane(); }
    // Looks under the form first, then under the pane. A name found in neither place records a
    // failure and gives null; the callers use the result at once, so a control renamed in the
    // window has to be renamed here too.
    template <class W = QWidget> W* find(const char* name) const {
        W* w = form->findChild<W*>(name);
        if (!w) w = pane()->findChild<W*>(name); // the pane may be a window of its own
        if (!w) ADD_FAILURE() << "no control named " << name;
        return w;
    }
    template <class W = QWidget> W* find(Control control) const { return find<W>(nameOf(control)); }
    QString text(const char* name) const { return find<QLabel>(name)->text(); }
    void showTab(WhatIfPane::Tab tab) { pane()->tabs()->setCurrentIndex(tab); }
    // Reads the raw integer positions of the spinners, not the prices and weights shown. The loop
    // index doubles as the InputId, so the result can go straight to the library functions that
    // the pane's figures are compared with.
    BudgetInputs positions() const {
        BudgetInputs inputs;
        for (int i = 0; i < kInputCount; ++i)
            inputs.positions[i] = probe().spinner(static_cast<InputId>(i))->position();
        return inputs;
    }
    // Steps the spinner through its slider action, the way an arrow press does, so the form's own
    // change handling runs. Setting a position directly needs applyPosition followed by
    // calcUpdate, as some tests below do.
    void arrow(InputId id, int times) {
        for (int k = 0; k < times; ++k)
            probe().spinner(id)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    // Formats with the library's own formatter and trims the spaces around the result, so it can
    // be compared with label and cell texts. US format is fixed here; tests in another locale call
    // formatMoney themselves.
    static QString money(double value) {
        return QString::fromStdString(formatMoney(value, usEnglish())).trimmed();
    }

    TempFolder dir;
    TestServices services;
    QStringList& errors = services.errors;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<MainWindow> form;
};

// --- where it goes, F9, the title panel ----------------------------------------------------

struct PlaceRow {
    const char* name;
    int windowWidth;
    int formWidth;
    bool docked;
};

// WhatIf already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring a second Test base.
class WhatIfPlace : public WhatIf, public ::testing::WithParamInterface<PlaceRow> {};

// Runs one script for both kinds of pane. The docked pane is visible after the title panel, hidden
// by the first F9 and back after the second; the pane in its own window goes through the opposite
// states. That is why the expectations alternate between row.docked and its negation.
TEST_P(WhatIfPlace, BesideTheFormWhenThereIsRoomElseItsOwnWindowAndF9TogglesBoth) {
    const PlaceRow& row = GetParam();
    // SetUp has already opened the wide window, which has to go before the row's own sizes are
    // tried.
    form.reset();
    open(row.windowWidth, row.formWidth);
    EXPECT_EQ(pane()->isDocked(), row.docked);
    EXPECT_EQ(pane()->isWindow(), !row.docked);

    EXPECT_FALSE(pane()->isVisible()) << "shown over the title panel";
    f9();
    EXPECT_FALSE(pane()->isVisible()) << "F9 reached under the title panel";

    start();
    // Beside the form it shows at once, filling the room; as a window it waits for F9.
    EXPECT_EQ(pane()->isVisible(), row.docked);
    if (row.docked) {
        EXPECT_EQ(pane()->geometry(),
                  QRect(row.formWidth, 0, row.windowWidth - row.formWidth, form->height()));
    }
    f9();
    EXPECT_EQ(pane()->isVisible(), !row.docked);
    if (!row.docked) {
        // A window of its own is placed in screen coordinates, so its frame, title bar included,
        // is held against the available area and not against the form.
        const QRect screen = form->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(pane()->frameGeometry()))
            << "the pane's own window leaves the screen";
    }
    f9();
    EXPECT_EQ(pane()->isVisible(), row.docked);
    // Two presses bring the pane back to where it started, which for an own window is hidden. It
    // is shown once more so that the tab bar below is measured while on screen.
    if (!pane()->isVisible()) f9();
    // On the screens users have, every tab is in view, without the tab bar's scroll arrows.
    if (std::string_view(row.name).starts_with("Screen")) {
        const QTabBar* bar = pane()->tabs()->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString();
    }
    EXPECT_TRUE(errors.isEmpty());
}

// The own window's place against every place on the screen, pixel by pixel: none covers less
// of the results, and the window lies wholly on the available area.
struct ClearRow {
    const char* name;
    // The part of the screen a window may use, in screen coordinates. It need not start at 0,0, as
    // the row with the offset 1920,30 shows.
    QRect available;
    // The client size asked for, without the frame. The placed window may be smaller: a height of
    // 900 plus 28 of frame cannot fit into 570, and the test demands that the outer rectangle
    // stays inside.
    QSize size;
    // The area to keep clear, in the same coordinates as available. A null rectangle means there
    // is nothing to avoid, and then any place covers 0.
    QRect results;
};

class PlaceClear : public ::testing::TestWithParam<ClearRow> {};

TEST_P(PlaceClear, CoversTheLeastOfTheResultsOnTheScreen) {
    const ClearRow& row = GetParam();
    // Left, top, right, bottom. The sides add 4 + 4 = 8 pixels to the width, the 8 in the width
    // check below, and top and bottom add 28 to the height.
    const QMargins frame(4, 24, 4, 4);
    // placeClear gives back the client rectangle, while what lies over the results on screen is
    // the framed window. The margins are added back before anything is measured.
    const QRect client = placeClear(row.available, row.size, frame, row.results);
    const QRect outer = client.marginsAdded(frame);
    EXPECT_TRUE(row.available.contains(outer)) << row.name;
    EXPECT_EQ(outer.width(), std::min(row.size.width() + 8, row.available.width()));
    const auto cover = [&](const QRect& r) {
        const QRect i = r.intersected(row.results);
        return i.isEmpty() ? 0 : i.width() * i.height();
    };
    int least = cover(outer);
    // Tries the same outer size at every second pixel in both directions and keeps the smallest
    // overlap. QRect's bottom() and right() are the last pixel inside, hence the + 1. For
    // Screen800 the outer size is 490 by 528, so x runs to 310 and y to 42; the top right corner
    // still covers 242 by 198 pixels of the results, and no place does better.
    for (int y = row.available.top(); y + outer.height() <= row.available.bottom() + 1; y += 2)
        for (int x = row.available.left(); x + outer.width() <= row.available.right() + 1; x += 2)
            least = std::min(least, cover(QRect(QPoint(x, y), outer.size())));
    EXPECT_EQ(cover(outer), least) << row.name << ": placed at " << outer.x() << "," << outer.y();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PlaceClear,
    ::testing::Values(
        // The scaled form fills the screen; its results box lies in the lower left.
        ClearRow{"Screen800", {0, 0, 800, 570}, {482, 500}, {29, 330, 523, 226}},
        ClearRow{"Screen1024", {0, 0, 1024, 738}, {512, 658}, {37, 424, 672, 290}},
        ClearRow{"Screen1366", {0, 0, 1366, 738}, {520, 658}, {37, 424, 672, 290}},
        ClearRow{"TallerThanTheScreen", {0, 0, 800, 570}, {482, 900}, {29, 330, 523, 226}},
        ClearRow{"ScreenAtAnOffset", {1920, 30, 1024, 738}, {512, 658}, {1957, 454, 672, 290}},
        ClearRow{"NothingToKeepClear", {0, 0, 800, 570}, {400, 400}, {}}),
    [](const ::testing::TestParamInfo<ClearRow>& row) { return row.param.name; });

// The room is the window's width less the form's: 578, 413, 320, 319 and 70 pixels. The third and
// fourth rows pin the limit, as 320 docks and 319 does not. A row's name matters too: one starting
// with "Screen" also has its tab titles checked against the tab bar.
INSTANTIATE_TEST_SUITE_P(Widths, WhatIfPlace,
                         ::testing::Values(PlaceRow{"Screen1920", 1920, 1342, true},
                                           PlaceRow{"Screen1366", 1366, 953, true},
                                           PlaceRow{"RoomExactly320", 1300, 980, true},
                                           PlaceRow{"Room319", 1300, 981, false},
                                           PlaceRow{"Screen1024", 1024, 954, false}),
                         [](const ::testing::TestParamInfo<PlaceRow>& row) {
                             return row.param.name;
                         });

// The five titles show whole where the pane is as wide as on a 1366-pixel screen, and the "?"
// covers none of them at any width the pane docks at.
TEST_F(WhatIf, TabTitlesShowWholeAndTheHelpButtonCoversNone) {
    start();
    // The wanted pane width is turned into a form width, so the window itself keeps its size: a
    // room of 405 means a form of 1920 - 405 = 1515.
    for (const int room : {kDockMinWidth, 405, 578}) {
        pane()->setFormWidth(kWideWindow - room);
        // Lets pending layout work finish, since the geometry read below would otherwise still
        // belong to the previous width.
        QApplication::processEvents();
        ASSERT_TRUE(pane()->isDocked()) << room;
        const QTabBar* bar = pane()->tabs()->tabBar();
        const QWidget* help = pane()->tabs()->cornerWidget();
        // tabRect is relative to the tab bar, whereas the help button's geometry is relative to
        // the tab widget. Shifting by the bar's position puts both in the same coordinates before
        // they are compared.
        const QRect last = bar->tabRect(bar->count() - 1).translated(bar->pos());
        EXPECT_LE(last.right(), help->geometry().left()) << room << ": the ? covers a title";
        EXPECT_TRUE(pane()->tabs()->rect().contains(help->geometry())) << room;
        // Below 405 pixels the titles may be shortened, so there the button's place is all that is
        // checked. From 405 on the bar must have at least the width it asks for.
        if (room >= 405) {
            EXPECT_GE(bar->width(), bar->sizeHint().width()) << room << ": titles shortened";
        }
    }
}

// Docking and being wanted are separate states. A change of width turns the pane from docked into
// a window and back without hiding it, while closing it clears wanted(), just as F9 would, so that
// the next F9 shows it again.
TEST_F(WhatIf, FollowsTheWindowWhenItsWidthChangesAndItsCloseButtonIsF9) {
    start();
    ASSERT_TRUE(pane()->isDocked());
    form->resize(1200, 800); // 142 pixels of room: a window of its own, still shown
    EXPECT_FALSE(pane()->isDocked());
    EXPECT_TRUE(pane()->isWindow());
    EXPECT_TRUE(pane()->isVisible());
    pane()->close();
    EXPECT_FALSE(pane()->isVisible());
    EXPECT_FALSE(pane()->wanted());
    f9();
    EXPECT_TRUE(pane()->isVisible());
    // With the old width back, the pane docks again, still shown, and starts at x = 1342, directly
    // to the right of the form.
    form->resize(kWideWindow, 1000);
    EXPECT_TRUE(pane()->isDocked());
    EXPECT_TRUE(pane()->isVisible());
    EXPECT_EQ(pane()->x(), kFormWidth);
}

// --- the keyboard --------------------------------------------------------------------------

TEST_F(WhatIf, F9AndEscMoveTheFocusIntoThePaneAndBackCtrlTabStepsItsTabs) {
    start();
    QWidget* box = probe().edit(InputId::sellingPrice);
    // Gives the focus a known home in the form. The rest of the test checks that hiding the pane,
    // or Esc, returns the focus to this very box.
    box->setFocus();
    const auto focusInPane = [this] {
        QWidget* focus = QApplication::focusWidget();
        return focus && pane()->isAncestorOf(focus);
    };
    // Sends the key to whatever has the focus at that moment, so a step that loses the focus or
    // sends it to the wrong place makes the following steps fail as well.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(QApplication::focusWidget(), k, mods);
    };
    f9(); // the docked pane showed at the start: F9 from the form hides it
    EXPECT_FALSE(pane()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), box);
    f9();
    ASSERT_TRUE(pane()->isVisible());
    EXPECT_TRUE(focusInPane()) << "F9 that shows the pane puts the focus in it";

    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        // Index of the tab that must be current after the key, not the number of tabs moved.
        int tab;
    };
    // The steps build on each other and start from tab 0, so their order matters. With six tabs,
    // Ctrl+Tab from 5 wraps to 0 and Ctrl+PageUp from 0 wraps back to 5. The focus must remain in
    // the pane after each step, or the next key would go to the form.
    for (const Step& step :
         {Step{Qt::Key_Tab, Qt::ControlModifier, 1}, Step{Qt::Key_PageDown, Qt::ControlModifier, 2},
          Step{Qt::Key_Tab, Qt::ControlModifier, 3}, Step{Qt::Key_Tab, Qt::ControlModifier, 4},
          Step{Qt::Key_Tab, Qt::ControlModifier, 5}, Step{Qt::Key_Tab, Qt::ControlModifier, 0},
          Step{Qt::Key_PageUp, Qt::ControlModifier, 5},
          Step{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 4}}) {
        key(step.key, step.mods);
        EXPECT_EQ(pane()->tabs()->currentIndex(), step.tab);
        EXPECT_TRUE(focusInPane());
    }
    key(Qt::Key_Tab); // into the tab's own controls, still in the pane
    EXPECT_TRUE(focusInPane());
    key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), box) << "Esc gives the focus back";
    EXPECT_TRUE(pane()->isVisible());

    find("TargetAmount")->setFocus();
    f9();
    EXPECT_FALSE(pane()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), box) << "F9 from inside gives the focus back";
    EXPECT_TRUE(errors.isEmpty());
}

// As a window of its own the pane lies over the form: Esc closes it as F9 does, and the
// control with the focus is never under it, however the focus gets there.
TEST_F(WhatIf, APaneOfItsOwnClosesWithEscAndNeverCoversTheFocus) {
    form.reset();
    // Only 1024 - 954 = 70 pixels are left beside the form, too few to dock, so the pane opens as
    // a window.
    open(1024, 954);
    start();
    ASSERT_FALSE(pane()->isDocked());
    // Pane and control sit in different windows, so both are compared in screen coordinates. The
    // pane counts with its frame, since a title bar hides a box as well as the content does. A
    // hidden pane covers nothing.
    const auto covered = [this](QWidget* control) {
        const QRect at(control->mapToGlobal(QPoint(0, 0)), control->size());
        return pane()->isVisible() && pane()->frameGeometry().intersects(at);
    };
    // Here no window system activates a window: the test does, as one would.
    for (int i = 0; i < kInputCount; ++i) {
        QWidget* edit = probe().edit(static_cast<InputId>(i));
        QApplication::setActiveWindow(form.get());
        edit->setFocus();
        // F9 is pressed with a different box focused each time, because the pane has to choose its
        // place from the focus it finds when it opens. Esc closes it again, so each round starts
        // with the pane hidden.
        f9();
        ASSERT_TRUE(pane()->isVisible());
        EXPECT_FALSE(covered(edit)) << "opened over " << edit->objectName().toStdString();
        QApplication::setActiveWindow(pane());
        ASSERT_TRUE(pane()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(pane()->isVisible()) << "Esc left the pane open";
        // Polled rather than read once, as the return of the focus to the form's window may need
        // the event loop to run.
        QTRY_COMPARE(QApplication::focusWidget(), edit);
    }
    // Open, the pane moves off a box that takes the focus.
    QApplication::setActiveWindow(form.get());
    // The loop above ended with the pane closed, so this press opens it, and it stays open for the
    // loop that follows. The form is activated again afterwards because focus set in an inactive
    // window would not become the application's focus.
    f9();
    QApplication::setActiveWindow(form.get());
    for (int i = 0; i < kInputCount; ++i) {
        QWidget* edit = probe().edit(static_cast<InputId>(i));
        edit->setFocus();
        ASSERT_TRUE(pane()->isVisible());
        EXPECT_FALSE(covered(edit)) << "lies over " << edit->objectName().toStdString();
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WhatIf, HelpShowsThePaneTextInTheMessageArea) {
    start();
    QTest::mouseClick(find<QPushButton>("WhatIfHelp"), Qt::LeftButton);
    EXPECT_TRUE(find(Control::messageArea)->isVisible());
    // Every tab's controls, the keys, and what the pane's "net return" is on the form.
    const QString help = find<QPlainTextEdit>(Control::messageArea)->toPlainText();
    for (const char* part :
         {"F9 shows and hides", "Esc", "Ctrl+Tab", "Gross Returns Minus Costs", "step", "kind",
          "head in the pen", "equity share", "Export", "Import", "Enter"})
        EXPECT_TRUE(help.contains(part)) << part;

    // On the Risk tab, Help explains its strategies and what the model leaves out.
    pane()->tabs()->setCurrentIndex(pane()->tabs()->count() - 1);
    QTest::mouseClick(find<QPushButton>("WhatIfHelp"), Qt::LeftButton);
    const QString risk = find<QPlainTextEdit>(Control::messageArea)->toPlainText();
    for (const char* part : {"Cash sells", "Hedge sells", "Put buys", "LRP", "quantity risk",
                             "margin calls", "feed price risk", "contract months",
                             "endorsement limits", "whole futures contracts", "fair premium"})
        EXPECT_TRUE(risk.contains(part)) << part;

    // Each Risk caption explains its own field there, as the form's captions do.
    for (const RiskFieldDef& def : kRiskFields) {
        // The caption labels are found by their text, within the Risk page, so a caption changed
        // in kRiskFields is followed here without an edit. If no label carries the text, the
        // pointer stays null and the assertion names the caption.
        QLabel* caption = nullptr;
        for (QLabel* label : find("RiskPage")->findChildren<QLabel*>())
            if (label->text() == qs(def.caption)) caption = label;
        ASSERT_NE(caption, nullptr) << def.caption;
        QTest::mouseClick(caption, Qt::LeftButton);
        EXPECT_EQ(find<QPlainTextEdit>(Control::messageArea)->toPlainText(),
                  qs(riskFieldHelpText(def.field)));
    }
}

// --- the figures against the analysis library ---------------------------------------------

TEST_F(WhatIf, SensitivityCellsAreTheLibrarysTableForTheCaseOnScreen) {
    start();
    arrow(InputId::sellingPrice, 3);
    arrow(InputId::dailyGain, 1); // an input on neither axis moves every cell
    // The count of recalculations is taken before the last step and must have grown right after
    // it, without the event loop running. The grid compared below therefore belongs to the
    // positions read next.
    const int before = probe().recalcCount();
    arrow(InputId::rationCharge, 1);
    ASSERT_GT(probe().recalcCount(), before);

    const BudgetInputs now = positions();
    // Works out the same table straight from the library. Rows are seven selling prices 200
    // positions apart, which is $2.00, as 7800 is shown as 78; columns are five ration charges
    // 1000 positions apart. Both axes are centred on the form's values, so the current case is in
    // the middle, row 3 of 0 to 6.
    const SensitivityTable want = sensitivityTable(
        now, axisAround(InputId::sellingPrice, now[InputId::sellingPrice], 200, 7),
        axisAround(InputId::rationCharge, now[InputId::rationCharge], 1000, 5), usEnglish());
    auto* grid = find<QTableWidget>("SensitivityGrid");
    ASSERT_EQ(grid->rowCount(), 7);
    ASSERT_EQ(grid->columnCount(), 5);
    int currentCells = 0;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 5; ++c) {
            const SensitivityCell& cell = want.cells[r][c];
            EXPECT_EQ(grid->item(r, c)->text(), QString::fromStdString(cell.text).trimmed())
                << r << "," << c;
            EXPECT_EQ(grid->item(r, c)->font().bold(), cell.current);
            // Adds 1 for the cell marked as current. The total must be exactly 1, so that bold
            // type points to a single cell even when the comparison with the library agrees
            // throughout.
            currentCells += cell.current;
        }
    EXPECT_EQ(currentCells, 1);
    // Headers carry their unit.
    EXPECT_EQ(grid->verticalHeaderItem(3)->text(),
              money(shownValue(inputDef(InputId::sellingPrice), now[InputId::sellingPrice])) +
                  "\nper CWT");

    // Other axes and steps: ADG by 0.02 over the rows.
    find<QComboBox>("RowsInput")->setCurrentIndex(static_cast<int>(InputId::dailyGain));
    // The second entry in the list of steps, which for daily gain is 2 positions. The opposite
    // corners, 0,0 and 6,4, are enough to show that both axes have the expected range.
    find<QComboBox>("RowsStep")->setCurrentIndex(1);
    const SensitivityTable adg = sensitivityTable(
        now, axisAround(InputId::dailyGain, now[InputId::dailyGain], 2, 7),
        axisAround(InputId::rationCharge, now[InputId::rationCharge], 1000, 5), usEnglish());
    EXPECT_EQ(grid->item(0, 0)->text(), QString::fromStdString(adg.cells[0][0].text).trimmed());
    EXPECT_EQ(grid->item(6, 4)->text(), QString::fromStdString(adg.cells[6][4].text).trimmed());

    // Puts the input that the columns already use on the rows as well. Such a table has no
    // meaning, so the cells are emptied and a note says why, instead of leaving the previous
    // figures standing.
    find<QComboBox>("RowsInput")->setCurrentIndex(static_cast<int>(InputId::rationCharge));
    EXPECT_TRUE(text("SensitivityNote").contains("two different inputs"));
    EXPECT_TRUE(grid->item(0, 0)->text().isEmpty());
}

TEST_F(WhatIf, BreakEvenChartMeetsZeroWhereTheSellingPriceLimitIs) {
    start();
    arrow(InputId::purchasePrice, 4);
    showTab(WhatIfPane::breakEvenTab);
    const BudgetInputs now = positions();
    // A default Target asks for the selling price at which the net return reaches zero, the same
    // point where the chart's line crosses its axis. The two are computed along different ways and
    // have to agree exactly.
    const Limit sell = limitPosition(now, InputId::sellingPrice, Target{});
    ASSERT_EQ(sell.status, LimitStatus::ok);

    const ChartData& chart = find<BreakEvenChart>("BreakEvenChart")->data();
    ASSERT_EQ(chart.breakEvens.size(), 1u);
    EXPECT_EQ(chart.breakEvens[0], shownValue(inputDef(InputId::sellingPrice), sell.position));
    const BudgetResults budget = computeBudget(now, usEnglish());
    // The marker for the current case is optional, so it is checked before it is dereferenced. Its
    // height is the form's net return, the figure the note below the chart repeats.
    ASSERT_TRUE(chart.current);
    EXPECT_EQ(chart.current->y(), budget.value(OutputId::netReturn));
    EXPECT_TRUE(text("BreakEvenNote").contains(money(budget.value(OutputId::netReturn))));
    // Values with their units, in the note and on the axis.
    EXPECT_TRUE(text("BreakEvenNote").contains(" per CWT")) << text("BreakEvenNote").toStdString();
    EXPECT_EQ(chart.xTitle, "Selling price ($ per CWT)");

    // Feed conversion: the return falls as it rises, and the chart follows a change of input.
    find<QComboBox>("ChartInput")->setCurrentIndex(static_cast<int>(InputId::feedConversion));
    const ChartData& feed = find<BreakEvenChart>("BreakEvenChart")->data();
    ASSERT_FALSE(feed.points.empty());
    EXPECT_GT(feed.points.front().y(), feed.points.back().y());
}

// States one request twice: as it is typed into the tab, and as the Target the library gets. The
// two have to say the same. The head count enters the Target only for the pen kind, 250 in those
// rows and 1 in the others, though the tab's own box always holds head.
struct TargetRow {
    const char* name;
    // The value stored with the combo box entry, not its visible text.
    const char* mode;
    // Kept as text because reading it is part of the test: "$2,500.00" and "2500" must lead to the
    // same target.
    const char* amount;
    int head;
    const char* equity;
    Target target;
};

class WhatIfTargets : public WhatIf, public ::testing::WithParamInterface<TargetRow> {};

// The pen totals go by the captions the command line's report --head writes for them.
TEST_F(WhatIf, TargetsPenCaptionsAreTheCommandLines) {
    start();
    showTab(WhatIfPane::targetsTab);
    for (int k = 0; k < kPenTotalCount; ++k) {
        const QString name = QString("Pen_%1").arg(k);
        const QString caption = QString::fromUtf8(
            kPenTotalNames[static_cast<std::size_t>(k)].caption.data(),
            static_cast<int>(kPenTotalNames[static_cast<std::size_t>(k)].caption.size()));
        // Finds the caption through its buddy, the figure's label. This also proves that the two
        // are linked, and it does not depend on where either stands in the layout.
        const QLabel* captionLabel = nullptr;
        for (const QLabel* label : find("TargetsPage")->findChildren<QLabel*>())
            if (label->buddy() && label->buddy()->objectName() == name) captionLabel = label;
        ASSERT_NE(captionLabel, nullptr) << name.toStdString();
        EXPECT_EQ(captionLabel->text(), caption);
        EXPECT_TRUE(
            find<QLabel>(name.toUtf8().constData())->accessibleName().startsWith(caption + ", "));
    }
    // The loop compares the pane with the table of names and would agree with whatever the table
    // said. One caption written out here ties the table itself to a known text.
    EXPECT_EQ(kPenTotalNames[2].caption, "Total returns");
}

TEST_P(WhatIfTargets, LimitPricesArePenTotalsAreTheLibrarys) {
    const TargetRow& row = GetParam();
    start();
    // Moves the form off the default case, so that limits worked out from the default inputs would
    // not match.
    arrow(InputId::sellingPrice, 2);
    showTab(WhatIfPane::targetsTab);
    auto* mode = find<QComboBox>("TargetMode");
    // Looks the kind up by its stored value, so the order of the list does not matter to this
    // test. The tests further down that use fixed indices do depend on that order.
    mode->setCurrentIndex(mode->findData(row.mode));
    find<QLineEdit>("HeadCount")->setText(QString::number(row.head));
    find<QLineEdit>("EquityShare")->setText(row.equity);
    find<QLineEdit>("TargetAmount")->setText(row.amount);

    const BudgetInputs now = positions();
    const Limits want = limitPositions(now, row.target);
    // A target the library refuses has no limits to compare, so each row has to be one it accepts.
    ASSERT_EQ(want.refusal, TargetRefusal::none);
    EXPECT_FALSE(find("TargetProblem")->isVisible());
    // In the order of want.limits: ration charge, purchase price, selling price. The third differs
    // in its wording: a sale price has to be at least its limit, the two costs at most theirs.
    const std::array<const char*, 3> names{"Limit_rationCharge", "Limit_PurchPrice",
                                           "Limit_SellPrice"};
    for (std::size_t k = 0; k < 3; ++k) {
        const Limit& limit = want.limits[k];
        const QString shown = text(names[k]);
        const QString price = money(shownValue(inputDef(limit.input), limit.position));
        switch (limit.status) {
        case LimitStatus::ok:
            EXPECT_TRUE(shown.startsWith(k == 2 ? "at least " + price : "at most " + price))
                << shown.toStdString();
            break;
        case LimitStatus::always:
            EXPECT_TRUE(shown.startsWith("always met, even at " + price)) << shown.toStdString();
            break;
        case LimitStatus::never:
            EXPECT_TRUE(shown.startsWith("never met")) << shown.toStdString();
            break;
        }
    }
    // The pen totals follow the head count box for every kind of target, including those where the
    // count plays no part in the limits.
    const PenTotals pen = penTotals(computeBudget(now, usEnglish()), row.head, usEnglish());
    for (int k = 0; k < kPenTotalCount; ++k)
        EXPECT_EQ(text(QString("Pen_%1").arg(k).toUtf8().constData()),
                  QString::fromStdString(pen.totals[k]->text).trimmed());
    // Beside them the returns, as the command line's report --head N --equity PCT writes them;
    // on the equity when the kind of target counts the share.
    const BudgetResults perHead = computeBudget(now, usEnglish());
    // The second row of returns appears only for a kind that uses the equity share. When it is
    // hidden its texts are not compared, which is why the loop below runs over one row or two.
    const bool onEquity = usesEquity(row.target.mode);
    const std::array<std::array<std::string, 3>, 2> returns{
        moneyReturnTexts(returnOnCapital(perHead), usEnglish()),
        moneyReturnTexts(returnOnCapital(perHead, row.target.equityPercent), usEnglish())};
    EXPECT_EQ(find("Return_1_0")->isVisible(), onEquity);
    for (std::size_t r = 0; r < (onEquity ? 2u : 1u); ++r)
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_EQ(text(QString("Return_%1_%2").arg(r).arg(c).toUtf8().constData()),
                      QString::fromStdString(returns[r][c]));
}

// The amounts include a negative one and one written with a dollar sign and grouping. The last two
// rows ask for 100,000 and -100,000 a head to push the limits out of range, where the tab answers
// in words and not with a plain limit.
INSTANTIATE_TEST_SUITE_P(
    Modes, WhatIfTargets,
    ::testing::Values(
        TargetRow{"PerHeadZero", "per-head", "0", 100, "100", {TargetMode::perHead, 0.0, 1, 100}},
        TargetRow{"PerHeadNegative",
                  "per-head",
                  "-25.5",
                  100,
                  "100",
                  {TargetMode::perHead, -25.5, 1, 100}},
        TargetRow{"PerDay", "per-day", "0.1", 100, "100", {TargetMode::perDay, 0.1, 1, 100}},
        TargetRow{"Pen", "pen", "2500", 250, "100", {TargetMode::pen, 2500, 250, 100}},
        TargetRow{"PenAsMoneyIsWritten",
                  "pen",
                  "$2,500.00",
                  250,
                  "100",
                  {TargetMode::pen, 2500, 250, 100}},
        TargetRow{"RoeHalfEquity", "roe", "5", 100, "50", {TargetMode::roe, 5, 1, 50}},
        TargetRow{"AnnualRoe", "annual-roe", "12", 100, "40", {TargetMode::annualRoe, 12, 1, 40}},
        TargetRow{"NoPriceReachesIt",
                  "per-head",
                  "100000",
                  100,
                  "100",
                  {TargetMode::perHead, 100000, 1, 100}},
        TargetRow{"EveryPriceReachesIt",
                  "per-head",
                  "-100000",
                  100,
                  "100",
                  {TargetMode::perHead, -100000, 1, 100}}),
    [](const ::testing::TestParamInfo<TargetRow>& row) { return row.param.name; });

TEST_F(WhatIf, TargetsSayWhatIsWrongInsteadOfLimits) {
    start();
    showTab(WhatIfPane::targetsTab);
    // While the amount cannot be read, the problem line explains it and the limits show a dash, so
    // no limit from an earlier amount is left on view.
    find<QLineEdit>("TargetAmount")->setText("12x");
    EXPECT_TRUE(text("TargetProblem").contains("'12x' is not a number"));
    find<QLineEdit>("TargetAmount")->setText("1e3"); // money is not written with an exponent
    EXPECT_TRUE(text("TargetProblem").contains("'1e3' is not a number"));
    EXPECT_EQ(text("Limit_PurchPrice"), "\u2014");
    find<QLineEdit>("TargetAmount")->setText("0");
    // The kind is chosen by its place in the list: 1 is per-day, 3 is roe and 4 is annual-roe. The
    // return on equity is chosen first because the equity share of 0 has to matter to the target
    // before it is refused.
    find<QComboBox>("TargetMode")->setCurrentIndex(3); // roe
    find<QLineEdit>("EquityShare")->setText("0");
    EXPECT_TRUE(text("TargetProblem").contains("equity share must be above 0"));
    // Days on feed not above 0: the end weight below the start.
    find<QLineEdit>("EquityShare")->setText("100");
    find<QComboBox>("TargetMode")->setCurrentIndex(1); // per-day
    // The position is set first and calcUpdate then recalculates from it; without the second call
    // the tab would still show the old case. The equity share was put back to 100 above, so its
    // message cannot hide the one expected here.
    probe().applyPosition(InputId::endWeight, 600);
    probe().calcUpdate();
    EXPECT_TRUE(text("TargetProblem").contains("days on feed must be above 0"));
    EXPECT_TRUE(text("InterestNote").contains("break-even purchase price"));
}

TEST_F(WhatIf, HeadCountOutsideOneTo100000IsRefusedAndShowsGrouped) {
    start();
    showTab(WhatIfPane::targetsTab);
    auto* head = find<QLineEdit>("HeadCount");
    struct Row {
        const char* typed;
        const char* heading; // empty: refused
    };
    // Grouping is optional but has to be right: "100,000" is taken, "1,0000" and ",100" are not.
    // The order of the rows matters at the end, since 2500 is the last count taken and therefore
    // the one the settings must hold after the refused ones.
    for (const Row& row :
         {Row{"100,000", "For the whole pen, 100,000 head"}, Row{"1", "For the whole pen, 1 head"},
          Row{"2500", "For the whole pen, 2,500 head"}, Row{"100001", ""}, Row{"100,001", ""},
          Row{"0", ""}, Row{"-5", ""}, Row{"1,0000", ""}, Row{",100", ""}, Row{"12a", ""},
          Row{"", ""}}) {
        head->setText(row.typed);
        // An empty heading marks a count that must be refused. One pen total and one limit then
        // stand for the rest: both show a dash, so a refused count leaves no figures from the
        // count before it.
        const bool taken = *row.heading != '\0';
        EXPECT_EQ(find("TargetProblem")->isVisible(), !taken) << row.typed;
        if (taken) {
            EXPECT_TRUE(text("PenHeading").contains(row.heading)) << row.typed;
            EXPECT_NE(text("Pen_3"), "\u2014") << row.typed;
        } else {
            EXPECT_TRUE(text("TargetProblem").contains("from 1 to 100,000")) << row.typed;
            EXPECT_EQ(text("Pen_3"), "\u2014") << row.typed;
            EXPECT_EQ(text("Limit_PurchPrice"), "\u2014") << row.typed;
        }
    }
    EXPECT_EQ(head->text(), "") << "a refused count stays as typed";
    EXPECT_EQ(settings->value("whatIf/headCount").toInt(), 2500) << "only counts taken are kept";
}

TEST_F(WhatIf, TargetAndEquityAreTypedWithTheLocalesDecimalSeparator) {
    LocaleFormat comma = usEnglish();
    comma.decimalSeparator = ",";
    comma.thousandSeparator = ".";
    // Stored as a number, independent of the locale, and written before the window opens, because
    // the pane reads its settings when it is built. The box then shows it in the locale's writing,
    // 37,5.
    settings->setValue("whatIf/equityPercent", 37.5);
    form.reset();
    open(kWideWindow, kFormWidth, comma);
    start();
    showTab(WhatIfPane::targetsTab);
    EXPECT_EQ(find<QLineEdit>("EquityShare")->text(), "37,5");
    find<QComboBox>("TargetMode")->setCurrentIndex(3); // roe
    find<QLineEdit>("TargetAmount")->setText("2,5");
    // The library gets plain numbers, 2.5 and 37.5, so a match proves that the comma was read as
    // the decimal separator and not dropped as grouping, which would have made 25 and 375.
    const Limits want = limitPositions(positions(), {TargetMode::roe, 2.5, 1, 37.5});
    const QString price = QString::fromStdString(
        formatMoney(shownValue(inputDef(InputId::purchasePrice), want.limits[1].position), comma));
    EXPECT_EQ(text("Limit_PurchPrice"), "at most " + price.trimmed() + " per CWT");
    find<QLineEdit>("TargetAmount")->setText("2.5"); // a point is no decimal separator here
    EXPECT_TRUE(text("TargetProblem").contains("as in 12,5"));
}

TEST_F(WhatIf, HeadCountKindOfTargetAndEquityAreRememberedBetweenRuns) {
    EXPECT_EQ(find<QLineEdit>("HeadCount")->text(), "100");
    EXPECT_EQ(find<QComboBox>("TargetMode")->currentData().toString(), "per-head");
    EXPECT_EQ(find<QLineEdit>("TargetAmount")->text(), "0");
    find<QLineEdit>("HeadCount")->setText("2,500");
    find<QComboBox>("TargetMode")->setCurrentIndex(4);
    find<QLineEdit>("EquityShare")->setText("37.5");
    find<QLineEdit>("TargetAmount")->setText("12");
    // The form goes before the settings object is replaced, as it holds a pointer to the old one.
    // sync() then writes the values out, and a new object on the same path plays the next run of
    // the program.
    form.reset();
    settings->sync();

    settings = std::make_unique<QSettings>(dir.path("varelto.conf"), QSettings::IniFormat);
    open(kWideWindow, kFormWidth);
    EXPECT_EQ(find<QLineEdit>("HeadCount")->text(), "2,500");
    EXPECT_EQ(find<QComboBox>("TargetMode")->currentData().toString(), "annual-roe");
    EXPECT_EQ(find<QLineEdit>("EquityShare")->text(), "37.5");
    EXPECT_EQ(find<QLineEdit>("TargetAmount")->text(), "0"); // the target itself starts at 0

    // What another program left there that makes no sense falls back to the defaults.
    form.reset();
    // Three values that fail in different ways: a text where a number belongs, a kind that is not
    // in the list, and a share above 100. Each falls back by itself to the default seen at the top
    // of the test.
    settings->setValue("whatIf/headCount", "many");
    settings->setValue("whatIf/targetMode", "per-week");
    settings->setValue("whatIf/equityPercent", 250);
    open(kWideWindow, kFormWidth);
    EXPECT_EQ(find<QLineEdit>("HeadCount")->text(), "100");
    EXPECT_EQ(find<QComboBox>("TargetMode")->currentData().toString(), "per-head");
    EXPECT_EQ(find<QLineEdit>("EquityShare")->text(), "100");
}

// --- Cases -----------------------------------------------------------------------------

class WhatIfCases : public WhatIf {
  protected:
    // Saves through a store of its own, as a second program would, and not through the window. A
    // pane that is already open learns of it only from the change to the file.
    void append(const std::string& name, const BudgetInputs& inputs) const {
        CaseStore store(dir.casePath());
        store.openCaseFile();
        store.appendCase(makeCaseRecord(name, inputs));
        store.closeCaseFile();
    }
    // The price is a spinner position in cents: 7000 is $70.00. The other inputs keep their
    // defaults, so a higher price gives a higher net return, and the order by return is known in
    // advance.
    static BudgetInputs withSellPrice(std::int32_t price) {
        BudgetInputs inputs = defaultCase().inputs;
        inputs[InputId::sellingPrice] = price;
        return inputs;
    }
    QTableWidget* table() const { return find<QTableWidget>("CasesTable"); }
    // The names in the order of the rows as displayed, so the result follows the current sorting
    // and not the order in the file.
    QStringList names() const {
        QStringList out;
        for (int r = 0; r < table()->rowCount(); ++r)
            out << table()->item(r, 0)->text();
        return out;
    }
    // Lets the event loop run for up to 100 times 20 ms, about two seconds, and stops as soon as
    // the condition holds. The final call decides the result, so success in the last wait still
    // counts.
    bool waitFor(const std::function<bool()>& condition) {
        for (int k = 0; k < 100 && !condition(); ++k)
            QTest::qWait(20);
        return condition();
    }
};

TEST_F(WhatIfCases, ListsSortsFollowsTheFileAndOpensACaseOnDoubleClick) {
    // Saved in neither alphabetical nor price order, so the file's order, the order by name and
    // the order by return are three different lists.
    append("Low", withSellPrice(7000));
    append("High", withSellPrice(8000));
    append("Mid", withSellPrice(7600));
    start();
    showTab(WhatIfPane::casesTab);
    EXPECT_EQ(names(), (QStringList{"Low", "High", "Mid"}));
    // Titles as the form names things, with units; the full caption in the tooltip.
    EXPECT_EQ(table()->horizontalHeaderItem(1)->text(), "Net return\n$ per head");
    EXPECT_TRUE(table()->horizontalHeaderItem(1)->toolTip().contains("Gross Returns Minus Costs"));
    // The input columns begin at column 6 in the order of InputId, after the name in column 0, the
    // net return in column 1 and four more.
    const int sellColumn = 6 + static_cast<int>(InputId::sellingPrice);
    EXPECT_EQ(table()->horizontalHeaderItem(sellColumn)->text(), "Selling price\n$ per CWT");
    EXPECT_EQ(table()->horizontalHeaderItem(sellColumn)->toolTip(), "Selling price, $ per CWT");
    // The names stay in view when the table scrolls sideways.
    auto* frozen = find<QTableView>("CaseNames");
    table()->horizontalScrollBar()->setValue(table()->horizontalScrollBar()->maximum());
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_EQ(frozen->x(), table()->frameWidth());
    // The frozen view shows the same cases over the table with just column 0 left visible. It sits
    // exactly inside the table's frame, so the names in it cover the name column even when the
    // table itself has been scrolled to its far right.
    EXPECT_EQ(frozen->model()->index(0, 0).data().toString(), "Low");
    EXPECT_EQ(table()->item(0, 0)->toolTip(), "Low");
    EXPECT_FALSE(frozen->isColumnHidden(0));
    EXPECT_TRUE(frozen->isColumnHidden(1));
    EXPECT_EQ(table()->item(0, 1)->text(),
              money(computeBudget(withSellPrice(7000), usEnglish()).value(OutputId::netReturn)));

    table()->sortByColumn(1, Qt::DescendingOrder); // net return, a number not a text
    EXPECT_EQ(names(), (QStringList{"High", "Mid", "Low"}));
    table()->sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(names(), (QStringList{"High", "Low", "Mid"}));

    append("Later", withSellPrice(9000)); // another program saves a case
    EXPECT_TRUE(waitFor([&] { return table()->rowCount() == 4; }));

    // Looked up only once the fourth case has arrived, because a new case can move the rows of a
    // sorted table. A row number taken earlier could point to another case.
    const int row = static_cast<int>(names().indexOf("Mid"));
    const QRect cell = table()->visualItemRect(table()->item(row, 0));
    // A double click as the mouse sends it: a click, then the second press.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(find<QLabel>(Control::caseLabel)->text(), "Mid");
    EXPECT_EQ(probe().spinner(InputId::sellingPrice)->position(), 7600);
    EXPECT_EQ(probe().valueLabel(OutputId::netReturn)->text().trimmed(),
              money(computeBudget(withSellPrice(7600), usEnglish()).value(OutputId::netReturn)));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WhatIfCases, TabLeavesTheTableAndEnterOpensTheCurrentCase) {
    append("Low", withSellPrice(7000));
    append("High", withSellPrice(8000));
    start();
    showTab(WhatIfPane::casesTab);
    table()->setFocus();
    // A cell away from the name column, to show that Enter opens the case of the row whichever
    // column is current.
    table()->setCurrentCell(1, 3);
    QTest::keyClick(table(), Qt::Key_Return);
    EXPECT_EQ(find<QLabel>(Control::caseLabel)->text(), "High");
    EXPECT_EQ(probe().spinner(InputId::sellingPrice)->position(), 8000);

    // The focus is put back because opening a case may have moved it, and the Tab below has to
    // start from the table.
    table()->setFocus();
    QTest::keyClick(table(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), table()) << "Tab stays inside the table";
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WhatIfCases, ExportWritesWhatTheCommandLineExportWrites) {
    BudgetInputs broken = defaultCase().inputs;
    // A weight gain of zero leaves no budget to compute. The case is still in the file, so both
    // exports have to deal with it, and in the same way.
    broken[InputId::endWeight] = broken[InputId::beginWeight]; // no gain: the budget fails
    append("Plain", defaultCase().inputs);
    append("Comma, \"quoted\"", withSellPrice(6000));
    append("Broken", broken);
    start();
    showTab(WhatIfPane::casesTab);
    const QString path = dir.path("out.csv");
    // Stands for the path a user would pick in the save dialog; the test services hand it out when
    // the button is clicked.
    services.exportPath = path;
    QTest::mouseClick(find<QPushButton>("ExportCases"), Qt::LeftButton);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    std::ostringstream out, err;
    // Runs the command line inside the test, over the same case file, and collects its output in a
    // stream. The file from the button must match it byte for byte, which is also why it is opened
    // without the text flag that would alter line ends.
    ASSERT_EQ(cli::run({"export", "--format", "csv", "--file", dir.casePath()}, out, err,
                       {usEnglish(), {2024, 3, 5}, "", ""}),
              0);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), out.str());
    // The comparison above would hold even if both sides quoted wrongly. This checks the text
    // itself: a name with a comma is put in quotes, and the quotes within it are doubled.
    EXPECT_NE(out.str().find("\"Comma, \"\"quoted\"\"\""), std::string::npos);

    // A folder that cannot be written: the error box, not a silent nothing.
    services.exportPath = dir.path("missing/out.csv");
    QTest::mouseClick(find<QPushButton>("ExportCases"), Qt::LeftButton);
    EXPECT_EQ(errors.size(), 1);
}

// Import reads what Export wrote: a good file is appended and listed at once; a file with one
// refused value adds nothing, leaves the case file byte for byte, and lists where it stands.
TEST_F(WhatIfCases, ImportAppendsAGoodFileAndListsWhyABadOneIsRefused) {
    append("Low", withSellPrice(7000));
    append("High", withSellPrice(8000));
    start();
    showTab(WhatIfPane::casesTab);
    const QString good = dir.path("good.csv");
    services.exportPath = good;
    // Sorting and a selection are set up before the import, so that the reload has something to
    // lose. High is in row 1 now and moves down when a second Low is added above it.
    table()->sortByColumn(0, Qt::DescendingOrder); // Low, High
    table()->selectRow(1);                         // High
    QTest::mouseClick(find<QPushButton>("ExportCases"), Qt::LeftButton);
    EXPECT_EQ(text("CasesStatus"),
              "The saved cases were exported to " + QDir::toNativeSeparators(good) + ".");
    QFile exported(good);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray csv = exported.readAll();
    exported.close();
    const auto readCases = [this] {
        QFile file(dir.path("varelto.dat"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    // The case file as bytes. Importing the two exported cases has to append exactly the same
    // records again, so the good import is expected to leave this content twice over, and the
    // refused one to change nothing.
    const QByteArray before = readCases();

    // A reference, so assigning to it changes the path the open dialog answers with at the next
    // click.
    QString& chosen = services.importPath;
    chosen = good;
    QListWidget* problems = find<QListWidget>("ImportProblems");
    QTest::mouseClick(find<QPushButton>("ImportCases"), Qt::LeftButton);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(names(), (QStringList{"Low", "Low", "High", "High"})); // no wait for the watcher
    EXPECT_EQ(readCases(), before + before);
    EXPECT_TRUE(problems->isHidden());
    EXPECT_EQ(text("CasesStatus"), "Imported 2 cases from " + QDir::toNativeSeparators(good) + ".");
    // The highlight stays on the case that had it, wherever the sorted rows put it.
    const auto selectedName = [this] {
        const QModelIndexList rows = table()->selectionModel()->selectedRows();
        return rows.size() == 1 ? names().at(rows.first().row()) : QString("(none)");
    };
    EXPECT_EQ(selectedName(), "High");
    // Time for the file watcher to notice the import's own write. That second reload happens after
    // the first has restored the highlight and could lose it again.
    QTest::qWait(300); // the watcher's own reload keeps it too
    EXPECT_EQ(selectedName(), "High");

    // The second row's selling price out of range, the third row cut short.
    QList<QByteArray> lines = csv.split('\n');
    lines[2].replace(",80,", ",151,");
    lines.insert(3, "Short,120\r");
    QFile bad(dir.path("bad.csv"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(lines.join('\n'));
    bad.close();
    chosen = bad.fileName();
    QTest::mouseClick(find<QPushButton>("ImportCases"), Qt::LeftButton);
    EXPECT_TRUE(errors.isEmpty());
    // The first case in this file is good, yet it is not added either: an import goes in as a
    // whole or not at all. Both problems are listed, so reading goes on after the first one.
    EXPECT_EQ(readCases(), before + before);
    EXPECT_EQ(table()->rowCount(), 4);
    ASSERT_FALSE(problems->isHidden());
    ASSERT_EQ(problems->count(), 2);
    EXPECT_EQ(problems->item(0)->text(),
              "line 3, column 13 (SellPrice): Sell price is invalid, use a number between $0.00 "
              "and 150.00");
    EXPECT_EQ(problems->item(1)->text(), "line 4: 2 fields where the header has 34");
    EXPECT_EQ(text("CasesStatus"), "Nothing was imported: 2 problems in " + chosen);

    // A file that cannot be read: the error box.
    chosen = dir.path("missing.csv");
    QTest::mouseClick(find<QPushButton>("ImportCases"), Qt::LeftButton);
    EXPECT_EQ(errors.size(), 1);
}

// --- Risk ------------------------------------------------------------------------------------

class WhatIfRisk : public WhatIf, public ::testing::WithParamInterface<PlaceRow> {
  protected:
    // find() returns a plain widget and the cast is not checked at run time, so the name
    // "RiskPage" has to belong to a RiskTab.
    RiskTab* tab() const { return static_cast<RiskTab*>(find("RiskPage")); }
    QTableWidget* table() const { return find<QTableWidget>("RiskTable"); }
    RiskChart* chart() const { return static_cast<RiskChart*>(find("RiskChart")); }
    // By its row's title as a screen reader says it, on one line however it is drawn.
    QString cell(const char* figure, int column) const {
        for (int r = 0; r < table()->rowCount(); ++r)
            if (table()->verticalHeaderItem(r)->data(Qt::AccessibleTextRole).toString() == figure)
                return table()->item(r, column) ? table()->item(r, column)->text() : QString();
        ADD_FAILURE() << "no row " << figure;
        return {};
    }
    // The risk figures are not ready when an edit returns; the tab reports busy() while they are
    // pending. Tests call this before reading the table, the chart or the notes.
    void settle() const { QTRY_VERIFY_WITH_TIMEOUT(!tab()->busy(), 10000); }
};

TEST_P(WhatIfRisk, FiguresAndCurvesOfTheLibraryFollowingTheForm) {
    const PlaceRow& row = GetParam();
    form.reset();
    open(row.windowWidth, row.formWidth);
    start();
    if (!row.docked) f9();
    ASSERT_TRUE(pane()->isVisible());
    showTab(WhatIfPane::riskTab);
    settle();
    // Asks the library for the strategies with the form's positions at the time of the call and
    // compares column by column. The caller passes the inputs the boxes should amount to. An
    // assertion that fails in here leaves only this function, and the test carries on.
    const auto expectFigures = [&](const RiskInputs& in) {
        const PriceRisk risk = priceRisk(positions(), in);
        ASSERT_EQ(table()->columnCount(), static_cast<int>(risk.strategies.size()));
        ASSERT_EQ(chart()->data().curves.size(), risk.strategies.size());
        for (std::size_t c = 0; c < risk.strategies.size(); ++c) {
            const StrategyRisk& s = risk.strategies[c];
            const int col = static_cast<int>(c);
            EXPECT_EQ(cell("Average", col), money(s.mean));
            EXPECT_EQ(cell("1 in 20 below", col), money(s.percentiles[0]));
            EXPECT_EQ(cell("Average, worst 1 in 20", col), money(s.worstFivePercentMean));
            EXPECT_EQ(cell("Chance of a loss", col),
                      QString::number(100 * s.probabilityOfLoss, 'f', 1) + " %");
            // A cumulative curve: rising from near 0 to near 1.
            const RiskCurve& curve = chart()->data().curves[c];
            // Three conditions that hold for any cumulative curve, so the test needs no expected
            // points: it never falls, begins below 0.01 and ends above 0.99.
            EXPECT_TRUE(std::is_sorted(curve.probs.begin(), curve.probs.end()));
            EXPECT_LT(curve.probs.front(), 0.01);
            EXPECT_GT(curve.probs.back(), 0.99);
        }
    };
    // The hedge and the put come in whole contracts for the Targets tab's pen, said over the table.
    expectFigures({.head = kDefaultPenHead});
    EXPECT_EQ(table()->horizontalHeaderItem(1)->text(), "Hedge");
    EXPECT_EQ(text("RiskNotes"),
              "Hedge and put for a pen of 100 head: " +
                  qs(penHedgeText(penHedge(positions(), kDefaultPenHead), usEnglish())));

    // Two edits in a row: only the last one's figures stay.
    find<QLineEdit>("RiskPutStrike")->setText("74");
    find<QLineEdit>("RiskPutPremium")->setText("1.8");
    find<QLineEdit>("RiskTarget")->setText("25");
    settle();
    // Mirrors the three boxes just filled. It is changed step by step below, along with the boxes,
    // so each later comparison covers the edits made before it.
    RiskInputs withPut{.put = PriceFloor{74, 1.8}, .target = 25, .head = kDefaultPenHead};
    expectFigures(withPut);
    // The fair premium beside the box, a quote or not.
    const double fair = *fairPremium(positions(), withPut, 74);
    EXPECT_EQ(text("RiskPutFair"),
              "Fair premium " + money(fair) + ": what the put pays back on average");
    EXPECT_TRUE(text("RiskLrpFair").isEmpty());

    // Another head count on the Targets tab: the figures follow it.
    find<QLineEdit>("HeadCount")->setText("37");
    settle();
    withPut.head = 37;
    expectFigures(withPut);
    EXPECT_TRUE(text("RiskNotes").startsWith("Hedge and put for a pen of 37 head: 1 Live Cattle"))
        << text("RiskNotes").toStdString();

    // An empty premium box: the fair premium is used, and said.
    find<QLineEdit>("RiskPutPremium")->clear();
    settle();
    // With the box empty the tab must compute as if the fair premium had been typed. Putting that
    // number into the expected inputs shows that it enters the figures and is not just displayed.
    withPut.put->premium = fair;
    expectFigures(withPut);
    EXPECT_TRUE(
        text("RiskNotes").contains(qs(fairPremiumText(Strategy::put, *withPut.put, usEnglish()))))
        << text("RiskNotes").toStdString();
    find<QLineEdit>("RiskPutPremium")->setText("1.8");
    settle();
    withPut.put->premium = 1.8;
    EXPECT_EQ(table()->horizontalHeaderItem(2)->text(), "Put");
    EXPECT_EQ(chart()->data().target, 25.0);
    EXPECT_TRUE(chart()->accessibleDescription().contains("Put: a loss "))
        << chart()->accessibleDescription().toStdString();

    // The form changes: the figures follow.
    arrow(InputId::sellingPrice, 3);
    settle();
    expectFigures(withPut);

    // Both widths: the table and the chart fit the pane and the chart draws.
    EXPECT_LE(table()->width(), pane()->width());
    // A lower bound on the height guards against a chart squeezed flat by the table above it,
    // which would still pass the width check.
    EXPECT_GT(chart()->height(), 100);
    EXPECT_FALSE(chart()->grab().isNull());
    EXPECT_TRUE(errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Widths, WhatIfRisk,
                         ::testing::Values(PlaceRow{"Docked", 1920, 1342, true},
                                           PlaceRow{"OwnWindow", 1024, 954, false}),
                         [](const ::testing::TestParamInfo<PlaceRow>& row) {
                             return row.param.name;
                         });

// With a put and LRP at a volatility of 40, beside the form on a 1366-pixel screen and in a
// window of its own on a 1024x768 one: no figure and no hint is cut, and the whole table is in
// view without scrolling it (the tab scrolls as a whole only below it).
TEST_P(WhatIfRisk, EveryFigureAndHintShowsWhole) {
    const PlaceRow& row = GetParam();
    for (const auto& [key, text] : {std::pair{"volatility", "40"},
                                    {"putStrike", "74"},
                                    {"putPremium", "1.80"},
                                    {"lrpCoverage", "73.50"},
                                    {"lrpPremium", "1.10"}})
        settings->setValue(QString("whatIf/risk/") + key, text);
    // The pane reads the boxes from the settings as it is built, so the values are written above
    // and the window is opened again after that.
    form.reset();
    if (row.docked)
        open(1366, 958); // the form as wide as it is on that screen
    else
        open(1024, row.formWidth);
    start();
    if (!row.docked) f9(); // the pane as it places itself on a 1024x768 screen
    ASSERT_EQ(pane()->isDocked(), row.docked);
    showTab(WhatIfPane::riskTab);
    settle();
    QApplication::processEvents();
    // Cash, hedge, put and LRP, the widest the table gets. Fewer columns would make the checks for
    // cut figures too easy.
    ASSERT_EQ(table()->columnCount(), 4);
    const QFontMetrics metrics(table()->font());
    // Measures each text in the table's own font and allows 6 pixels for the cell's margins. The
    // boxes below are checked by their placeholder, with 8 pixels to spare, since the hint is
    // shown there while a box is empty.
    for (int r = 0; r < table()->rowCount(); ++r)
        for (int c = 0; c < table()->columnCount(); ++c)
            EXPECT_LE(metrics.horizontalAdvance(table()->item(r, c)->text()) + 6,
                      table()->columnWidth(c))
                << r << "," << c;
    for (QLineEdit* box : tab()->findChildren<QLineEdit*>())
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->placeholderText()) + 8, box->width())
            << box->objectName().toStdString();
    for (const char* fair : {"RiskPutFair", "RiskLrpFair"}) {
        auto* label = find<QLabel>(fair);
        EXPECT_TRUE(label->isVisible()) << fair;
        // These labels wrap, so the height the text needs depends on the width the label was
        // given. A label lower than that would cut off its last line.
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << fair;
    }
    // The table: every row, within the tab.
    int rows = table()->horizontalHeader()->height();
    // Header plus the rows is the height at which the table needs no scrolling of its own.
    for (int r = 0; r < table()->rowCount(); ++r)
        rows += table()->rowHeight(r);
    EXPECT_GE(table()->height(), rows);
    EXPECT_LE(table()->width(), tab()->width());
    if (!row.docked) { // whole in the pane's height: one scroll shows every figure at once
        QWidget* seen = tab()->parentWidget(); // the scroll area's viewport
        EXPECT_LE(table()->height(), seen->height());
    }
}

// Typing in the Risk tab moves nothing under the pointer: the boxes and the table stay where
// they are while fair premiums, notes and problems come and go.
TEST_F(WhatIf, RiskKeepsItsLayoutWhileTyping) {
    start();
    showTab(WhatIfPane::riskTab);
    auto* tab = static_cast<RiskTab*>(find("RiskPage"));
    QTRY_VERIFY_WITH_TIMEOUT(!tab->busy(), 10000);
    const auto places = [this] {
        std::vector<QPoint> at;
        for (const char* name : {"RiskPutStrike", "RiskPutPremium", "RiskLrpCoverage",
                                 "RiskLrpPremium", "RiskTarget", "RiskTable"})
            at.push_back(find(name)->pos());
        return at;
    };
    // The layout before any typing. Each state is compared with this one and not with the state
    // before it, so small shifts cannot add up unnoticed.
    const std::vector<QPoint> before = places();
    // Takes the tab through its states one after another: a strike alone, a quoted premium, the
    // premium emptied again, an LRP price, then a volatility that cannot be read and its removal.
    // Earlier entries stay in their boxes unless a later step changes them.
    for (const auto& [name, typed] : {std::pair{"RiskPutStrike", "74"},
                                      {"RiskPutPremium", "1.8"},
                                      {"RiskPutPremium", ""},
                                      {"RiskLrpCoverage", "73.50"},
                                      {"RiskVolatility", "abc"},
                                      {"RiskVolatility", ""}}) {
        find<QLineEdit>(name)->setText(typed);
        QTRY_VERIFY_WITH_TIMEOUT(!tab->busy(), 10000);
        // A change of text may leave a layout request in the queue. It has to be carried out
        // before the positions are read, or a shift would be missed.
        QApplication::processEvents();
        EXPECT_EQ(places(), before) << name << " '" << typed << "'";
    }
    EXPECT_FALSE(text("RiskPutFair").isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

// A screen reader hears each cell with its strategy and its row, the row titles on one line,
// the fair premium with its box; once Tab has left the table, no cell says it has the focus.
TEST_F(WhatIf, RiskCellsReadWithTheirCaptionsAndOnlyTheFocusedControlSaysSo) {
    start();
    showTab(WhatIfPane::riskTab);
    auto* tab = static_cast<RiskTab*>(find("RiskPage"));
    find<QLineEdit>("RiskPutStrike")->setText("74");
    // Waits for the third column as well as for the end of the work, because the put's cells are
    // looked up right after this.
    QTRY_VERIFY_WITH_TIMEOUT(!tab->busy() && find<QTableWidget>("RiskTable")->columnCount() == 3,
                             10000);
    auto* table = find<QTableWidget>("RiskTable");
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(table);
    ASSERT_TRUE(view && view->tableInterface());
    // Row and column count from 0 without the headers: column 2 is the put and row 0 the chance of
    // a loss. The spoken name has to contain both titles, since a bare number says nothing to
    // someone who cannot see the table.
    QAccessibleInterface* cell = view->tableInterface()->cellAt(0, 2);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(QAccessible::Name), "Put, Chance of a loss: " + table->item(0, 2)->text());
    for (int r = 0; r < table->rowCount(); ++r) {
        const QString name =
            table->model()->headerData(r, Qt::Vertical, Qt::AccessibleTextRole).toString();
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(name.contains('\n')) << name.toStdString();
    }
    EXPECT_TRUE(find("RiskPutPremium")->accessibleDescription().contains(text("RiskPutFair")));

    table->setFocus();
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Right);
    EXPECT_EQ(table->selectedItems().size(), 1);
    // One step down and one to the right lead to cell 1,1, which must say that it has the focus
    // while the table has it.
    EXPECT_TRUE(view->tableInterface()->cellAt(1, 1)->state().focused);
    QTest::keyClick(table, Qt::Key_Tab);
    ASSERT_FALSE(table->hasFocus());
    // The table keeps 1,1 as its current cell after Tab, and that must not be mistaken for focus.
    // Otherwise a screen reader would find two focused places at once.
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            EXPECT_FALSE(view->tableInterface()->cellAt(r, c)->state().focused) << r << "," << c;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(table->currentRow(), 1) << "the table's cell is kept for the way back";
    EXPECT_EQ(table->currentColumn(), 1);
}

TEST_F(WhatIf, RiskIsNotComputedWhileHiddenAndSaysWhatIsWrong) {
    start();
    showTab(WhatIfPane::sensitivityTab);
    // A change on the form while another tab is in front. No work is started and the table has no
    // columns yet; the figures are computed once the tab is shown.
    arrow(InputId::sellingPrice, 2);
    const auto* tab = static_cast<RiskTab*>(find("RiskPage"));
    EXPECT_FALSE(tab->busy());
    EXPECT_EQ(find<QTableWidget>("RiskTable")->columnCount(), 0);

    showTab(WhatIfPane::riskTab);
    QTRY_VERIFY_WITH_TIMEOUT(!tab->busy(), 10000);
    // Cash and hedge need no entries of their own. A put or an LRP column is added when its box is
    // filled.
    EXPECT_EQ(find<QTableWidget>("RiskTable")->columnCount(), 2);

    struct Row {
        const char* name;
        const char* field;
        const char* text;
        const char* problem;
    };
    const Row rows[] = {
        {"not a number", "RiskVolatility", "abc", "'abc' is not a number"},
        {"volatility 0", "RiskVolatility", "0", "The volatility must be above 0"},
        {"a premium without its strike", "RiskPutPremium", "1.8",
         "Give the put a strike to go with its premium"},
        {"an LRP premium without its price", "RiskLrpPremium", "1.1",
         "Give the LRP a coverage price to go with its premium"},
        {"negative commission", "RiskCommission", "-1", "cannot be below 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* box = find<QLineEdit>(row.field);
        box->setText(row.text);
        QTRY_VERIFY_WITH_TIMEOUT(!tab->busy(), 10000);
        EXPECT_TRUE(text("RiskProblem").contains(row.problem)) << text("RiskProblem").toStdString();
        EXPECT_EQ(find<QTableWidget>("RiskTable")->columnCount(), 0);
        // Empties the box again so that the next row has a single mistake, its own, and the
        // message can be traced to it.
        box->clear();
    }
    probe().applyPosition(InputId::endWeight, 600);
    probe().calcUpdate();
    QTRY_VERIFY_WITH_TIMEOUT(!tab->busy(), 10000);
    EXPECT_TRUE(text("RiskProblem").contains("days on feed must be above 0"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WhatIf, RiskInputsAreRememberedInTheLocalesWriting) {
    LocaleFormat comma = usEnglish();
    comma.decimalSeparator = ",";
    comma.thousandSeparator = ".";
    form.reset();
    open(kWideWindow, kFormWidth, comma);
    start();
    showTab(WhatIfPane::riskTab);
    // Typed with the locale's comma. After the window is reopened the boxes must show the same
    // writing, whereas the expected figures at the end use the plain numbers 22.5 and 1.5.
    find<QLineEdit>("RiskVolatility")->setText("22,5");
    find<QLineEdit>("RiskBasisSd")->setText("1,5");
    find<QLineEdit>("RiskFutures")->setText("bad");
    const auto* tab = static_cast<RiskTab*>(find("RiskPage"));
    QTRY_VERIFY_WITH_TIMEOUT(!tab->busy(), 10000);
    form.reset();
    open(kWideWindow, kFormWidth, comma);
    start();
    showTab(WhatIfPane::riskTab);
    EXPECT_EQ(find<QLineEdit>("RiskVolatility")->text(), "22,5");
    EXPECT_EQ(find<QLineEdit>("RiskBasisSd")->text(), "1,5");
    EXPECT_EQ(find<QLineEdit>("RiskFutures")->text(), ""); // what did not read is not kept
    QTRY_VERIFY_WITH_TIMEOUT(!static_cast<RiskTab*>(find("RiskPage"))->busy(), 10000);
    // Row 2 is the average and column 0 the first strategy. The expected inputs leave out the
    // futures price, as the unreadable entry was not kept, so a match also shows that the empty
    // box falls back to the default.
    EXPECT_EQ(find<QTableWidget>("RiskTable")->item(2, 0)->text(),
              QString::fromStdString(
                  formatMoney(priceRisk(positions(), {.volatilityPercent = 22.5, .basisSd = 1.5})
                                  .strategies[0]
                                  .mean,
                              comma))
                  .trimmed());
}

} // namespace
} // namespace varelto::testing
