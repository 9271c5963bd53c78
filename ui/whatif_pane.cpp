// The what-if pane: its tabs, their recomputation, and its place beside the form or as a
// window of its own; F9.

#include "ui/whatif_pane.h"

#include "screen/accessible_names.h"
#include "screen/help_texts.h"
#include "screen/whatif_closeout.h"
#include "ui/whatif_break_even_tab.h"
#include "ui/whatif_cases_tab.h"
#include "ui/whatif_closeout_tab.h"
#include "ui/whatif_risk_tab.h"
#include "ui/whatif_sensitivity_tab.h"
#include "ui/whatif_targets_tab.h"
#include "ui/window_place.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <vector>

namespace varelto {

WhatIfPane::WhatIfPane(const LocaleFormat& fmt, QSettings* settings, Dispatcher& dispatcher,
                       std::string casePath, FileChooser chooseExportFile,
                       FileChooser chooseImportFile, QWidget* parent)
    : QWidget(parent), dispatcher_(dispatcher) {
    setObjectName("WhatIfPane");
    setWindowTitle("Varelto what-if");
    // The pane keeps the desktop's font: the form's is scaled for its own layout.
    setFont(QApplication::font());
    setAutoFillBackground(true);
    nameDropDownsByTheirLabels();

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("WhatIfTabs");
    addPage(new SensitivityTab(fmt, dispatcher_, [this] { invalidate(sensitivityTab); }),
            "Sensitivity");
    addPage(new BreakEvenTab(fmt, dispatcher_, [this] { invalidate(breakEvenTab); }), "Break-even");
    auto* targets = addPage(
        new TargetsTab(fmt, settings, dispatcher_, [this] { invalidate(targetsTab); }), "Targets");
    CasesTab* cases = addPage(new CasesTab(fmt, dispatcher_, casePath, std::move(chooseExportFile),
                                           std::move(chooseImportFile),
                                           [this] {
                                               stale_[closeoutTab] =
                                                   true; // its list of saved cases
                                               invalidate(casesTab);
                                           }),
                              "Cases");
    cases->openCase = [this](const std::string& name) {
        if (openCase) openCase(name);
    };
    CloseoutTab* closeout = addPage(
        new CloseoutTab(fmt, dispatcher_, std::move(casePath), [this] { invalidate(closeoutTab); }),
        "Closeout");
    closeout->print = [this](const std::vector<std::string>& lines) {
        if (printLines) printLines(lines);
    };
    RiskTab* risk = addPage(new RiskTab(fmt, settings, dispatcher_), "Risk");
    // The Risk tab sizes the hedge for the Targets tab's pen, and explains its captions here.
    if (const auto* head = targets->findChild<QLineEdit*>("HeadCount")) {
        risk->headText = [head] { return head->text(); };
        connect(head, &QLineEdit::textChanged, risk, [risk] { risk->headChanged(); });
    }
    risk->showHelp = [this](const QString& text) {
        if (showHelp) showHelp(text);
    };
    // Tab enters each table once and leaves it, as it does any other control; the arrows move
    // from cell to cell inside.
    for (QAbstractItemView* table : tabs_->findChildren<QAbstractItemView*>())
        table->setTabKeyNavigation(false);
    // Every tab stays in view, however narrow the pane: the titles take a smaller font when
    // the room is short (fitTabTitles), shorten ("Sensiti...") only below that rather than hide
    // behind scroll arrows, and say themselves whole in their tooltips.
    tabs_->setUsesScrollButtons(false);
    tabs_->setElideMode(Qt::ElideRight);
    for (int i = 0; i < tabs_->count(); ++i)
        tabs_->setTabToolTip(i, tabs_->tabText(i));
    // "?" takes no more room than it shows in (a button alone would claim a whole button's
    // width of the tab row), leaving the five tabs room to show whole.
    auto* corner = new QWidget(tabs_);
    auto* help = new QPushButton("?", corner);
    help->setObjectName("WhatIfHelp");
    help->setAccessibleName("Help on the what-if pane");
    help->setToolTip("Help on the what-if pane");
    help->setFixedWidth(help->fontMetrics().horizontalAdvance("?") * 3 + 8);
    help->setAutoDefault(false);
    auto* cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 0, 0, 0);
    cornerLayout->addWidget(help);
    tabs_->setCornerWidget(corner);
    connect(help, &QPushButton::clicked, this, [this] {
        dispatcher_.dispatch([this] {
            if (!showHelp) return;
            if (tabs_->currentIndex() == closeoutTab)
                showHelp(qs(closeoutHelpText()));
            else
                showHelp(qs(whatIfHelpText(tabs_->currentIndex() == riskTab ? WhatIfHelp::risk
                                                                            : WhatIfHelp::pane)));
        });
    });
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { refreshShownTab(); });
    tabs_->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(tabs_);

    // The keys of a tabbed dialog, wherever the focus is in the pane.
    const auto key = [this](const QKeySequence& keys, void (WhatIfPane::*handler)(int), int by) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, handler, by] {
            dispatcher_.dispatch([this, handler, by] { (this->*handler)(by); });
        });
    };
    for (const QKeySequence& next :
         {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
        key(next, &WhatIfPane::stepTab, 1);
    for (const QKeySequence& previous :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
          QKeySequence(Qt::CTRL | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
        key(previous, &WhatIfPane::stepTab, -1);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    // Beside the form Esc gives the keyboard back; as a window of its own, which lies over the
    // form, it closes the pane as F9 does.
    connect(escape, &QShortcut::activated, this, [this] {
        dispatcher_.dispatch([this] {
            if (docked_)
                giveFocusBack();
            else
                toggle();
        });
    });
    hide();
}

WhatIfPane::~WhatIfPane() = default;

template <class Page> Page* WhatIfPane::addPage(Page* tab, const char* title) {
    // A tab taller or wider than the pane scrolls as a whole, so that the pane, as a window of
    // its own, can be small enough to leave the form's results in view.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(tab->objectName() + "Scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setWidget(tab);
    scroll->horizontalScrollBar()->setAccessibleName(
        qs(scrollBarName(title, ScrollDirection::sideways)));
    scroll->verticalScrollBar()->setAccessibleName(
        qs(scrollBarName(title, ScrollDirection::upAndDown)));
    tabs_->addTab(scroll, title);
    pages_.push_back(tab);
    stale_.push_back(true);
    return tab;
}

// --- place and visibility ---------------------------------------------------------------

void WhatIfPane::attach(QWidget* window, QWidget* titlePanel, std::vector<QWidget*> keepClear) {
    window_ = window;
    titlePanel_ = titlePanel;
    keepClear_ = std::move(keepClear);
    window_->installEventFilter(this);
    titlePanel_->installEventFilter(this);
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), window_);
    f9->setContext(Qt::ApplicationShortcut);
    connect(f9, &QShortcut::activated, this,
            [this] { dispatcher_.dispatch([this] { toggle(); }); });
    // Whichever way the focus entered the pane (F9, Shift+Tab, a click), it goes back there.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old && now && isAncestorOf(now) && !isAncestorOf(old) && old != this &&
            old->window() == window_->window())
            focusOrigin_ = old;
        // As a window of its own it moves off a control of the form that takes the focus.
        if (now && !docked_ && isVisible() && now->window() == window_->window() &&
            frameGeometry().intersects(focusedArea(now)))
            placeOwnWindow(focusedArea(now));
    });
}

void WhatIfPane::takeFocus() {
    if (QWidget* origin = QApplication::focusWidget(); origin && !isAncestorOf(origin))
        focusOrigin_ = origin;
    if (!docked_) activateWindow();
    tabs_->tabBar()->setFocus(Qt::ShortcutFocusReason);
}

void WhatIfPane::giveFocusBack() {
    if (!window_) return;
    window_->activateWindow();
    if (focusOrigin_ && focusOrigin_->isVisible() && focusOrigin_->isEnabled())
        focusOrigin_->setFocus(Qt::ShortcutFocusReason);
    else
        window_->setFocus(Qt::ShortcutFocusReason);
}

bool WhatIfPane::hasFocusInside() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && isVisible() && (focus == this || isAncestorOf(focus));
}

void WhatIfPane::stepTab(int by) {
    const int count = tabs_->count();
    tabs_->setCurrentIndex((tabs_->currentIndex() + by + count) % count);
    tabs_->tabBar()->setFocus(Qt::ShortcutFocusReason);
}

void WhatIfPane::setFormWidth(int width) {
    formWidth_ = width;
    place();
}

bool WhatIfPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabs_ && event->type() == QEvent::Resize) fitTabTitles();
    if (watched == window_ && event->type() == QEvent::Resize) place();
    if (watched == titlePanel_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateVisibility();
    return QWidget::eventFilter(watched, event);
}

void WhatIfPane::place() {
    if (!window_ || formWidth_ <= 0) return;
    const int room = window_->width() - formWidth_;
    const bool dock = room >= kDockMinWidth;
    if (dock != docked_ || !placedOnce_) {
        const bool wasShown = isVisible();
        setParent(window_, dock ? Qt::Widget : Qt::Window);
        // Beside the form it fills room nobody uses, so it shows at once; as a window it would
        // cover the form, so it waits for F9.
        if (!placedOnce_) wanted_ = dock;
        docked_ = dock;
        placedOnce_ = true;
        // As a window it finds its place when it first shows, beside the form as then laid out.
        ownPlaceDue_ = !dock;
        if (wasShown) updateVisibility();
    }
    if (docked_) setGeometry(formWidth_, 0, room, window_->height());
    updateVisibility();
}

void WhatIfPane::placeOwnWindow(const QRect& focused) {
    const QRect screen = window_->screen()->availableGeometry();
    // The frame is known once the window has been shown; before, the style's title bar and edges.
    QMargins frame(frameGeometry().left() - geometry().left(),
                   geometry().top() - frameGeometry().top(),
                   frameGeometry().right() - geometry().right(),
                   frameGeometry().bottom() - geometry().bottom());
    if (frame.isNull()) {
        const int edge = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
        frame =
            QMargins(edge, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + edge,
                     edge, edge);
    }
    const QSize least = minimumSizeHint();
    // As tall as the screen lets it be: the Risk figures want every row in view.
    QSize wanted(std::max(least.width(), std::min(520, screen.width() / 2)),
                 std::max(least.height(), screen.height() - frame.top() - frame.bottom()));
    QRect results;
    for (const QWidget* kept : keepClear_)
        results |= QRect(kept->mapToGlobal(QPoint(0, 0)), kept->size());
    // The rooms left, right, above and below what stays in view that hold the pane's least
    // size, each with as much of it as the pane wants, the largest first.
    const auto roomsAround = [&](const QRect& clear) {
        const int across = frame.left() + frame.right();
        const int down = frame.top() + frame.bottom();
        const std::array<QSize, 4> rooms{
            QSize(clear.left() - screen.left() - across, screen.height() - down),
            QSize(screen.right() - clear.right() - across, screen.height() - down),
            QSize(screen.width() - across, clear.top() - screen.top() - down),
            QSize(screen.width() - across, screen.bottom() - clear.bottom() - down)};
        std::vector<QSize> fitting;
        for (const QSize& room : rooms)
            if (room.width() >= least.width() && room.height() >= least.height())
                fitting.push_back(wanted.boundedTo(room));
        std::sort(fitting.begin(), fitting.end(),
                  [](QSize a, QSize b) { return a.width() * a.height() > b.width() * b.height(); });
        return fitting;
    };
    // The control with the focus stays in view first: the pane takes the largest room beside
    // the results that leaves it uncovered, else the largest beside the control alone.
    for (const QRect& clear : {results, focused}) {
        if (clear.isEmpty()) continue;
        for (const QSize& size : roomsAround(clear)) {
            const QRect at = placeClear(screen, size, frame, clear);
            if (at.marginsAdded(frame).intersects(focused)) continue;
            setGeometry(at);
            return;
        }
    }
    setGeometry(placeClear(screen, wanted, frame, focused.isEmpty() ? results : focused));
}

QRect WhatIfPane::focusedArea(const QWidget* control) const {
    if (!control || !window_ || isAncestorOf(control) || control == window_) return {};
    QRect area(control->mapToGlobal(QPoint(0, 0)), control->size());
    // A box is read with its caption: both stay in view.
    for (const QLabel* caption : window_->findChildren<QLabel*>())
        if (caption->buddy() == control && caption->isVisible())
            area |= QRect(caption->mapToGlobal(QPoint(0, 0)), caption->size());
    return area;
}

void WhatIfPane::updateVisibility() {
    const bool titleShown = titlePanel_ && !titlePanel_->isHidden();
    const bool show = placedOnce_ && wanted_ && !titleShown;
    if (show == isVisible() && show != isHidden()) return;
    if (show && !docked_) {
        // Placed when it first shows, and again where it would open over the focused control.
        const QRect focused = focusedArea(QApplication::focusWidget());
        if (ownPlaceDue_ || frameGeometry().intersects(focused)) {
            ownPlaceDue_ = false;
            placeOwnWindow(focused);
        }
    }
    setVisible(show);
    if (show && !docked_) raise();
}

void WhatIfPane::toggle() {
    // Not under the title panel, nor while the exit box asks (it leaves the pane disabled).
    if ((titlePanel_ && !titlePanel_->isHidden()) || !isEnabled()) return;
    const bool focusWasInside = hasFocusInside();
    wanted_ = !wanted_;
    updateVisibility();
    if (wanted_)
        takeFocus();
    else if (focusWasInside)
        giveFocusBack();
}

void WhatIfPane::closeEvent(QCloseEvent* event) {
    // The window's own close button is the same as F9.
    wanted_ = false;
    event->accept();
}

void WhatIfPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshShownTab();
}

// The titles' font, stepped down from the pane's to at most kSmallestTitlePercent, until the
// five titles fit whole beside the "?".
void WhatIfPane::fitTabTitles() {
    QTabBar* bar = tabs_->tabBar();
    const QWidget* help = tabs_->cornerWidget();
    const int room = tabs_->width() - (help ? help->sizeHint().width() : 0);
    shrinkFontToFit(bar, font(), kSmallestTitlePercent,
                    [bar, room] { return bar->sizeHint().width() <= room; });
}

// --- recomputation ------------------------------------------------------------------------

void WhatIfPane::setCase(const BudgetInputs& inputs) {
    if (inputs_ && *inputs_ == inputs) return; // a second run of the same recalculation
    inputs_ = inputs;
    for (std::size_t k = 0; k < pages_.size(); ++k) {
        pages_[k]->caseChanged(inputs);
        if (pages_[k]->followsCase()) stale_[k] = true;
    }
    refreshShownTab();
}

void WhatIfPane::setRanges(RangeSet ranges) {
    for (std::size_t k = 0; k < pages_.size(); ++k) {
        pages_[k]->rangesChanged(ranges);
        if (pages_[k]->followsCase()) stale_[k] = true;
    }
    refreshShownTab();
}

void WhatIfPane::invalidate(Tab tab) {
    stale_[tab] = true;
    refreshShownTab();
}

void WhatIfPane::refreshShownTab() {
    if (!isVisible() || !tabs_) return;
    const int tab = tabs_->currentIndex();
    if (tab < 0 || !stale_[static_cast<std::size_t>(tab)]) return;
    WhatIfTab* page = pages_[static_cast<std::size_t>(tab)];
    if (page->needsCase() && !inputs_) return;
    stale_[static_cast<std::size_t>(tab)] = false;
    page->refresh(inputs_ ? &*inputs_ : nullptr);
}

} // namespace varelto
