#pragma once
// A window on the offscreen platform, built over a temporary folder that holds its case file,
// with a fixed date, its error box replaced by a recorder and a print dialog that answers at
// once; driven the way a user drives it: clicks on buttons and arrows, keystrokes into the
// focused box.

#include "model/format.h"
#include "ui/layout.h"
#include "ui/main_window.h"
#include "ui/window_probe.h"

#include "tests/support/temp_folder.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace varelto::testing {

// The date every test window shows: "5 Mar 2024" in US English.
constexpr CalendarDate kFixedToday{2024, 3, 5};

// A folder of its own for each test (the case file, printed pages, settings); removed after.
class TempFolder {
  public:
    QString path(const char* name) const { return QString::fromStdString(folder_.path(name)); }
    std::string casePath() const { return folder_.path("varelto.dat"); }

  private:
    testing_support::TempFolder folder_{"varelto-window"};
};

// Services for a test window: the folder's case file, the fixed date, errors appended to
// errors, and for Print: a default printer when hasPrinter says so and the dialog's answer
// from printDialog (cancelled when empty).
struct TestServices {
    QStringList errors;
    std::function<bool()> hasPrinter = [] { return true; };
    std::function<bool(QPrinter&)> printDialog;
    QString exportPath, importPath;      // what the pane's file dialogs answer
    std::function<void()> showErrorHook; // what the error box does while it shows

    WindowServices make(const TempFolder& folder, QSettings* settings = nullptr) {
        WindowServices s;
        s.caseFile = folder.casePath();
        s.today = [] { return kFixedToday; };
        s.showError = [this](QWidget&, const QString& text) {
            errors << text;
            if (showErrorHook) showErrorHook();
        };
        s.hasDefaultPrinter = [this] { return hasPrinter(); };
        s.runPrintDialog = [this](QWidget&, QPrinter& printer) {
            return printDialog && printDialog(printer);
        };
        s.settings = settings;
        s.chooseExportFile = [this](QWidget&) { return exportPath; };
        s.chooseImportFile = [this](QWidget&) { return importPath; };
        return s;
    }
};

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        form = std::make_unique<MainWindow>(usEnglish(), services.make(folder));
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    void TearDown() override { form.reset(); } // closes the case file before the folder goes

    WindowProbe probe() const { return WindowProbe(*form); }

    template <class W = QWidget> W* find(const char* name) const {
        W* w = form->findChild<W*>(name);
        if (!w) ADD_FAILURE() << "no control named " << name;
        return w;
    }
    template <class W = QWidget> W* find(Control control) const { return find<W>(nameOf(control)); }

    QWidget* caption(InputId id) const { return find(inputRow(id, InputPart::caption).name); }
    QWidget* caption(OutputId id) const { return find(resultRow(id, ResultPart::caption).name); }

    void click(Control button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    void start() { click(Control::titleOkButton); }

    // Keys typed at the end of the box's text, or over its whole text.
    void type(InputId id, const QString& keys, bool overWholeText = false) {
        EditBox* box = probe().edit(id);
        box->setFocus();
        if (overWholeText)
            box->selectAll();
        else
            box->end(false);
        QTest::keyClicks(box, keys);
    }

    void arrow(InputId id, bool right) {
        probe().spinner(id)->triggerAction(right ? QAbstractSlider::SliderSingleStepAdd
                                                 : QAbstractSlider::SliderSingleStepSub);
    }

    QString boxText(InputId id) const { return probe().edit(id)->text(); }
    int position(InputId id) const { return probe().spinner(id)->position(); }
    QString result(OutputId id) const { return probe().valueLabel(id)->text(); }
    bool messageShown() const {
        return find(Control::messageArea)->isVisible() &&
               find(Control::messageOkButton)->isVisible();
    }
    QStringList messageLines() const { return find<Memo>(Control::messageArea)->lines(); }

    TempFolder folder;
    TestServices services;
    QStringList& errors = services.errors;
    std::unique_ptr<MainWindow> form;
};

} // namespace varelto::testing
