// Start-up, the input pairs' chains of events, the message area and the exit box.

#include "window_fixture.h"

#include "ui/errors.h"

#include <QLabel>
#include <QTabWidget>

namespace varelto::testing {
namespace {

const QString kDivByZero = "Floating point division by zero.";

TEST_F(WindowTest, BeforeOkEverythingShowsItsDesignState) {
    EXPECT_TRUE(find("openPanel")->isVisible());
    EXPECT_EQ(find<QLabel>("caselabel")->text(), "case");
    EXPECT_EQ(find<QLabel>("datelabel")->text(), "date");
    for (int i = 0; i < kInputCount; ++i) {
        const auto id = static_cast<InputId>(i);
        EXPECT_EQ(boxText(id), "");
        EXPECT_EQ(position(id), inputTable()[i].designPos);
    }
    for (int k = 0; k < kOutputCount; ++k)
        EXPECT_EQ(result(static_cast<OutputId>(k)), "_________");
    for (const char* hidden : {"wrongMemo", "Button3", "FilesPageControl", "ExitGroupBox"})
        EXPECT_FALSE(find(hidden)->isVisible()) << hidden;
    EXPECT_EQ(form->recalcCount(), 0);
    // Two spinners are named with a lower-case b.
    EXPECT_EQ(form->spinner(InputId::ProcCharge)->objectName(), "ProcChargeScrollbar");
    EXPECT_EQ(form->spinner(InputId::Vet)->objectName(), "VetScrollbar");
    EXPECT_EQ(form->edit(InputId::Vet)->objectName(), "VetEdit");
    EXPECT_EQ(form->valueLabel(OutputId::BEpurch)->objectName(), "BEpurchLabel");
    EXPECT_EQ(find<QLabel>("Label1")->toolTip(),
              "Feedlot ration charge is the cost of the ration ");
}

TEST_F(WindowTest, OkAppliesTheDefaultCaseAndComputesIt) {
    start();
    EXPECT_FALSE(find("openPanel")->isVisible());
    EXPECT_EQ(find<QLabel>("caselabel")->text(), "Default Screen");
    const QStringList shown{"120", "0",  "700", "1120", "3", "7.6",  "1", "0.5", "5.25",
                            "12",  "82", "75",  "0",    "5", "6.75", "0", "2"};
    for (int i = 0; i < kInputCount; ++i) {
        const auto id = static_cast<InputId>(i);
        EXPECT_EQ(boxText(id), shown[i]) << inputTable()[i].id;
        EXPECT_EQ(position(id), inputTable()[i].defaultPos);
    }
    EXPECT_EQ(result(OutputId::noDays), "142");
    EXPECT_EQ(result(OutputId::FRC), "$194.71");
    EXPECT_EQ(result(OutputId::GretMV), "$16.23");
    EXPECT_EQ(result(OutputId::BEpurch), "$84.32");
    EXPECT_NE(find<QLabel>("datelabel")->text(), "date");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WindowTest, ValueLabelsKeepTheirRightEdge) {
    QLabel* frc = find<QLabel>("FRCLabel");
    QLabel* saleval = find<QLabel>("salevalLabel");
    const int frcRight = frc->x() + frc->width();
    const int salevalRight = saleval->x() + saleval->width();
    const int frcWidth = frc->width();
    start();
    form->applyPosition(InputId::rationCharge, 100000); // FRC "$1,622.61"
    form->applyPosition(InputId::SellPrice, 15000);     // saleval "$1,680.00"
    EXPECT_EQ(frc->x() + frc->width(), frcRight);
    EXPECT_EQ(saleval->x() + saleval->width(), salevalRight);
    EXPECT_NE(frc->width(), frcWidth);
}

TEST_F(WindowTest, ArrowClickRecalculatesTwiceAndRewritesTheBox) {
    start();
    const int before = form->recalcCount();
    arrow(InputId::ADG, true);
    EXPECT_EQ(position(InputId::ADG), 31);
    EXPECT_EQ(boxText(InputId::ADG), "3.1");
    EXPECT_EQ(form->recalcCount() - before, 2);
    EXPECT_EQ(result(OutputId::noDays), "138");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WindowTest, MouseOnTheRightArrowStepsUp) {
    start();
    Spinner* s = form->spinner(InputId::FeedCon);
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() - 3, s->height() / 2));
    EXPECT_EQ(position(InputId::FeedCon), 77);
    EXPECT_EQ(boxText(InputId::FeedCon), "7.7");
}

TEST_F(WindowTest, ArrowAtALimitDoesNothing) {
    start();
    form->applyPosition(InputId::ADG, 100);
    click("Button9"); // About text shown
    const QStringList about = messageLines();
    const int before = form->recalcCount();
    arrow(InputId::ADG, true);
    arrow(InputId::dayYard, false);
    EXPECT_EQ(form->recalcCount(), before);
    EXPECT_TRUE(messageShown());
    EXPECT_EQ(messageLines(), about);
}

TEST_F(WindowTest, ArrowRequestIsClampedToTheRange) {
    start();
    form->applyPosition(InputId::rationCharge, 500);
    arrow(InputId::rationCharge, false);
    EXPECT_EQ(position(InputId::rationCharge), 0);
    EXPECT_EQ(boxText(InputId::rationCharge), "0");
}

TEST_F(WindowTest, ArrowClickHidesAHelpText) {
    start();
    QTest::mouseClick(find("Label3"), Qt::LeftButton);
    ASSERT_TRUE(messageShown());
    arrow(InputId::dayYard, true);
    EXPECT_FALSE(messageShown());
}

// One row per typing situation: keys typed at the end of the text (or over all of it) after the
// default case, and what the box, the position, the message area and the error box show after.
struct TypingCase {
    const char* name;
    InputId input;
    const char* keys;
    bool overWholeText;
    const char* boxAfter;
    int positionAfter;
    int recalcs;
    const char* lastError; // nullptr: no error box
    bool message;          // the rejection message shown
};

void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.name;
}

class Typing : public WindowTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, ChainOfEvents) {
    const TypingCase& c = GetParam();
    start();
    const int before = form->recalcCount();
    type(c.input, c.keys, c.overWholeText);
    EXPECT_EQ(boxText(c.input), c.boxAfter);
    EXPECT_EQ(position(c.input), c.positionAfter);
    EXPECT_EQ(form->recalcCount() - before, c.recalcs);
    if (c.lastError) {
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_EQ(errors.back(), c.lastError);
    } else {
        EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    }
    EXPECT_EQ(messageShown(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, Typing,
    ::testing::Values(
        // "05" moves the position and is rewritten: inner box run, spinner, outer box run.
        TypingCase{"leading_zero_rewritten", InputId::HaulS, "5", false, "5", 500, 3, nullptr,
                   false},
        TypingCase{"same_value_keeps_typed_text", InputId::Misc, ".", false, "2.", 200, 1, nullptr,
                   false},
        TypingCase{"accepted_as_typed", InputId::Misc, "3", true, "3", 300, 2, nullptr, false},
        TypingCase{"out_of_range_keeps_text", InputId::Vet, "0", false, "50", 500, 1, nullptr,
                   true},
        TypingCase{"letter_is_not_a_number", InputId::Misc, "a", false, "2a", 200, 0,
                   "'2a' is not a valid floating point value.", false},
        TypingCase{"lone_minus_is_not_a_number", InputId::Misc, "-", true, "-", 200, 0,
                   "'-' is not a valid floating point value.", false},
        TypingCase{"lone_separator_reads_zero", InputId::Misc, ".", true, "0", 0, 3, nullptr,
                   false},
        TypingCase{"weight_with_decimals_uses_integer_wording", InputId::BeginWt, ".5", false,
                   "700.5", 700, 0, "'700.5' is not a valid integer value.", false},
        // 2e -> 2 (same), 2e4, 2e40 out of range, 2e400 overflows.
        TypingCase{"huge_exponent_overflows", InputId::Misc, "e400", false, "2e400", 200, 3,
                   "Floating point overflow.", true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WindowTest, TypedOutOfRangeShowsTheRejectionAndTheNextArrowStepsFromTheOldPosition) {
    start();
    type(InputId::dayYard, "12", true); // "1" is accepted first, then "12" refused
    EXPECT_EQ(messageLines(), (QStringList{"Retry", "", "Yardage charge is invalid",
                                           "use a number between $1 and $10.00"}));
    EXPECT_EQ(position(InputId::dayYard), 100);
    arrow(InputId::dayYard, true);
    EXPECT_EQ(position(InputId::dayYard), 110);
    EXPECT_EQ(boxText(InputId::dayYard), "1.1");
    EXPECT_FALSE(messageShown());
}

TEST_F(WindowTest, ValidEntryHidesAnotherBoxsRejection) {
    start();
    type(InputId::Vet, "0");
    ASSERT_TRUE(messageShown());
    type(InputId::Misc, "3", true);
    EXPECT_FALSE(messageShown());
    EXPECT_EQ(position(InputId::Misc), 300);
}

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
    const int before = form->recalcCount();
    EditBox* box = form->edit(c.input);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), c.shows);
    EXPECT_EQ(position(c.input), c.position);
    EXPECT_EQ(form->recalcCount() - before, 3); // inner box run + spinner, then the outer run
    EXPECT_TRUE(errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Boxes, EmptiedBox,
                         ::testing::Values(EmptiedCase{"weight_gets_one", InputId::BeginWt, "1", 1},
                                           EmptiedCase{"gain_gets_one_tenth", InputId::ADG, "0.1",
                                                       1},
                                           EmptiedCase{"charge_gets_zero", InputId::Misc, "0", 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(WindowTest, ArrowToZeroPurchaseWeightShowsDivisionByZeroTwice) {
    start();
    form->applyPosition(InputId::BeginWt, 10);
    errors.clear();
    arrow(InputId::BeginWt, false);
    EXPECT_EQ(errors, (QStringList{kDivByZero, kDivByZero}));
    EXPECT_EQ(position(InputId::BeginWt), 0);
    EXPECT_EQ(boxText(InputId::BeginWt), "0");
    EXPECT_FALSE(messageShown());
}

TEST_F(WindowTest, TypingZeroOverPurchaseWeightShowsDivisionByZeroOnce) {
    start();
    form->applyPosition(InputId::BeginWt, 10);
    const QString beforeBEpurch = result(OutputId::BEpurch);
    errors.clear();
    type(InputId::BeginWt, "0", true);
    EXPECT_EQ(errors, QStringList{kDivByZero});
    EXPECT_EQ(position(InputId::BeginWt), 0);
    EXPECT_EQ(result(OutputId::BEpurch), beforeBEpurch); // the failing step keeps its text
    EXPECT_NE(result(OutputId::BESell), "_________");
}

TEST_F(WindowTest, ZeroWeightsWithNoChargesAreAnInvalidOperation) {
    start();
    for (InputId id :
         {InputId::rationCharge, InputId::ProcCharge, InputId::Vet, InputId::Haul, InputId::Misc})
        form->applyPosition(id, 0);
    // A changed position's failure leaves applyPosition; the box's own run shows it first.
    EXPECT_THROW(form->applyPosition(InputId::BeginWt, 0), EZeroDivide);
    errors.clear();
    EXPECT_THROW(form->applyPosition(InputId::EndWt, 0), EInvalidOp);
    EXPECT_EQ(errors, QStringList{"Invalid floating point operation."}); // the box's own run
}

TEST_F(WindowTest, ApplyPositionRewritesARefusedTextWhenThePositionStays) {
    start();
    type(InputId::Vet, "0"); // "50" refused
    const int before = form->recalcCount();
    form->applyPosition(InputId::Vet, 500);
    EXPECT_EQ(boxText(InputId::Vet), "5");
    EXPECT_EQ(form->recalcCount() - before, 1);
    EXPECT_FALSE(messageShown());
}

TEST_F(WindowTest, MessageAreaOkHidesBoth) {
    start();
    click("HelpButton3");
    ASSERT_TRUE(messageShown());
    click("Button3");
    EXPECT_FALSE(find("wrongMemo")->isVisible());
    EXPECT_FALSE(find("Button3")->isVisible());
}

TEST_F(WindowTest, ExitBoxAsksAndOnlyYesCloses) {
    start();
    click("Button4");
    click("Button4");
    EXPECT_TRUE(find("ExitGroupBox")->isVisible());
    click("Button7");
    EXPECT_FALSE(find("ExitGroupBox")->isVisible());
    EXPECT_TRUE(form->isVisible());
    click("Button4");
    click("Button6");
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WindowTest, TitleBarCloseEndsWithoutTheExitBox) {
    start();
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(find("ExitGroupBox")->isVisible());
}

TEST_F(WindowTest, FormCreateScalesByScreenOverOuterHeight) {
    QWidget* group = find("GroupBox1");
    const QRect design = group->geometry();
    form->scaleToScreen();
    const QRect scaled = group->geometry();
    // The offscreen screen is smaller than the window: the content shrinks, in proportion.
    EXPECT_LT(scaled.height(), design.height());
    EXPECT_NEAR(double(scaled.width()) / design.width(), double(scaled.height()) / design.height(),
                0.01);
    EXPECT_LT(find<QPushButton>("Button5")->font().pixelSize(), 51);
}

TEST_F(WindowTest, StackingPutsTheExitBoxOverTheTitlePanel) {
    const QObjectList& order = form->children();
    const auto at = [&](const char* name) { return order.indexOf(find(name)); };
    EXPECT_LT(at("GroupBox1"), at("wrongMemo"));
    EXPECT_LT(at("wrongMemo"), at("FilesPageControl"));
    EXPECT_LT(at("FilesPageControl"), at("Button3"));
    EXPECT_LT(at("Button3"), at("openPanel"));
    EXPECT_LT(at("openPanel"), at("ExitGroupBox"));
    EXPECT_LT(at("Label18"), at("rationChargeEdit"));
}

} // namespace
} // namespace varelto::testing
