// The window as it looks at common screen sizes: the widest results of the input ranges and
// every input's widest display text fit their places, and the help texts end clear of the
// message area's OK button.

#include "window_fixture.h"

#include "screen/help_texts.h"
#include "ui/contrast.h"
#include "ui/whatif_pane.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCursor>

#include <map>
#include <set>

namespace varelto::testing {
namespace {

const QSize kScreens[] = {{800, 600}, {1024, 768}, {1366, 768}, {1920, 1080}};

std::string describe(const QWidget* w) {
    const QRect g = w->geometry();
    return QStringLiteral("%1 (%2,%3 %4x%5)")
        .arg(w->objectName())
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height())
        .toStdString();
}

// For each result, its longest display texts over every corner of the input ranges (each
// input at its lowest or highest position): the days, costs and returns are monotone in each
// input between its limits, so the widest figures lie there.
std::array<std::vector<std::string>, kOutputCount> widestResults() {
    std::array<std::map<std::size_t, std::set<std::string>>, kOutputCount> byLength;
    for (unsigned corner = 0; corner < (1u << kInputCount); ++corner) {
        BudgetInputs inputs;
        for (int i = 0; i < kInputCount; ++i)
            inputs.positions[i] =
                (corner >> i) & 1u ? inputTable()[i].maxPos : inputTable()[i].minPos;
        const BudgetResults results = computeBudget(inputs, usEnglish());
        for (int k = 0; k < results.stepsReached(); ++k) {
            auto& texts = byLength[k][results.texts[k].size()];
            if (texts.size() < 40) texts.insert(results.texts[k]);
        }
    }
    std::array<std::vector<std::string>, kOutputCount> widest;
    for (int k = 0; k < kOutputCount; ++k) {
        auto it = byLength[k].rbegin();
        for (int lengths = 0; lengths < 2 && it != byLength[k].rend(); ++lengths, ++it)
            widest[k].insert(widest[k].end(), it->second.begin(), it->second.end());
    }
    return widest;
}

class Looks : public WindowTest, public ::testing::WithParamInterface<QSize> {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        probe().fitTo(QRect(QPoint(0, 0), GetParam()));
        start();
    }

    // Shows, on each value label, the widest of its candidate texts in that label's font.
    void showWidestResults() {
        static const auto widest = widestResults();
        for (int k = 0; k < kOutputCount; ++k) {
            Label* label = probe().valueLabel(static_cast<OutputId>(k));
            const QFontMetrics metrics(label->font());
            QString wide;
            for (const std::string& text : widest[k])
                if (metrics.horizontalAdvance(qs(text)) > metrics.horizontalAdvance(wide))
                    wide = qs(text);
            label->setCaption(wide);
        }
    }

    // Every shown label lies inside its container and clear of every shown sibling.
    void expectLabelsClear(QWidget* container) {
        const QRect inside =
            container == form.get() ? container->rect() : container->rect().adjusted(2, 2, -2, -2);
        const QList<QWidget*> siblings =
            container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* w : siblings) {
            auto* label = qobject_cast<QLabel*>(w);
            if (!label || !label->isVisibleTo(form.get())) continue;
            EXPECT_TRUE(inside.contains(label->geometry()))
                << describe(label) << " leaves " << describe(container);
            for (QWidget* other : siblings) {
                if (other == w || !other->isVisibleTo(form.get())) continue;
                if (qobject_cast<QLabel*>(other) && other < w) continue; // each pair once
                EXPECT_FALSE(label->geometry().intersects(other->geometry()))
                    << describe(label) << " overlaps " << describe(other);
            }
        }
    }
};

TEST_P(Looks, LabelsStayInTheirPlacesWithTheWidestResults) {
    showWidestResults();
    expectLabelsClear(form.get());
    expectLabelsClear(find(Control::resultsBox));
}

TEST_P(Looks, EveryInputsWidestTextShowsWhole) {
    for (int i = 0; i < kInputCount; ++i) {
        const InputDef& s = inputTable()[i];
        EditBox* box = probe().edit(static_cast<InputId>(i));
        const QFontMetrics metrics(box->font());
        QString wide;
        for (int p = s.minPos; p <= s.maxPos; ++p) {
            const QString text = qs(displayText(s, p, usEnglish()));
            if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(wide)) wide = text;
        }
        // Shown whole: with the caret at the end, the first character is still in view.
        box->setText(wide);
        const QFontMetrics shown(box->font());
        box->setFocus();
        box->end(false);
        box->grab();
        const QRect end = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        box->home(false);
        box->grab();
        const QRect start = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_EQ(end.x() - start.x(), shown.horizontalAdvance(wide))
            << s.id << " \"" << wide.toStdString() << "\" in " << box->width() << " px";
    }
}

TEST_P(Looks, HelpTextsEndClearOfTheOkButton) {
    auto* memo = find<QPlainTextEdit>(Control::messageArea);
    const QRect ok = find(Control::messageOkButton)->geometry();
    const auto expectClear = [&](const std::string& what) {
        QTextCursor last(memo->document());
        last.movePosition(QTextCursor::End);
        const QRect caret = memo->cursorRect(last);
        const QPoint bottom = memo->viewport()->mapTo(form.get(), caret.bottomLeft());
        EXPECT_LT(bottom.y(), ok.top())
            << what << " ends at " << bottom.y() << ", OK at " << ok.top();
    };
    for (int i = 0; i < kInputCount; ++i) {
        probe().onHelpLabelClicked(qs(inputHelpText(InputId(i))));
        expectClear(std::string(inputTable()[i].id));
    }
    for (int k = 0; k < kOutputCount; ++k) {
        probe().onHelpLabelClicked(qs(resultHelpText(OutputId(k))));
        expectClear(std::string(outputTable()[k].id));
    }
    probe().onHelpClicked();
    expectClear("Help");
    probe().onHelpLabelClicked(qs(whatIfHelpText(WhatIfHelp::pane)));
    expectClear("What-if pane's Help");
    probe().onHelpLabelClicked(qs(whatIfHelpText(WhatIfHelp::risk)));
    expectClear("Risk tab's Help");
    probe().onAboutClicked();
    expectClear("About");
}

// The spinner's two buttons meet with no track between them, each arrow is drawn in
// proportion to its button, and the keyboard focus shows.
TEST_P(Looks, SpinnerIsTwoButtonsWithArrowsInProportion) {
    Spinner* spin = probe().spinner(InputId::dailyYardage);
    const int w = spin->width(), h = spin->height();
    for (int x = 0; x < w; ++x) {
        probe().applyPosition(InputId::dailyYardage, 500);
        QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(x, h / 2));
        EXPECT_EQ(position(InputId::dailyYardage), x < w / 2 ? 490 : 510) << "click at x = " << x;
    }

    form->setFocus();
    const QImage plain = spin->grab().toImage();
    const QRgb ink = spin->palette().color(QPalette::ButtonText).rgb();
    for (const QRect half : {QRect(0, 0, w / 2, h), QRect(w / 2, 0, w - w / 2, h)}) {
        QRect arrow;
        for (int y = half.top() + 2; y <= half.bottom() - 2; ++y)
            for (int x = half.left() + 2; x <= half.right() - 2; ++x)
                if (plain.pixel(x, y) == ink) arrow |= QRect(x, y, 1, 1);
        EXPECT_GE(arrow.height(), h / 4) << "arrow " << arrow.width() << "x" << arrow.height();
        EXPECT_GE(arrow.width(), half.width() / 5)
            << "arrow " << arrow.width() << "x" << arrow.height();
    }
    // The focus mark is a solid ring, not a faint row of dots: at least twice the perimeter of
    // pixels change.
    spin->setFocus();
    const QImage focused = spin->grab().toImage();
    int changed = 0;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x)
            changed += focused.pixel(x, y) != plain.pixel(x, y);
    EXPECT_GE(changed, 2 * (focused.width() + focused.height())) << "the focus mark is faint";
}

// The pane's Sensitivity cells at this screen size, with amounts of thousands of dollars: no
// amount or header is cut, each cell's tooltip and accessible text hold the full amount, and
// every text stands out from its cell by at least 4.5:1.
TEST_P(Looks, SensitivityCellsShowEveryAmountWholeAndReadable) {
    WhatIfPane* pane = probe().whatIfPane();
    if (!pane->isVisible()) pane->toggle();
    ASSERT_TRUE(pane->isVisible());
    probe().applyPosition(InputId::endWeight, inputDef(InputId::endWeight).maxPos);
    probe().applyPosition(InputId::sellingPrice, inputDef(InputId::sellingPrice).maxPos - 600);
    probe().calcUpdate();
    pane->tabs()->setCurrentIndex(WhatIfPane::sensitivityTab);
    QApplication::processEvents();
    auto* grid = pane->findChild<QTableWidget*>("SensitivityGrid");
    ASSERT_TRUE(grid);
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    int thousands = 0;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QString header = grid->horizontalHeaderItem(c)->text();
        for (const QString& line : header.split('\n'))
            EXPECT_LE(grid->horizontalHeader()->fontMetrics().horizontalAdvance(line),
                      grid->columnWidth(c))
                << line.toStdString();
        for (int r = 0; r < grid->rowCount(); ++r) {
            const QTableWidgetItem* item = grid->item(r, c);
            const std::string text = item->text().toStdString();
            thousands += item->text().contains(',');
            EXPECT_LE(QFontMetrics(item->font()).horizontalAdvance(item->text()) + margins,
                      grid->columnWidth(c))
                << text << " cut in a column " << grid->columnWidth(c) << " wide";
            EXPECT_EQ(item->toolTip(), item->text());
            EXPECT_EQ(item->data(Qt::AccessibleTextRole).toString(), item->text());
            EXPECT_GE(contrastRatio(item->foreground().color(), item->background().color()), 4.5)
                << text;
        }
    }
    EXPECT_GT(thousands, 0) << "no wide amount was tried";
    EXPECT_GE(grid->font().pointSizeF(), pane->font().pointSizeF() * 0.8 - 0.01);
}

// A window made smaller than its form (here 1000x650 after it was fitted to 1366x768) scrolls the
// form: the lowest results and buttons come into view by the scroll bar, and a control reached
// by the keyboard is scrolled into view; at its full size it shows no scroll bar.
TEST_F(WindowTest, AWindowSmallerThanItsFormScrollsIt) {
    probe().fitTo(QRect(0, 0, 1366, 768));
    start();
    auto* upDown = find<QScrollBar>("FormScrollUpDown");
    auto* sideways = find<QScrollBar>("FormScrollSideways");
    EXPECT_FALSE(upDown->isVisible());
    EXPECT_FALSE(sideways->isVisible());

    const auto seen = [&](QWidget* w) {
        const QRect view(0, 0, upDown->isVisible() ? upDown->x() : form->width(),
                         sideways->isVisible() ? sideways->y() : form->height());
        return view.contains(QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size()));
    };
    const QPoint home = probe().edit(InputId::rationCharge)->mapTo(form.get(), QPoint(0, 0));
    form->resize(1000, 650);
    ASSERT_TRUE(upDown->isVisible());
    QWidget* lowest = probe().valueLabel(OutputId::breakEvenPurchase);
    QWidget* about = find(Control::aboutButton);
    EXPECT_FALSE(seen(lowest));
    upDown->setValue(upDown->maximum());
    EXPECT_TRUE(seen(lowest));
    EXPECT_TRUE(seen(about));
    EXPECT_EQ(probe().edit(InputId::rationCharge)->mapTo(form.get(), QPoint(0, 0)),
              home - QPoint(0, upDown->maximum()));

    // Back at the top, Tab to About brings it into view; the first box, reached again, too.
    upDown->setValue(0);
    about->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(seen(about));
    probe().edit(InputId::rationCharge)->setFocus(Qt::BacktabFocusReason);
    EXPECT_TRUE(seen(probe().edit(InputId::rationCharge)));

    // Narrower than the form, it scrolls sideways too, and nothing of it is left behind.
    form->resize(700, 500);
    ASSERT_TRUE(sideways->isVisible());
    sideways->setValue(sideways->maximum());
    upDown->setValue(upDown->maximum());
    EXPECT_TRUE(seen(about));
    form->resize(1366, 768);
    EXPECT_FALSE(upDown->isVisible());
    EXPECT_FALSE(sideways->isVisible());
    EXPECT_EQ(probe().edit(InputId::rationCharge)->mapTo(form.get(), QPoint(0, 0)), home);
}

INSTANTIATE_TEST_SUITE_P(Screens, Looks, ::testing::ValuesIn(kScreens), [](const auto& screen) {
    return std::to_string(screen.param.width()) + "x" + std::to_string(screen.param.height());
});

} // namespace
} // namespace varelto::testing
