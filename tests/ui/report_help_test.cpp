// Print (composition, dialog, no printer) and the help and About texts.

#include "window_fixture.h"

#include "app/desktop_services.h"

#include "screen/help_texts.h"
#include "ui/print_dialog.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace varelto::testing {
namespace {

// Drives the window by clicks to check what printing and the help texts do with what it shows. A
// print click runs the services.printDialog callback, whose return value decides whether the job
// goes on. The Print fixture's callback records the report lines and returns false, so nothing
// reaches a printer, while some tests replace it after the window has started to send the job to a
// PDF path. Failures are read from the shared errors list. The Help tests click labels and
// buttons, then compare the message area's lines with the text functions' results.
class Print : public WindowTest {
  protected:
    void SetUp() override {
        // The lines the window would print, as they stand when the dialog opens; cancelled.
        services.printDialog = [this](QPrinter&) {
            printed.push_back(probe().reportLines());
            return false;
        };
        WindowTest::SetUp();
        start();
    }
    // One entry for each time the fixture's dialog callback ran, so its size also counts the
    // dialogs opened; a test that installs its own callback adds nothing here.
    std::vector<std::vector<std::string>> printed;
};

TEST_F(Print, ReportHoldsTheTextsOnScreenAndIsComposedAtEachClick) {
    // The report must take the box's text, not the last accepted value: the added 0 makes "50",
    // which lines[22] expects although the input was refused.
    type(InputId::veterinary, "0");                 // "50" refused, printed as it stands
    probe().applyPosition(InputId::endWeight, 690); // cost-of-gain labels empty
    click(Control::printButton);
    ASSERT_EQ(printed.size(), 1u);
    // The texts of the report come from what the window shows (their wording is the report
    // library's): the case and date labels, a refused box text, results, an emptied label.
    const std::vector<std::string>& lines = printed[0];
    // Stops the test here on a wrong count, because the fixed indexes below reach 50, the last of
    // 51 lines.
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_EQ(lines[1], "Default Screen");
    EXPECT_EQ(lines[2], "5 Mar 2024");
    EXPECT_EQ(lines[22], "Vet, drugs and supplies, $ per head, = 50");
    // Compared with the label's own text, so the test holds whatever number of days is calculated.
    EXPECT_EQ(lines[28],
              "Calculated number of days on feed, = " + result(OutputId::daysOnFeed).toStdString());
    EXPECT_EQ(lines[38], "Feed costs = ");
    EXPECT_EQ(lines[50], "Purchasing price = " + result(OutputId::breakEvenPurchase).toStdString());

    // This click appends to printed and may move its elements, so the reference lines must not be
    // used from here on. Equal entries show that a second report starts afresh instead of growing
    // from the first.
    click(Control::printButton);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[1], printed[0]);
}

TEST_F(Print, HidesTheMessageTextButNotItsOkButton) {
    click(Control::helpButton);
    click(Control::printButton);
    EXPECT_FALSE(find(Control::messageArea)->isVisible());
    EXPECT_TRUE(find<Memo>(Control::messageArea)->lines().isEmpty());
    EXPECT_TRUE(find(Control::messageOkButton)->isVisible());
    click(Control::messageOkButton);
    EXPECT_FALSE(find(Control::messageOkButton)->isVisible());
}

TEST_F(Print, ConfirmedDialogPrintsThePage) {
    const QString pdf = folder.path("report.pdf");
    services.printDialog = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    click(Control::printButton);
    // QFileInfo gives size 0 for a file that does not exist, so this fails both for a missing and
    // for an empty PDF.
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_TRUE(errors.isEmpty());
}

// The dialog's choices may not make a one-page job print a blank page or nothing.
TEST_F(Print, DialogOffersNoPageChoices) {
    QPrinter printer;
    QPrintDialog dialog(&printer, form.get());
    offerPrinterAndCopiesOnly(dialog);
    dialog.show();
    QApplication::processEvents();
    // These are object names inside Qt's own dialog, so a Qt that names them differently stops the
    // test at the null check.
    for (const char* name : {"gbPrintRange", "pageSetLabel", "pageSetCombo"}) {
        auto* choice = dialog.findChild<QWidget*>(name);
        ASSERT_NE(choice, nullptr) << name;
        // isHidden() is used because !isVisible() would also be true for a widget whose parent is
        // merely not showing.
        EXPECT_TRUE(choice->isHidden()) << name;
    }
    dialog.hide();
}

// A job that cannot be sent says so, and says why; nothing is taken as printed.
TEST_F(Print, JobThatCannotStartShowsWhy) {
    services.printDialog = [](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The folder does not exist, so the job fails at its start; the message names this output
        // path as the printer.
        printer.setOutputFileName("/nonexistent-dir/varelto/report.pdf");
        return true;
    };
    click(Control::printButton);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].toStdString(), "The printer \"/nonexistent-dir/varelto/report.pdf\" "
                                       "could not start the print job.");
}

TEST_F(Print, WithoutADefaultPrinterNoDialogOpens) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a default printer is set";
    services.hasPrinter = desktopServices(nullptr).hasDefaultPrinter; // ask the system
    click(Control::printButton);
    EXPECT_EQ(errors, QStringList{"There is no default printer currently selected."});
    EXPECT_TRUE(printed.empty());

    // The same window now finds a printer, so the answer is asked for at each click. The single
    // entry below comes from this click alone.
    services.hasPrinter = [] { return true; };
    click(Control::printButton);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].size(), 51u);
}

class Help : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        start();
    }
    void clickLabel(QWidget* label) { QTest::mouseClick(label, Qt::LeftButton); }
};

TEST_F(Help, EachCaptionReplacesTheMessage) {
    clickLabel(caption(InputId::rationCharge));
    clickLabel(caption(OutputId::breakEvenPurchase));
    EXPECT_TRUE(messageShown());
    const QStringList bePurch{qs(resultHelpText(OutputId::breakEvenPurchase))};
    EXPECT_EQ(messageLines(), bePurch);
    // A repeated click on the same caption leaves its text there once: it neither adds a second
    // copy nor closes the message.
    clickLabel(caption(OutputId::breakEvenPurchase));
    EXPECT_EQ(messageLines(), bePurch);
    clickLabel(caption(InputId::purchasePrice));
    ASSERT_EQ(messageLines().size(), 1);
    EXPECT_TRUE(messageLines()[0].startsWith(" The price")); // its leading blank kept
}

TEST_F(Help, EveryCaptionOfTheTableHasItsText) {
    // The list compared has exactly one line, so each click in the loops must also have removed
    // the help of the caption before it.
    const auto expectHelp = [this](QWidget* label, std::string_view text) {
        EXPECT_EQ(label->cursor().shape(), Qt::WhatsThisCursor)
            << label->objectName().toStdString();
        clickLabel(label);
        EXPECT_EQ(messageLines(), QStringList{qs(text)}) << label->objectName().toStdString();
    };
    for (int i = 0; i < kInputCount; ++i)
        expectHelp(caption(InputId(i)), inputHelpText(InputId(i)));
    for (int k = 0; k < kOutputCount; ++k)
        expectHelp(caption(OutputId(k)), resultHelpText(OutputId(k)));
}

TEST_F(Help, OtherLabelsIgnoreClicks) {
    // The cast gives the braced list a single element type, as valueLabel() returns a more derived
    // pointer than find().
    for (QWidget* label : {static_cast<QWidget*>(probe().valueLabel(OutputId::rationCost)),
                           find(Control::variableCostsHeading), find(Control::performanceHeading),
                           find(Control::caseLabel), find(Control::dateLabel)}) {
        clickLabel(label);
        EXPECT_FALSE(messageShown()) << label->objectName().toStdString();
        EXPECT_NE(label->cursor().shape(), Qt::WhatsThisCursor)
            << label->objectName().toStdString();
    }
}

TEST_F(Help, TypedTextIsReplacedByTheNextHelp) {
    click(Control::helpButton);
    EXPECT_EQ(messageLines(), (QStringList{qs(generalHelpText()),
                                           qs(rangesHelpText(FormFace::window, usEnglish()))}));
    QTest::keyClicks(find(Control::messageArea), "scribble");
    click(Control::aboutButton);
    QStringList about;
    for (std::string_view line : aboutLines())
        about << qs(line);
    ASSERT_EQ(about.size(), 7);
    // The seven About lines are followed by the ranges text, eight in all, which leaves no room
    // for the general help or the typed word.
    EXPECT_EQ(messageLines(), about + QStringList({qs(rangesAboutText())}));
    EXPECT_EQ(messageLines()[1], "");
    EXPECT_EQ(messageLines()[5], "");
    EXPECT_NE(messageLines()[6], "");
}

} // namespace
} // namespace varelto::testing
