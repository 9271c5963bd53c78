// The window's parts put together, its start-up scaling, the dispatch point, the title panel
// and the exit box.

#include "ui/main_window.h"

#include "screen/accessible_names.h"
#include "screen/help_texts.h"
#include "ui/files_panel.h"
#include "ui/input_form.h"
#include "ui/message_area.h"
#include "ui/report_printer.h"
#include "ui/scaling.h"
#include "ui/whatif_pane.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTabWidget>
#include <QWheelEvent>

#include <algorithm>

namespace varelto {

namespace {

// One stop of the tab order: a named control, or an input's box or spinner.
struct FocusStop {
    // inputRows means that the stop is an input's control, and only then are the next two fields
    // read.
    Control control = Control::inputRows;
    InputId input = InputId::rationCharge;
    InputPart part = InputPart::edit;
};
constexpr FocusStop box(InputId id) {
    return {Control::inputRows, id, InputPart::edit};
}
constexpr FocusStop arrows(InputId id) {
    return {Control::inputRows, id, InputPart::spinner};
}
// The input and part keep their defaults, which setStackingAndFocus does not look at for a named
// control.
constexpr FocusStop at(Control control) {
    return {control};
}

// Tab order; hidden controls are skipped by Qt itself.
constexpr std::array kFocusOrder{
    box(InputId::rationCharge),      arrows(InputId::rationCharge),
    box(InputId::feedConversion),    box(InputId::dailyGain),
    box(InputId::dailyYardage),      box(InputId::processingCharge),
    box(InputId::pregCheck),         box(InputId::veterinary),
    box(InputId::haulToFeedlot),     box(InputId::miscellaneous),
    arrows(InputId::feedConversion), arrows(InputId::dailyGain),
    arrows(InputId::dailyYardage),   arrows(InputId::processingCharge),
    arrows(InputId::pregCheck),      arrows(InputId::veterinary),
    arrows(InputId::haulToFeedlot),  arrows(InputId::miscellaneous),
    box(InputId::beginWeight),       box(InputId::endWeight),
    box(InputId::purchasePrice),     box(InputId::sellingPrice),
    box(InputId::deathLoss),         box(InputId::shrink),
    arrows(InputId::interestRate),   arrows(InputId::beginWeight),
    arrows(InputId::endWeight),      arrows(InputId::purchasePrice),
    arrows(InputId::sellingPrice),   arrows(InputId::deathLoss),
    arrows(InputId::shrink),         at(Control::filesButton),
    at(Control::printButton),        at(Control::helpButton),
    at(Control::exitButton),         at(Control::messageArea),
    box(InputId::interestRate),      arrows(InputId::haulToSlaughter),
    box(InputId::haulToSlaughter),   at(Control::filesPanel),
    at(Control::messageOkButton),    at(Control::titleOkButton),
    at(Control::exitYesButton),      at(Control::exitNoButton),
    at(Control::aboutButton),        at(Control::rangesCheckBox),
};

} // namespace

// The order matters. buildWindow makes the form, the files panel, the message area and the
// printer, which the pane's callbacks use, and the result labels that attach is given. The
// recalculated callback in turn uses the pane, so nothing may recalculate before the pane exists.
// The scroll bars come last.
MainWindow::MainWindow(const LocaleFormat& fmt, WindowServices services, QWidget* parent)
    : QWidget(parent), fmt_(fmt), services_(std::move(services)), placer_(*this, *this) {
    const ControlRow& self = row(Control::form);
    setObjectName(self.name);
    setWindowTitle(self.caption);
    setFont(ControlPlacer::designFont(self.font));
    // The one place the program's palette is set: the current cell or item of every table and
    // list, in the window, the pane, their drop-downs and dialogs, is white on a blue dark
    // enough for text (5.2:1).
    QPalette selection = QApplication::palette();
    // The disabled colour group keeps the colours it had.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        selection.setColor(group, QPalette::Highlight, QColor(0x26, 0x72, 0xa8));
        selection.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    QApplication::setPalette(selection);
    fillBackground(this, btnFace());
    // The design size for now; fitTo scales it to the screen later.
    resize(self.width, self.height);

    buildWindow();

    // The window is the pane's Qt parent and deletes it, so the plain pointer is enough.
    whatIf_ = new WhatIfPane(fmt_, services_.settings, *this, services_.caseFile,
                             services_.chooseExportFile, services_.chooseImportFile, this);
    whatIf_->setRanges(form_->state().ranges());
    whatIf_->openCase = [this](const std::string& name) { files_->openCaseNamed(name); };
    whatIf_->showHelp = [this](const QString& text) { message_->present({text}); };
    whatIf_->printLines = [this](const std::vector<std::string>& lines) { printer_->print(lines); };
    whatIf_->attach(this, titlePanel_,
                    {form_->valueLabel(OutputId::netReturn),
                     form_->valueLabel(OutputId::breakEvenSelling),
                     form_->valueLabel(OutputId::breakEvenPurchase), sideButtons_[0],
                     sideButtons_[1], sideButtons_[2]});
    buildScrollBars();
}

MainWindow::~MainWindow() = default;

// Exceptions must not pass through Qt's event loop, so a handler that can throw runs inside this
// call. What it throws ends here as an error box, and the program goes on.
void MainWindow::dispatch(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        reportError(QString::fromUtf8(e.what()));
    } catch (...) {
        reportError(QStringLiteral("Unknown exception"));
    }
}

// Remembers which control had the keyboard, shows the box, and gives the keyboard back afterwards.
// form_ is tested because a failure can come before buildWindow has made the form.
void MainWindow::reportError(const QString& message) {
    // A held arrow must not keep repeating behind the error box.
    if (form_) form_->stopRepeats();
    // A QPointer turns null if the widget is deleted while the box is open.
    const QPointer<QWidget> origin = QApplication::focusWidget();
    services_.showError(*this, errorBoxText(message));
    // Without a window manager nobody hands the keyboard back when the box closes: the window
    // would take keys unseen, with no focus shown or told to a screen reader.
    if (origin && origin->isVisible()) {
        origin->activateWindow();
        origin->setFocus(Qt::OtherFocusReason);
    } else if (isVisible()) {
        activateWindow();
    }
}

// Builds the controls in order of need: the files panel and the printer take references to the
// form and the message area, so those two come first. Without settings, or with a saved name that
// findRangeSet does not know, the form starts with the standard ranges.
void MainWindow::buildWindow() {
    // The ranges the form takes: the default ones unless Today's ranges was left ticked.
    const RangeSet ranges =
        services_.settings
            ? findRangeSet(services_.settings->value(kRangesKey).toString().toStdString())
                  .value_or(RangeSet::standard)
            : RangeSet::standard;
    form_ = std::make_unique<InputForm>(placer_, fmt_, services_.today, ranges);
    const ControlRow& rangesRow = row(Control::rangesCheckBox);
    auto* todayRanges = placer_.place(new QCheckBox(rangesRow.caption, this), rangesRow);
    // Ticked before the signal is connected. Otherwise restoring a saved tick would run
    // onTodayRangesToggled while the pane does not exist yet.
    todayRanges->setChecked(ranges == RangeSet::today);
    connect(todayRanges, &QCheckBox::toggled, this,
            [this](bool on) { dispatch([this, on] { onTodayRangesToggled(on); }); });

    // The handlers read files_, printer_ and message_ when clicked, so the buttons can be made
    // before those objects. The constructor passes the first three buttons to the pane by index,
    // so their order here counts.
    sideButtons_ = {placer_.button(Control::filesButton, [this] { files_->showList(); }),
                    placer_.button(Control::printButton, [this] { printer_->print(); }),
                    placer_.button(Control::helpButton, [this] { message_->showGeneralHelp(); }),
                    placer_.button(Control::exitButton, [this] { onExitClicked(); }),
                    placer_.button(Control::aboutButton, [this] { message_->showAbout(); })};
    for (QPushButton* b : sideButtons_)
        b->setAutoDefault(true); // Enter presses the focused button, as Space does

    message_ = std::make_unique<MessageArea>(placer_, fmt_);
    form_->showMessage = [this](const QStringList& lines) { message_->show(lines); };
    form_->hideMessage = [this] { message_->hide(); };

    files_ = std::make_unique<FilesPanel>(placer_, *form_, *message_, services_.caseFile);
    // whatIf_ is still null at this point; the lambda reads it when it is called, which must be
    // after the constructor has set it.
    form_->recalculated = [this](const BudgetInputs& positions) {
        files_->hide();
        whatIf_->setCase(positions);
    };
    printer_ = std::make_unique<ReportPrinter>(*this, services_, *form_, *message_);
    buildTitlePanel();

    const ControlRow& exit = row(Control::exitBox);
    exitBox_ = placer_.place(new QGroupBox(exit.caption, this), exit);
    fillBackground(exitBox_, Qt::white);
    placer_.label(row(Control::exitQuestion));
    for (QPushButton* answer : {placer_.button(Control::exitYesButton, [this] { confirmExit(); }),
                                placer_.button(Control::exitNoButton, [this] { cancelExit(); })})
        answer->setAutoDefault(true); // Enter answers with the focused button, as Space does
    exitBox_->hide();

    form_->bindHelpLabels([this](const QString& text) { message_->present({text}); });
    // Looks up each control of the tab order, so it has to wait until the title panel and the exit
    // box are built too.
    setStackingAndFocus();
    // While the title panel shows, the keyboard reaches only its OK.
    enableCovered(false);
    // The OK button is a child of the title panel, which enableCovered leaves enabled, so it can
    // take the focus.
    placer_.widget(Control::titleOkButton)->setFocus();
}

// The pane takes the new ranges before the form does. The form then shows its case again, and that
// recalculation reaches the pane through setCase, which should already find the new ranges there.
void MainWindow::onTodayRangesToggled(bool on) {
    const RangeSet ranges = on ? RangeSet::today : RangeSet::standard;
    if (services_.settings)
        services_.settings->setValue(kRangesKey, QString::fromUtf8(rangeSetName(ranges).data()));
    whatIf_->setRanges(ranges);
    form_->setRanges(ranges);
}

// Switches the window's direct children; Qt disables everything inside them along with them.
// Switching on enables each of them, including one that had been disabled for some other reason.
void MainWindow::enableCovered(bool on) {
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // The title panel and the exit box are what covers the rest and must stay usable, and so
        // must scrolling to reach them in a small window.
        if (w && w != titlePanel_ && w != exitBox_ && w != sideways_ && w != upDown_)
            w->setEnabled(on);
    }
}

// --- a window smaller than its form ------------------------------------------------------

void MainWindow::buildScrollBars() {
    // Made without the placer, so they are not among its placed controls: scrollTo does not move
    // them and scaleBy does not scale them.
    sideways_ = new QScrollBar(Qt::Horizontal, this);
    upDown_ = new QScrollBar(Qt::Vertical, this);
    sideways_->setObjectName("FormScrollSideways");
    upDown_->setObjectName("FormScrollUpDown");
    sideways_->setAccessibleName(qs(scrollBarName(kFormAreaName, ScrollDirection::sideways)));
    upDown_->setAccessibleName(qs(scrollBarName(kFormAreaName, ScrollDirection::upAndDown)));
    for (QScrollBar* bar : {sideways_, upDown_}) {
        bar->setFocusPolicy(Qt::NoFocus); // the keyboard scrolls by moving the focus
        // Nothing to scroll until fitScrollBars has measured the window.
        bar->setRange(0, 0);
        bar->hide();
    }
    // Each bar changes its own axis and keeps the other from scrolled_.
    connect(sideways_, &QScrollBar::valueChanged, this, [this](int x) {
        scrollTo({x, scrolled_.y()});
    });
    connect(upDown_, &QScrollBar::valueChanged, this, [this](int y) {
        scrollTo({scrolled_.x(), y});
    });
    // A control reached by Tab, or by a click on its caption, comes into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The pane is left out because scrolling the form does not move it.
        if (now && now != this && isAncestorOf(now) && !whatIf_->isAncestorOf(now))
            scrollIntoView(now);
    });
}

// The area the form takes as if it were not scrolled. Only controls directly on the window count,
// since the others lie inside them. Scrolled down by 200, a control whose bottom belongs at 750 is
// found at 550, and adding scrolled_ gives 750 again.
QRect MainWindow::formExtent() const {
    QRect extent;
    for (QWidget* w : placer_.placed())
        if (w->parentWidget() == this) extent |= w->geometry();
    // The form's width is the title panel's, which covers it all; the pane docks beyond it.
    extent.setRight(titlePanel_->geometry().right());
    return extent.translated(scrolled_);
}

// Decides which bars are needed, places them and sets their ranges; runs after each resize and
// after the scaling.
void MainWindow::fitScrollBars() {
    // Null until buildScrollBars has run, and a resize may come earlier.
    if (!upDown_) return;
    const QRect form = formExtent();
    // QRect::right() is the last pixel inside, so one more gives the width.
    const int right = form.right() + 1;
    const int bottom = form.bottom() + 1;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // One bar takes room that can make the other necessary. With a form of 1000 x 700, bars of 16
    // and a window of 1010 x 690, the width is enough at first, but the height is not. The up-down
    // bar then leaves 994, less than 1000, so both bars show, with ranges 0 to 6 and 0 to 26.
    bool sideways = width() < right;
    const bool upDown = height() - (sideways ? bar : 0) < bottom;
    // The up-down bar stands just right of the form, so that it covers none of it where the
    // window has the room, and at the window's edge where it has not.
    if (upDown && !sideways) sideways = width() - bar < right;
    // In a window 1400 wide the same bar stands at 1000, right beside the form; at 1010 it is
    // pushed back to 994.
    const int barX = std::min(width(), right + (upDown ? bar : 0)) - bar;
    const int seenWidth = upDown ? barX : width();
    const int seenHeight = height() - (sideways ? bar : 0);
    upDown_->setGeometry(barX, 0, bar, seenHeight);
    sideways_->setGeometry(0, height() - bar, seenWidth, bar);
    // Setting a smaller range also pulls the bar's value back into it, and valueChanged then
    // scrolls the form. That is how a window made larger brings the form back to its origin.
    upDown_->setRange(0, upDown ? bottom - seenHeight : 0);
    upDown_->setPageStep(seenHeight);
    upDown_->setSingleStep(std::max(1, seenHeight / 20));
    sideways_->setRange(0, sideways ? right - seenWidth : 0);
    sideways_->setPageStep(seenWidth);
    sideways_->setSingleStep(std::max(1, seenWidth / 20));
    upDown_->setVisible(upDown);
    sideways_->setVisible(sideways);
    upDown_->raise();
    sideways_->raise();
    // A docked pane starts after the up-down bar.
    if (fitted_) whatIf_->setFormWidth(right + (upDown ? bar : 0));
}

// Moves the controls by the difference between the old and the new offset: from 0 to 30 down, each
// goes up by 30. scrolled_ must therefore change only here, together with the controls, or
// formExtent would measure wrongly. Controls inside a box move along with it.
void MainWindow::scrollTo(QPoint offset) {
    const QPoint by = scrolled_ - offset;
    if (by.isNull()) return;
    scrolled_ = offset;
    for (QWidget* w : placer_.placed())
        if (w->parentWidget() == this) w->move(w->pos() + by);
}

// Works through the bars' values, so the bars, scrolled_ and the controls stay in step.
void MainWindow::scrollIntoView(QWidget* control) {
    if (!upDown_->isVisible() && !sideways_->isVisible()) return;
    const QRect at(control->mapTo(this, QPoint(0, 0)), control->size());
    // A visible bar's near edge is where the visible part of the form ends.
    const int seenWidth = upDown_->isVisible() ? upDown_->x() : width();
    const int seenHeight = sideways_->isVisible() ? sideways_->y() : height();
    // How far to scroll along one axis. With 600 visible, a control from 620 to 650 needs 50. One
    // from 10 to 700 does not fit, so it moves by 10 instead of 100 and its start stays visible.
    // One that starts at -40 needs -40.
    const auto by = [](int start, int end, int seen) {
        if (end > seen) return std::min(end - seen, start); // its start stays in view
        return start < 0 ? start : 0;
    };
    // This moves the form sideways only, so the top and bottom measured before still hold for the
    // next line.
    sideways_->setValue(sideways_->value() + by(at.left(), at.right() + 1, seenWidth));
    upDown_->setValue(upDown_->value() + by(at.top(), at.bottom() + 1, seenHeight));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitScrollBars();
}

void MainWindow::wheelEvent(QWheelEvent* event) {
    // Wheel turns that no control under the pointer accepted arrive here. sendEvent handles the
    // event at once and does not take ownership of it.
    if (upDown_ && upDown_->isVisible())
        QApplication::sendEvent(upDown_, event);
    else
        QWidget::wheelEvent(event);
}

// The panel is placed before its labels and button, whose rows name it as their parent.
void MainWindow::buildTitlePanel() {
    titlePanel_ = placer_.place(new QFrame(this), row(Control::titlePanel));
    titlePanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    fillBackground(titlePanel_, btnFace());
    const TitlePanelTexts& t = titlePanelTexts();
    auto* name = placer_.label(row(Control::titleName));
    // A copy of the label's palette with one colour changed, so other labels keep theirs.
    QPalette navy = name->palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    name->setPalette(navy);
    // The layout table has no caption for these rows, so their texts are passed in here.
    placer_.label(row(Control::titleSubtitle), qs(t.subtitle));
    placer_.label(row(Control::titleAuthors), qs(t.authors));
    placer_.label(row(Control::titleInstitution1), qs(t.institution1));
    placer_.label(row(Control::titleInstitution2), qs(t.institution2));
    placer_.label(row(Control::titleInstitution3), qs(t.institution3));
    auto* ok = placer_.button(Control::titleOkButton, [this] { onTitleOkClicked(); });
    ok->setAutoDefault(true); // Enter presses it, as Space does
    placer_.label(row(Control::titlePublicationCode), qs(t.publicationCode));
    placer_.label(row(Control::titleYearNotice), qs(t.yearNotice));
    placer_.label(row(Control::titleBuildTag), qs(t.buildTag));
}

// Each raise puts a control above all its siblings, so the calls run from the bottom layer to the
// top and the exit box ends up above everything raised before it. Then the tab order is linked up.
void MainWindow::setStackingAndFocus() {
    form_->raise();
    for (QPushButton* b : sideButtons_)
        b->raise();
    message_->memo()->raise();
    files_->panel()->raise();
    message_->okButton()->raise();
    titlePanel_->raise();
    exitBox_->raise();
    // Captions and headings placed on the window lie beneath every box.
    for (QObject* child : children())
        if (auto* l = qobject_cast<QLabel*>(child)) l->lower();

    // setTabOrder links two widgets at a time, so each stop is chained to the one before it.
    QWidget* previous = nullptr;
    for (const FocusStop& stop : kFocusOrder) {
        QWidget* w = stop.control != Control::inputRows ? placer_.widget(stop.control)
                     : stop.part == InputPart::edit ? static_cast<QWidget*>(form_->edit(stop.input))
                                                    : form_->spinner(stop.input);
        if (previous) setTabOrder(previous, w);
        previous = w;
    }
}

// Takes the whole screen, including any part a task bar covers.
void MainWindow::scaleToScreen() {
    fitTo(QGuiApplication::primaryScreen()->geometry());
}

// Scales the form to the height of the area, then gives the window the area's full size. Width
// does not influence the factor; what does not fit is reached with the scroll bars.
void MainWindow::fitTo(const QRect& area) {
    // The frame is not known before the window is shown: take the style's title bar and edges.
    const int edge = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    const int frameHeight =
        style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + 2 * edge;
    const int frameWidth = 2 * edge;
    // Scaled from the form as laid out, not as scrolled.
    sideways_->setValue(0);
    upDown_->setValue(0);
    // If the window with its frame is exactly as high as the area, m is 100 and the form becomes
    // 100/105 of its size: 1021 x 751 turns into 972 x 715.
    const int m = scaleFactor(area.height(), height() + frameHeight);
    scaleBy(m, kScaleDenominator);
    // Replaces the size that scaleBy has just given the window; the controls keep their scaled
    // places.
    resize(area.width() - frameWidth, area.height() - frameHeight);
    move(area.topLeft()); // restored: the screen's size, centred on it
    whatIf_->setFormWidth(titlePanel_->geometry().right() + 1);
    // From now on fitScrollBars also tells the pane where the form ends, and the call below
    // already does so, with the up-down bar's width added if that bar shows.
    fitted_ = true;
    fitScrollBars();
}

// Multiplies fonts, positions and sizes by num / den in place, starting from their current values,
// so a second call scales what the first one left.
void MainWindow::scaleBy(int num, int den) {
    const auto scaleFont = [num, den](QWidget* w) {
        // Widgets without a font of their own inherit the parent's, which is scaled already;
        // setting one on them would cut that link.
        if (!w->testAttribute(Qt::WA_SetFont)) return;
        QFont f = w->font();
        // A font given in points reports a pixel size of -1 and is left as it is.
        if (f.pixelSize() <= 0) return;
        // Qt does not accept a pixel size of 0, which a very small screen could otherwise produce.
        f.setPixelSize(std::max(1, mulDiv(f.pixelSize(), num, den)));
        w->setFont(f);
    };
    scaleFont(this);
    for (QWidget* w : placer_.placed()) {
        scaleFont(w);
        // Geometry is relative to the parent, so a control inside a box is scaled once and not
        // again with the box.
        const QRect g = w->geometry();
        const DesignRect s = scaleRect({g.x(), g.y(), g.width(), g.height()}, num, den);
        w->setGeometry(s.left, s.top, s.width, s.height);
    }
    // A second pass, because the labels are fitted with their new fonts and places.
    for (QWidget* w : placer_.placed())
        if (auto* l = dynamic_cast<Label*>(w)) l->fit();
    resize(mulDiv(width(), num, den), mulDiv(height(), num, den));
}

// The controls are enabled first, since a disabled box could not take the focus at the end. If
// showCase throws, the panel is already gone and only the focus step is skipped.
void MainWindow::onTitleOkClicked() {
    enableCovered(true);
    titlePanel_->hide();
    const NamedCase start = defaultCase();
    form_->showCase(start.name, start.inputs);
    form_->edit(InputId::rationCharge)->setFocus(Qt::TabFocusReason);
}

// Shows the exit question and blocks the rest of the form until it is answered. A second call
// while it shows does nothing.
void MainWindow::onExitClicked() {
    if (exitBox_->isVisible()) return;
    // Noted before enableCovered, because a control that is disabled loses the focus.
    if (QWidget* focus = QApplication::focusWidget(); focus && !exitBox_->isAncestorOf(focus))
        exitOrigin_ = focus;
    enableCovered(false);
    exitBox_->show();
    // No has the focus, so pressing Enter straight away does not end the program.
    placer_.widget(Control::exitNoButton)->setFocus(Qt::OtherFocusReason);
}

void MainWindow::confirmExit() {
    close();
}

// Enables the form before it picks the control to return to, as a control still disabled would
// fail the test. If the earlier control is gone, hidden or disabled, the Exit button gets the
// focus.
void MainWindow::cancelExit() {
    enableCovered(true);
    exitBox_->hide();
    QWidget* back = exitOrigin_ && exitOrigin_->isVisible() && exitOrigin_->isEnabled()
                        ? exitOrigin_.data()
                        : placer_.widget(Control::exitButton);
    // Cleared so that a later exit question opened with no control in focus does not return to an
    // old one.
    exitOrigin_ = nullptr;
    back->setFocus(Qt::OtherFocusReason);
}

// Handles Escape without modifiers, when the focused control has not used it itself; other keys go
// on to Qt.
void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    dispatch([this] { closeTopmost(); });
}

// Closes one layer per key press: the exit box first, then the files panel or the message. The
// title panel is not closed this way.
void MainWindow::closeTopmost() {
    if (exitBox_->isVisible()) {
        cancelExit();
        return;
    }
    const QWidget* focus = QApplication::focusWidget();
    const bool inFiles = focus && files_->panel()->isAncestorOf(focus);
    // With both showing, the one in use goes first: the files panel if the focus is inside it,
    // otherwise the message.
    if (files_->panel()->isVisible() && (inFiles || !message_->okButton()->isVisible())) {
        files_->close();
        return;
    }
    if (message_->okButton()->isVisible()) message_->hide();
}

} // namespace varelto
