#pragma once
// A window on the offscreen platform with its error box replaced by a recorder, driven the way
// a user drives it: clicks on buttons and arrows, keystrokes into the focused box.

#include "model/format.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace varelto::testing {

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        form = std::make_unique<MainWindow>(usEnglish());
        form->errorReporter = [this](const QString& text) { errors << text; };
        form->show();
        QApplication::setActiveWindow(form.get());
    }

    template <class W = QWidget> W* find(const char* name) const {
        W* w = form->findChild<W*>(name);
        if (!w) ADD_FAILURE() << "no control named " << name;
        return w;
    }

    void click(const char* buttonName) {
        QTest::mouseClick(find<QPushButton>(buttonName), Qt::LeftButton);
    }
    void start() { click("Button5"); }

    // Keys typed at the end of the box's text, or over its whole text.
    void type(InputId id, const QString& keys, bool overWholeText = false) {
        EditBox* box = form->edit(id);
        box->setFocus();
        if (overWholeText)
            box->selectAll();
        else
            box->end(false);
        QTest::keyClicks(box, keys);
    }

    void arrow(InputId id, bool right) {
        form->spinner(id)->triggerAction(right ? QAbstractSlider::SliderSingleStepAdd
                                               : QAbstractSlider::SliderSingleStepSub);
    }

    QString boxText(InputId id) const { return form->edit(id)->text(); }
    int position(InputId id) const { return form->spinner(id)->position(); }
    QString result(OutputId id) const { return form->valueLabel(id)->text(); }
    bool messageShown() const {
        return find<QWidget>("wrongMemo")->isVisible() && find<QWidget>("Button3")->isVisible();
    }
    QStringList messageLines() const { return find<Memo>("wrongMemo")->lines(); }

    std::unique_ptr<MainWindow> form;
    QStringList errors;
};

} // namespace varelto::testing
