// Start-up, the input pairs' chains of events, the message area and the exit box.

#include "window_fixture.h"

#include "ui/command_line.h"
#include "ui/errors.h"

#include <QLabel>
#include <QTabWidget>
#include <QWheelEvent>

#include <optional>

namespace varelto::testing {
namespace {

// The two zero-weight tests compare the whole recorded list with this text, so its exact wording
// and the number of times it is reported are both checked.
const QString kDivByZero = "Floating point division by zero.";

TEST_F(WindowTest, BeforeOkEverythingShowsItsDesignState) {
    EXPECT_TRUE(find(Control::titlePanel)->isVisible());
    EXPECT_EQ(find<QLabel>(Control::caseLabel)->text(), "case");
    EXPECT_EQ(find<QLabel>(Control::dateLabel)->text(), "date");
    // Input ids run from 0 without gaps and double as row indexes of inputTable(), so a cast of
    // the loop counter names the input and its table row at once. The boxes are still empty here
    // although the spinners already stand at their design positions.
    for (int i = 0; i < kInputCount; ++i) {
        const auto id = static_cast<InputId>(i);
        EXPECT_EQ(boxText(id), "");
        EXPECT_EQ(position(id), inputTable()[i].designPos);
    }
    for (int k = 0; k < kOutputCount; ++k)
        EXPECT_EQ(result(static_cast<OutputId>(k)), "_________");
    for (Control hidden :
         {Control::messageArea, Control::messageOkButton, Control::filesPanel, Control::exitBox})
        EXPECT_FALSE(find(hidden)->isVisible()) << nameOf(hidden);
    // Building and showing the window must not run the calculation. The later tests count runs
    // from a starting value, but this one pins the count itself to zero.
    EXPECT_EQ(probe().recalcCount(), 0);
    // Two spinners are named with a lower-case b.
    EXPECT_EQ(probe().spinner(InputId::processingCharge)->objectName(), "ProcChargeScrollbar");
    EXPECT_EQ(probe().spinner(InputId::veterinary)->objectName(), "VetScrollbar");
    EXPECT_EQ(probe().edit(InputId::veterinary)->objectName(), "VetEdit");
    EXPECT_EQ(probe().valueLabel(OutputId::breakEvenPurchase)->objectName(), "BEpurchLabel");
    // The blank at the end is part of the expected text, since the comparison is exact.
    EXPECT_EQ(caption(InputId::rationCharge)->toolTip(),
              "Feedlot ration charge is the cost of the ration ");
}

// The window is built from the layout table: each row's control, under its parent, at its
// place and size (before any scaling). Auto-sized labels keep their left edge, values their
// right edge; tab pages are placed by their panel.
TEST_F(WindowTest, EveryControlStandsWhereTheLayoutTableSays) {
    for (const ControlRow& r : layoutTable()) {
        SCOPED_TRACE(r.name);
        // The form is the root of the search and not one of its own children, so find() would not
        // return it and would record a failure. It is taken from the fixture instead.
        QWidget* w = r.kind == Kind::form ? form.get() : find(r.name);
        ASSERT_NE(w, nullptr);
        // The form row has a size to check but no parent, so the loop goes on before the parent
        // check below.
        if (r.kind == Kind::form) {
            EXPECT_EQ(w->size(), QSize(r.width, r.height));
            continue;
        }
        if (r.kind == Kind::sheet) continue; // a page of the panel's own stack
        EXPECT_EQ(w->parentWidget()->objectName().toStdString(), nameOf(r.parent));
        const QRect g = w->geometry();
        // A value label shrinks or grows with its text, so its left edge and width may differ from
        // the table. Only the right edge, left + width in the row, and the top are fixed.
        if (r.kind == Kind::value) {
            EXPECT_EQ(g.x() + g.width(), r.left + r.width);
            EXPECT_EQ(g.y(), r.top);
        } else if (r.width == 0 && r.height == 0) {
            EXPECT_EQ(g.topLeft(), QPoint(r.left, r.top));
        } else {
            EXPECT_EQ(g, QRect(r.left, r.top, r.width, r.height));
        }
    }
}

TEST_F(WindowTest, OkAppliesTheDefaultCaseAndComputesIt) {
    start();
    EXPECT_FALSE(find(Control::titlePanel)->isVisible());
    EXPECT_EQ(find<QLabel>(Control::caseLabel)->text(), "Default Screen");
    // The texts stand in InputId order, as the loop below indexes them by the same number as
    // inputTable(). They are the boxes' short forms: 7.6 and not 7.60, 120 without decimals.
    const QStringList shown{"120", "0",  "700", "1120", "3", "7.6",  "1", "0.5", "5.25",
                            "12",  "82", "75",  "0",    "5", "6.75", "0", "2"};
    for (int i = 0; i < kInputCount; ++i) {
        const auto id = static_cast<InputId>(i);
        EXPECT_EQ(boxText(id), shown[i]) << inputTable()[i].id;
        EXPECT_EQ(position(id), inputTable()[i].defaultPos);
    }
    EXPECT_EQ(result(OutputId::daysOnFeed), "142");
    EXPECT_EQ(result(OutputId::rationCost), "$194.71");
    EXPECT_EQ(result(OutputId::netReturn), "$16.23");
    EXPECT_EQ(result(OutputId::breakEvenPurchase), "$84.32");
    EXPECT_EQ(find<QLabel>(Control::dateLabel)->text(), "5 Mar 2024"); // the clock handed in
    EXPECT_TRUE(errors.isEmpty());
}

// The right edges are taken while the labels still show their placeholders, then compared after
// longer amounts have been written. The selling price position is in hundredths: 15000 is 150 per
// hundred of weight, and with the default end weight of 1120 that gives 1120 * 1.50 = 1680.00.
TEST_F(WindowTest, ValueLabelsKeepTheirRightEdge) {
    QLabel* frc = probe().valueLabel(OutputId::rationCost);
    QLabel* saleval = probe().valueLabel(OutputId::saleValue);
    const int frcRight = frc->x() + frc->width();
    const int salevalRight = saleval->x() + saleval->width();
    const int frcWidth = frc->width();
    start();
    probe().applyPosition(InputId::rationCharge, 100000); // FRC "$1,622.61"
    probe().applyPosition(InputId::sellingPrice, 15000);  // saleval "$1,680.00"
    EXPECT_EQ(frc->x() + frc->width(), frcRight);
    EXPECT_EQ(saleval->x() + saleval->width(), salevalRight);
    // Without this check the test would also pass if the label never resized, since a fixed label
    // keeps its right edge anyway.
    EXPECT_NE(frc->width(), frcWidth);
}

// Positions of the daily gain are tenths, so one step from 30 to 31 reads 3.1. The two runs are
// the spinner's own and the one that the box starts when its text is rewritten from "3" to "3.1".
TEST_F(WindowTest, ArrowClickRecalculatesTwiceAndRewritesTheBox) {
    start();
    const int before = probe().recalcCount();
    arrow(InputId::dailyGain, true);
    EXPECT_EQ(position(InputId::dailyGain), 31);
    EXPECT_EQ(boxText(InputId::dailyGain), "3.1");
    EXPECT_EQ(probe().recalcCount() - before, 2);
    EXPECT_EQ(result(OutputId::daysOnFeed), "138");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WindowTest, MouseOnTheRightArrowStepsUp) {
    start();
    Spinner* s = probe().spinner(InputId::feedConversion);
    // The point lies three pixels inside the right edge at half height, which lands on the right
    // arrow. This goes through real mouse handling, unlike arrow(), which triggers the slider
    // action directly.
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() - 3, s->height() / 2));
    EXPECT_EQ(position(InputId::feedConversion), 77);
    EXPECT_EQ(boxText(InputId::feedConversion), "7.7");
}

// The daily gain is put at its upper limit of 100, and the daily yardage already stands at its
// lower limit of 100, which is $1. A request that cannot move the position must start no chain at
// all: no run, and the text in the message area stays up.
TEST_F(WindowTest, ArrowAtALimitDoesNothing) {
    start();
    probe().applyPosition(InputId::dailyGain, 100);
    click(Control::aboutButton); // About text shown
    const QStringList about = messageLines();
    // Taken after applyPosition, whose own runs would otherwise be counted.
    const int before = probe().recalcCount();
    arrow(InputId::dailyGain, true);
    arrow(InputId::dailyYardage, false);
    EXPECT_EQ(probe().recalcCount(), before);
    EXPECT_TRUE(messageShown());
    EXPECT_EQ(messageLines(), about);
}

// One step down from 500 would go past the lower end, so the position stops at 0 and the box is
// rewritten to match. Refusing the whole step would leave it at 500.
TEST_F(WindowTest, ArrowRequestIsClampedToTheRange) {
    start();
    probe().applyPosition(InputId::rationCharge, 500);
    arrow(InputId::rationCharge, false);
    EXPECT_EQ(position(InputId::rationCharge), 0);
    EXPECT_EQ(boxText(InputId::rationCharge), "0");
}

// The counterpart of the arrow at its limit: this step does move the position, and the chain it
// starts hides the message area even though the help text belongs to another input.
TEST_F(WindowTest, ArrowClickHidesAHelpText) {
    start();
    QTest::mouseClick(caption(InputId::dailyGain), Qt::LeftButton);
    ASSERT_TRUE(messageShown());
    arrow(InputId::dailyYardage, true);
    EXPECT_FALSE(messageShown());
}

// One row per typing situation: keys typed at the end of the text (or over all of it) after the
// default case, and what the box, the position, the message area and the error box show after.
struct TypingCase {
    // Also becomes the last part of the generated test name, so it must be unique in the list and
    // hold only letters, digits and underscores.
    const char* name;
    InputId input;
    const char* keys;
    bool overWholeText;
    const char* boxAfter;
    int positionAfter;
    // Counts the runs of all keystrokes together. A text that moves the position costs two, or
    // three if it is also rewritten; a text that leaves the position alone or is out of range
    // costs one; a text that cannot be read costs none.
    int recalcs;
    const char* lastError; // nullptr: no error box
    bool message;          // the rejection message shown
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failure would print the raw bytes of the case.
void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.name;
}

class Typing : public WindowTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, ChainOfEvents) {
    const TypingCase& c = GetParam();
    start();
    const int before = probe().recalcCount();
    type(c.input, c.keys, c.overWholeText);
    EXPECT_EQ(boxText(c.input), c.boxAfter);
    EXPECT_EQ(position(c.input), c.positionAfter);
    EXPECT_EQ(probe().recalcCount() - before, c.recalcs);
    // Only the last error is compared, because each keystroke is handled separately and a case may
    // report several on its way to the final text.
    if (c.lastError) {
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_EQ(errors.back(), c.lastError);
    } else {
        EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    }
    EXPECT_EQ(messageShown(), c.message);
}

// Every key is a change of its own, so the figures add up along the way. For "e400" after "2":
// "2e" reads as 2 and runs once, "2e4" and "2e40" are refused but run once each, and "2e400" fails
// before any run, which makes 3. The message still shows because the overflow does not take down
// the earlier rejection.
INSTANTIATE_TEST_SUITE_P(
    Boxes, Typing,
    ::testing::Values(
        // "05" moves the position and is rewritten: inner box run, spinner, outer box run.
        TypingCase{"leading_zero_rewritten", InputId::haulToSlaughter, "5", false, "5", 500, 3,
                   nullptr, false},
        TypingCase{"same_value_keeps_typed_text", InputId::miscellaneous, ".", false, "2.", 200, 1,
                   nullptr, false},
        TypingCase{"accepted_as_typed", InputId::miscellaneous, "3", true, "3", 300, 2, nullptr,
                   false},
        TypingCase{"out_of_range_keeps_text", InputId::veterinary, "0", false, "50", 500, 1,
                   nullptr, true},
        TypingCase{"letter_is_not_a_number", InputId::miscellaneous, "a", false, "2a", 200, 0,
                   "'2a' is not a valid floating point value.", false},
        TypingCase{"lone_minus_is_not_a_number", InputId::miscellaneous, "-", true, "-", 200, 0,
                   "'-' is not a valid floating point value.", false},
        TypingCase{"lone_separator_reads_zero", InputId::miscellaneous, ".", true, "0", 0, 3,
                   nullptr, false},
        TypingCase{"weight_with_decimals_uses_integer_wording", InputId::beginWeight, ".5", false,
                   "700.5", 700, 0, "'700.5' is not a valid integer value.", false},
        // 2e -> 2 (same), 2e4, 2e40 out of range, 2e400 overflows.
        TypingCase{"huge_exponent_overflows", InputId::miscellaneous, "e400", false, "2e400", 200,
                   3, "Floating point overflow.", true}),
    [](const auto& p) { return std::string(p.param.name); });

// A refused text stays in the box but never reaches the spinner, so box and position disagree
// until something rewrites the box. The arrow steps from the position: 100 + 10 = 110, shown as
// 1.1, and not from the 12 in the box.
TEST_F(WindowTest, TypedOutOfRangeShowsTheRejectionAndTheNextArrowStepsFromTheOldPosition) {
    start();
    type(InputId::dailyYardage, "12", true); // "1" is accepted first, then "12" refused
    EXPECT_EQ(messageLines(), (QStringList{"Retry", "", "Yardage charge is invalid",
                                           "use a number between $1 and $10.00"}));
    EXPECT_EQ(position(InputId::dailyYardage), 100);
    arrow(InputId::dailyYardage, true);
    EXPECT_EQ(position(InputId::dailyYardage), 110);
    EXPECT_EQ(boxText(InputId::dailyYardage), "1.1");
    EXPECT_FALSE(messageShown());
}

// The message area is shared by all inputs, so an accepted text in one box clears the rejection of
// another. The refused "50" itself is not touched by this.
TEST_F(WindowTest, ValidEntryHidesAnotherBoxsRejection) {
    start();
    type(InputId::veterinary, "0");
    ASSERT_TRUE(messageShown());
    type(InputId::miscellaneous, "3", true);
    EXPECT_FALSE(messageShown());
    EXPECT_EQ(position(InputId::miscellaneous), 300);
}

// What an input falls back to when its box is emptied. The position is the shown text in the
// input's own unit: 1 is one whole unit for a weight but one tenth for the gain.
struct EmptiedCase {
    const char* name;
    InputId input;
    const char* shows;
    int position;
};

void PrintTo(const EmptiedCase& c, std::ostream* os) {
    *os << c.name;
}

class EmptiedBox : public WindowTest, public ::testing::WithParamInterface<EmptiedCase> {};

TEST_P(EmptiedBox, ShowsItsEmptyTextAndMovesThePosition) {
    const EmptiedCase& c = GetParam();
    start();
    const int before = probe().recalcCount();
    EditBox* box = probe().edit(c.input);
    box->setFocus();
    box->selectAll();
    // One Backspace removes the whole selection, so the box goes from its default text to empty in
    // a single change and the run count covers just that one chain.
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), c.shows);
    EXPECT_EQ(position(c.input), c.position);
    EXPECT_EQ(probe().recalcCount() - before, 3); // inner box run + spinner, then the outer run
    EXPECT_TRUE(errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, EmptiedBox,
    ::testing::Values(EmptiedCase{"weight_gets_one", InputId::beginWeight, "1", 1},
                      EmptiedCase{"gain_gets_one_tenth", InputId::dailyGain, "0.1", 1},
                      EmptiedCase{"charge_gets_zero", InputId::miscellaneous, "0", 0}),
    [](const auto& p) { return std::string(p.param.name); });

// The step from 10 reaches 0, which the spinner allows although an emptied weight box falls back
// to 1. Both runs of an arrow click, the box's and the spinner's, fail on the zero weight, and
// each failure is shown separately.
TEST_F(WindowTest, ArrowToZeroPurchaseWeightShowsDivisionByZeroTwice) {
    start();
    probe().applyPosition(InputId::beginWeight, 10);
    errors.clear();
    arrow(InputId::beginWeight, false);
    EXPECT_EQ(errors, (QStringList{kDivByZero, kDivByZero}));
    EXPECT_EQ(position(InputId::beginWeight), 0);
    EXPECT_EQ(boxText(InputId::beginWeight), "0");
    EXPECT_FALSE(messageShown());
}

TEST_F(WindowTest, TypingZeroOverPurchaseWeightShowsDivisionByZeroOnce) {
    start();
    probe().applyPosition(InputId::beginWeight, 10);
    const QString beforeBEpurch = result(OutputId::breakEvenPurchase);
    // Drops anything recorded during the set-up, so that the list below holds the failures of this
    // one action.
    errors.clear();
    // The typed "0" is already the form that the position would write, so the box is not rewritten
    // and no inner run takes place. That leaves one report here against the two of the arrow.
    type(InputId::beginWeight, "0", true);
    EXPECT_EQ(errors, QStringList{kDivByZero});
    EXPECT_EQ(position(InputId::beginWeight), 0);
    EXPECT_EQ(result(OutputId::breakEvenPurchase),
              beforeBEpurch); // the failing step keeps its text
    EXPECT_NE(result(OutputId::breakEvenSelling), "_________");
}

// In floating point a non-zero number divided by zero is a division by zero, while zero divided by
// zero is an invalid operation. The charges are cleared first so that nothing but the weights
// feeds the dividend; with only the begin weight at 0 the first error comes, and with the end
// weight at 0 too, the second.
TEST_F(WindowTest, ZeroWeightsWithNoChargesAreAnInvalidOperation) {
    start();
    for (InputId id : {InputId::rationCharge, InputId::processingCharge, InputId::veterinary,
                       InputId::haulToFeedlot, InputId::miscellaneous})
        probe().applyPosition(id, 0);
    // A changed position's failure leaves applyPosition; the box's own run shows it first.
    EXPECT_THROW(probe().applyPosition(InputId::beginWeight, 0), DivisionByZeroError);
    errors.clear();
    EXPECT_THROW(probe().applyPosition(InputId::endWeight, 0), InvalidOperationError);
    EXPECT_EQ(errors, QStringList{"Invalid floating point operation."}); // the box's own run
}

// The position is 500 before and after, so the spinner reports no change and adds no run. The box
// must still be rewritten from "50" to "5", and that text change gives the single run and hides
// the rejection.
TEST_F(WindowTest, ApplyPositionRewritesARefusedTextWhenThePositionStays) {
    start();
    type(InputId::veterinary, "0"); // "50" refused
    const int before = probe().recalcCount();
    probe().applyPosition(InputId::veterinary, 500);
    EXPECT_EQ(boxText(InputId::veterinary), "5");
    EXPECT_EQ(probe().recalcCount() - before, 1);
    EXPECT_FALSE(messageShown());
}

TEST_F(WindowTest, MessageAreaOkHidesBoth) {
    start();
    click(Control::helpButton);
    ASSERT_TRUE(messageShown());
    click(Control::messageOkButton);
    EXPECT_FALSE(find(Control::messageArea)->isVisible());
    EXPECT_FALSE(find(Control::messageOkButton)->isVisible());
}

TEST_F(WindowTest, ExitBoxAsksAndOnlyYesCloses) {
    start();
    click(Control::exitButton);
    // A second click while the box is already up must leave it up, not toggle it away.
    click(Control::exitButton);
    EXPECT_TRUE(find(Control::exitBox)->isVisible());
    click(Control::exitNoButton);
    EXPECT_FALSE(find(Control::exitBox)->isVisible());
    EXPECT_TRUE(form->isVisible());
    click(Control::exitButton);
    click(Control::exitYesButton);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WindowTest, TitleBarCloseEndsWithoutTheExitBox) {
    start();
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(find(Control::exitBox)->isVisible());
}

TEST_F(WindowTest, FormCreateScalesByScreenOverOuterHeight) {
    QWidget* group = find(Control::resultsBox);
    const QRect design = group->geometry();
    form->scaleToScreen();
    const QRect scaled = group->geometry();
    // The offscreen screen is smaller than the window: the content shrinks, in proportion.
    EXPECT_LT(scaled.height(), design.height());
    // Width and height must shrink by the same factor. The tolerance is there because the scaled
    // sizes are whole pixels.
    EXPECT_NEAR(double(scaled.width()) / design.width(), double(scaled.height()) / design.height(),
                0.01);
    EXPECT_LT(find<QPushButton>(Control::titleOkButton)->font().pixelSize(), 51);
}

// Qt paints sibling widgets in the order of the parent's child list, so a later index lies on top.
// The exit box must come after the title panel, or it would open hidden behind it.
TEST_F(WindowTest, StackingPutsTheExitBoxOverTheTitlePanel) {
    const QObjectList& order = form->children();
    const auto at = [&](Control control) { return order.indexOf(find(control)); };
    EXPECT_LT(at(Control::resultsBox), at(Control::messageArea));
    EXPECT_LT(at(Control::messageArea), at(Control::filesPanel));
    EXPECT_LT(at(Control::filesPanel), at(Control::messageOkButton));
    EXPECT_LT(at(Control::messageOkButton), at(Control::titlePanel));
    EXPECT_LT(at(Control::titlePanel), at(Control::exitBox));
    EXPECT_LT(at(Control::performanceHeading), order.indexOf(probe().edit(InputId::rationCharge)));
}

} // namespace
} // namespace varelto::testing

namespace varelto::testing {
namespace {

// A spinner with the keyboard focus: Left and Right act as its arrows do, through the same
// chain; the others move as a scroll bar's keys do.
TEST_F(WindowTest, KeysOnAFocusedSpinnerActLikeItsArrows) {
    start();
    const struct {
        Qt::Key key;
        int position;
        const char* box;
    } rows[] = {{Qt::Key_Right, 31, "3.1"},
                {Qt::Key_Left, 29, "2.9"},
                {Qt::Key_Home, 1, "0.1"},
                {Qt::Key_End, 100, "10"}};
    Spinner* adg = probe().spinner(InputId::dailyGain);
    for (const auto& row : rows) {
        // Puts the spinner back to 30 for each row, so the rows do not depend on their order. The
        // run count is read only afterwards, since this call may itself calculate.
        probe().applyPosition(InputId::dailyGain, 30);
        adg->setFocus();
        const int before = probe().recalcCount();
        QTest::keyClick(adg, row.key);
        EXPECT_EQ(position(InputId::dailyGain), row.position) << row.box;
        EXPECT_EQ(boxText(InputId::dailyGain), row.box);
        EXPECT_EQ(probe().recalcCount() - before, 2) << row.box;
    }
    EXPECT_TRUE(errors.isEmpty());
}

// The event is sent straight to the spinner, with one notch up, one down and three up at once. A
// wheel turned while the pointer happens to cross a spinner must not alter the case.
TEST_F(WindowTest, WheelOverASpinnerChangesNothing) {
    start();
    Spinner* adg = probe().spinner(InputId::dailyGain);
    const int before = probe().recalcCount();
    for (const int delta : {120, -120, 360}) {
        const QPointF at(adg->width() / 2.0, adg->height() / 2.0);
        QWheelEvent wheel(at, adg->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(adg, &wheel);
    }
    EXPECT_EQ(position(InputId::dailyGain), 30);
    EXPECT_EQ(probe().recalcCount(), before);
}

// The title panel by keyboard: its OK holds the focus, Tab cannot leave it for the boxes
// beneath, Enter or Space presses it, and the focus then is in the first input box.
TEST_F(WindowTest, TitlePanelAnswersTheKeyboard) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        // GoogleTest has already called SetUp once; calling it again gives each key a fresh window
        // with the title panel up. The old window is destroyed only when the new one is assigned,
        // so the two exist side by side for a moment over the same folder.
        SetUp();
        QWidget* ok = find(Control::titleOkButton);
        EXPECT_EQ(QApplication::focusWidget(), ok) << key;
        for (int tab = 0; tab < 3; ++tab) {
            // The key goes to whichever widget has the focus, so if Tab did leave the button the
            // next one would carry on from there.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), ok) << "Tab walked off the title panel";
        }
        QTest::keyClick(ok, key);
        EXPECT_FALSE(find(Control::titlePanel)->isVisible()) << key;
        EXPECT_EQ(find<QLabel>(Control::caseLabel)->text(), "Default Screen");
        EXPECT_EQ(QApplication::focusWidget(), probe().edit(InputId::rationCharge)) << key;
    }
    // The next Space goes into that box (whose whole text is selected), not to About.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(messageShown());
}

// Emptying a box puts its empty text in, selected: typing on replaces it.
TEST_F(WindowTest, TypingAfterEmptyingReplacesTheEmptyText) {
    start();
    EditBox* box = probe().edit(InputId::beginWeight);
    box->setFocus();
    box->end(false);
    // Three presses take "700" to "70", "7" and empty, and the last one brings in "1". If that 1
    // were not selected, typing 800 would give 1800.
    for (int k = 0; k < 3; ++k)
        QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(boxText(InputId::beginWeight), "1");
    EXPECT_EQ(box->selectedText(), "1");
    QTest::keyClicks(box, "800");
    EXPECT_EQ(boxText(InputId::beginWeight), "800");
    EXPECT_EQ(position(InputId::beginWeight), 800);
    EXPECT_FALSE(messageShown());
    EXPECT_TRUE(errors.isEmpty());
    // A box the user is not in keeps its rewritten text unselected.
    probe().applyPosition(InputId::miscellaneous, 300);
    EXPECT_FALSE(probe().edit(InputId::miscellaneous)->hasSelectedText());
}

// An empty status means that the command line asks for nothing and the program goes on to open its
// window. Otherwise it holds the exit status, with the texts for the two output streams. Options
// are accepted only on their own: --version followed by anything else is refused, and so are Qt's
// own options such as -platform.
TEST(CommandLine, TakesNoArguments) {
    const struct {
        std::vector<const char*> args;
        std::optional<int> status;
        const char* out;
        const char* err;
    } rows[] = {
        {{"varelto"}, std::nullopt, "", ""},
        {{"varelto", "--version"}, 0, "varelto 9.8.7\n", ""},
        {{"varelto", "--help"}, 0, "Usage: varelto\n", ""},
        {{"varelto", "-reverse"}, 2, "", "varelto: unknown argument '-reverse'\n"},
        {{"varelto", "-platform", "offscreen"}, 2, "", "unknown argument '-platform'"},
        {{"varelto", "--version", "x"}, 2, "", "unknown argument '--version'"},
    };
    for (const auto& row : rows) {
        const auto done =
            readCommandLine(static_cast<int>(row.args.size()), row.args.data(), "9.8.7");
        const std::string what = row.args.size() > 1 ? row.args[1] : "(none)";
        // Must stop the test on a mismatch, because both optionals are dereferenced below.
        ASSERT_EQ(done.has_value(), row.status.has_value()) << what;
        if (!done) continue;
        EXPECT_EQ(done->status, *row.status) << what;
        // The expected output need only be the beginning, so the help may go on after its first
        // line. The error text may stand anywhere; since an empty text is found in any string, the
        // last check separately compares whether there is an error at all.
        EXPECT_EQ(done->out.rfind(row.out, 0), 0u) << what << ": " << done->out;
        EXPECT_NE(done->err.find(row.err), std::string::npos) << what << ": " << done->err;
        EXPECT_EQ(done->err.empty(), std::string(row.err).empty()) << what;
    }
}

} // namespace
} // namespace varelto::testing
