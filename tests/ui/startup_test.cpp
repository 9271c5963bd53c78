// Start-up with the label fits held back: once done, the window is the one built directly, and
// what waits past the first frame lies beneath the title panel; the waiting work runs when the
// window is on screen, or before the first input at the latest.

#include "model/format.h"
#include "ui/controls.h"
#include "ui/first_frame.h"
#include "ui/main_window.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace varelto {
namespace {

// Every label's place in window coordinates, by name.
std::map<QString, QRect> labelPlaces(const MainWindow& form) {
    std::map<QString, QRect> places;
    for (const Label* label : form.findChildren<Label*>())
        places[label->objectName()] = QRect(label->mapTo(&form, QPoint(0, 0)), label->size());
    return places;
}

TEST(HeldFits, WindowEndsAsBuiltDirectlyAndOnlyCoveredLabelsWait) {
    testing::TempFolder folder;
    testing::TestServices services;
    MainWindow direct(usEnglish(), services.make(folder));
    direct.scaleToScreen();
    const std::map<QString, QRect> expected = labelPlaces(direct);

    auto hold = std::make_unique<FitHold>();
    MainWindow form(usEnglish(), services.make(folder));
    form.scaleToScreen();
    const QWidget* panel = form.findChild<QWidget*>(nameOf(Control::titlePanel));
    ASSERT_NE(panel, nullptr);
    hold->fitWithin(panel);
    const std::map<QString, QRect> atFirstFrame = labelPlaces(form);
    hold.reset();
    EXPECT_EQ(labelPlaces(form), expected);

    const QRect panelPlace(panel->mapTo(&form, QPoint(0, 0)), panel->size());
    int waited = 0;
    for (const Label* label : form.findChildren<Label*>()) {
        const QString name = label->objectName();
        SCOPED_TRACE(name.toStdString());
        if (panel->isAncestorOf(label)) {
            EXPECT_EQ(atFirstFrame.at(name), expected.at(name)); // shown in the first frame
        } else if (atFirstFrame.at(name) != expected.at(name)) {
            ++waited;
            if (label->isVisibleTo(&form)) {
                EXPECT_TRUE(panelPlace.contains(expected.at(name)));
            }
        }
    }
    EXPECT_GT(waited, 40); // the captions, headings and result labels beneath the panel
}

TEST(FirstFrame, WorkRunsOnceWhenTheWindowIsOnScreen) {
    QLineEdit window;
    window.show();
    int runs = 0;
    runAfterFirstFrame(window, [&runs] { ++runs; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(QTest::qWaitFor([&runs] { return runs > 0; }, 2000));
    QTest::keyClick(&window, Qt::Key_A);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(FirstFrame, WorkRunsBeforeTheFirstInputIsHandled) {
    QLineEdit window;
    window.show();
    int runs = 0;
    QString textWhenRun = "not run";
    runAfterFirstFrame(window, [&] {
        ++runs;
        textWhenRun = window.text();
    });
    QTest::keyClick(&window, Qt::Key_A); // no event loop in between
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(textWhenRun, "");
    EXPECT_EQ(window.text(), "a");
}

} // namespace
} // namespace varelto
