// Print (composition, dialog, no printer) and the help and About texts.

#include "window_fixture.h"

#include "ui/help_texts.h"
#include "ui/print_dialog.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

namespace varelto::testing {
namespace {

class Print : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        form->defaultPrinterAvailable = [] { return true; };
        form->printDialogRunner = [this](QPrinter&) {
            printed.push_back(find<Memo>("Memo1")->lines());
            return false; // cancelled
        };
        start();
    }
    std::vector<QStringList> printed;
};

TEST_F(Print, ReportHoldsTheTextsOnScreenAndIsDiscardedAfterwards) {
    type(InputId::Vet, "0");                  // "50" refused, printed as it stands
    form->applyPosition(InputId::EndWt, 690); // cost-of-gain labels empty
    click("Button2");
    ASSERT_EQ(printed.size(), 1u);
    const QStringList& lines = printed[0];
    ASSERT_EQ(lines.size(), 51);
    EXPECT_EQ(lines[0], "VARELTO - DATA AND RESULTS");
    EXPECT_EQ(lines[1], "Default Screen");
    EXPECT_EQ(lines[2], find<QLabel>("datelabel")->text());
    EXPECT_EQ(lines[3], " ");
    EXPECT_EQ(lines[5], "Feedlot ration charge, $ per ton, = 120");
    EXPECT_EQ(lines[10], "Expected conversion, lb. feed per  lb. gain, = 7.6");
    EXPECT_EQ(lines[22], "Vet, drugs and supplies, $ per head, = 50");
    EXPECT_EQ(lines[28], "Calculated number of days on feed, = " + result(OutputId::noDays));
    EXPECT_EQ(lines[38], "Feed costs = ");
    EXPECT_EQ(lines[50], "Purchasing price = " + result(OutputId::BEpurch));
    EXPECT_TRUE(find<Memo>("Memo1")->lines().isEmpty());
    EXPECT_FALSE(find("Memo1")->isVisible());

    click("Button2");
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[1], printed[0]);
}

TEST_F(Print, HidesTheMessageTextButNotItsOkButton) {
    click("HelpButton3");
    click("Button2");
    EXPECT_FALSE(find("wrongMemo")->isVisible());
    EXPECT_TRUE(find<Memo>("wrongMemo")->lines().isEmpty());
    EXPECT_TRUE(find("Button3")->isVisible());
    click("Button3");
    EXPECT_FALSE(find("Button3")->isVisible());
}

TEST_F(Print, ConfirmedDialogPrintsThePage) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    form->printDialogRunner = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    click("Button2");
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(find<Memo>("Memo1")->lines().isEmpty());
}

// The dialog's choices may not make a one-page job print a blank page or nothing.
TEST_F(Print, DialogOffersNoPageChoices) {
    QPrinter printer;
    QPrintDialog dialog(&printer, form.get());
    offerPrinterAndCopiesOnly(dialog);
    dialog.show();
    QApplication::processEvents();
    for (const char* name : {"gbPrintRange", "pageSetLabel", "pageSetCombo"}) {
        auto* choice = dialog.findChild<QWidget*>(name);
        ASSERT_NE(choice, nullptr) << name;
        EXPECT_TRUE(choice->isHidden()) << name;
    }
    dialog.hide();
}

// A job that cannot be sent says so, and says why; nothing is taken as printed.
TEST_F(Print, JobThatCannotStartShowsWhy) {
    form->printDialogRunner = [](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName("/nonexistent-dir/varelto/report.pdf");
        return true;
    };
    click("Button2");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].toStdString(), "The printer \"/nonexistent-dir/varelto/report.pdf\" "
                                       "could not start the print job.");
    EXPECT_TRUE(find<Memo>("Memo1")->lines().isEmpty());
}

TEST_F(Print, WithoutADefaultPrinterNoDialogOpens) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a default printer is set";
    form->defaultPrinterAvailable = nullptr; // ask the system
    click("Button2");
    EXPECT_EQ(errors, QStringList{"There is no default printer currently selected."});
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(find<Memo>("Memo1")->lines().isEmpty());

    form->defaultPrinterAvailable = [] { return true; };
    click("Button2");
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].size(), 51);
}

class Help : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        start();
    }
    void clickLabel(const char* name) { QTest::mouseClick(find(name), Qt::LeftButton); }
    static QString helpText(const char* label) { return qs(*helpTextFor(label)); }
};

TEST_F(Help, EachCaptionReplacesTheMessage) {
    clickLabel("Label1");
    clickLabel("Label48");
    EXPECT_TRUE(messageShown());
    EXPECT_EQ(messageLines(), QStringList{helpText("Label48")});
    clickLabel("Label48");
    EXPECT_EQ(messageLines(), QStringList{helpText("Label48")});
    clickLabel("Label14");
    ASSERT_EQ(messageLines().size(), 1);
    EXPECT_TRUE(messageLines()[0].startsWith(" The price")); // its leading blank kept
}

TEST_F(Help, EveryCaptionOfTheTableHasItsText) {
    for (const HelpLabel& help : helpLabels()) {
        QWidget* caption = form->findChild<QWidget*>(qs(help.labelName));
        ASSERT_NE(caption, nullptr) << help.labelName;
        EXPECT_EQ(caption->cursor().shape(), Qt::WhatsThisCursor) << help.labelName;
        QTest::mouseClick(caption, Qt::LeftButton);
        EXPECT_EQ(messageLines(), QStringList{qs(help.text)}) << help.labelName;
    }
}

TEST_F(Help, OtherLabelsIgnoreClicks) {
    for (const char* name : {"FRCLabel", "Label51", "Label18", "caselabel", "datelabel"}) {
        clickLabel(name);
        EXPECT_FALSE(messageShown()) << name;
        EXPECT_NE(find(name)->cursor().shape(), Qt::WhatsThisCursor) << name;
    }
}

TEST_F(Help, TypedTextIsReplacedByTheNextHelp) {
    click("HelpButton3");
    EXPECT_EQ(messageLines(), QStringList{qs(generalHelpText())});
    QTest::keyClicks(find("wrongMemo"), "scribble");
    click("Button9");
    QStringList about;
    for (std::string_view line : aboutLines())
        about << qs(line);
    ASSERT_EQ(about.size(), 7);
    EXPECT_EQ(messageLines(), about);
    EXPECT_EQ(messageLines()[1], "");
    EXPECT_EQ(messageLines()[5], "");
    EXPECT_NE(messageLines()[6], "");
}

} // namespace
} // namespace varelto::testing
